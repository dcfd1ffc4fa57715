#include "QuilloToDo/Views/Shell/EmptyStateView.h"

#include "Platform/QtBridge/QtText.h"
#include "QuilloDesignKit/QuilloButton.h"
#include "QuilloToDo/Views/testing/WindowTestFixture.h"
#include "testing/FinalCutProProcess.h"

#include <QDropEvent>
#include <QLabel>
#include <QMimeData>

using namespace quillo;
using namespace quillo::test;
namespace fs = std::filesystem;

namespace {

// The stand-in editor's name, of each test its own: tests run side by side, and detection finds every
// process of the name. Short enough for the kernel's process names (15 bytes).
QString standInName() {
    const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return QStringLiteral("QuilloFirst%1").arg(qHash(QByteArray(test)) % 1000);
}

class EmptyStateTest : public WindowTest {
protected:
    EmptyStateTest() : WindowTest(standInName()), view_(libraries_, windowSettings_, panel_) {}

    QStringList texts() const {
        QStringList shown;
        for (const auto* label : view_.findChildren<QLabel*>()) {
            if (label->isVisibleTo(&view_)) shown.append(label->text());
        }
        return shown;
    }
    QStringList watchedNames() const {
        QStringList names;
        for (const auto* library : libraries_.watchedLibraries()) names.append(library->name());
        return names;
    }

    EmptyStateView view_;
};

}  // namespace

TEST_F(EmptyStateTest, InvitesWithItsTextsAndAddsTheBundleThePanelAnswers) {
    EXPECT_EQ(texts(), (QStringList{"Drop an FCP Library here", "or click the button below"}));
    EXPECT_EQ(view_.addButton()->text(), "Add Library...");
    EXPECT_TRUE(view_.addButton()->isActive());
    EXPECT_EQ(view_.detectButton()->text(), "Detect from Final Cut Pro");
    EXPECT_FALSE(view_.detectButton()->isActive());

    view_.addButton()->click();                                 // cancelled
    ASSERT_TRUE(waitUntil([&] { return panel_.shown == 1; }));  // once the start folder is known
    EXPECT_TRUE(libraries_.watchedLibraries().isEmpty());
    panel_.answer = urlOf(bundle("a", "Spot"));
    view_.addButton()->click();
    ASSERT_TRUE(waitUntil([&] { return panel_.shown == 2; }));
    EXPECT_EQ(watchedNames(), QStringList{"Spot"});
}

TEST_F(EmptyStateTest, DetectionAddsEveryOpenLibraryInOrderOrShowsWhyItCouldNot) {
    ASSERT_TRUE(awaitFuture(view_.detect()));
    EXPECT_TRUE(libraries_.watchedLibraries().isEmpty());
    EXPECT_TRUE(texts().contains("Final Cut Pro is not running."));

    QStringList open;
    for (const auto* name : {"Three", "One", "Two"})
        open.append(qPath(bundle(name, name) / "Day 1/CurrentVersion.fcpevent"));
    quillo::testing::FinalCutProProcess application(dir_.path(), open, standInName());
    ASSERT_TRUE(application.isReady());
    ASSERT_TRUE(awaitFuture(view_.detect()));
    EXPECT_EQ(watchedNames(), (QStringList{"Three", "One", "Two"}));
    EXPECT_FALSE(texts().contains("Final Cut Pro is not running."));
}

// Two libraries open, one under a folder whose name is not UTF-8: both are added, that one at its
// path's bytes, and are still watched at the next launch.
TEST_F(EmptyStateTest, DetectionAddsALibraryUnderAFolderWhoseNameIsNotUTF8BesideTheOther) {
    const fs::path latin = bundle("Cafe", "Latin");
    const fs::path plain = bundle("plain", "Plain");
    quillo::testing::FinalCutProProcess application(
        dir_.path(), {qPath(latin / "Day 1/CurrentVersion.fcpevent"), qPath(plain / "Day 1/CurrentVersion.fcpevent")},
        standInName());
    ASSERT_TRUE(application.isReady());
    fs::rename(dir_.path() / "Cafe", dir_.path() / "Caf\xE9");
    const fs::path moved = dir_.path() / "Caf\xE9/Latin.fcpbundle";

    ASSERT_TRUE(awaitFuture(view_.detect()));
    EXPECT_EQ(watchedNames(), (QStringList{"Latin", "Plain"}));
    ASSERT_EQ(libraries_.watchedLibraries().size(), 2);
    EXPECT_EQ(platform::toPath(libraries_.watchedLibraries()[0]->url()), moved);
    EXPECT_EQ(libraries_.lastLibraryDetectionError(), std::nullopt);
    EXPECT_EQ(texts(), (QStringList{"Drop an FCP Library here", "or click the button below"}));

    ASSERT_TRUE(awaitFuture(libraries_.bookmarksStored()));
    settings_.sync();
    QSettings reread(settings_.fileName(), QSettings::IniFormat);
    const LibraryController restarted(reread, platform::FinalCutProAutomation(standInName()));
    QList<fs::path> restored;
    for (const auto* library : restarted.watchedLibraries()) restored.append(platform::toPath(library->url()));
    EXPECT_TRUE(restored.contains(moved));
    EXPECT_EQ(restored.size(), 2);
}

// The invitation reads "Drop", but the view takes no drop: the buttons are the only ways in.
TEST_F(EmptyStateTest, ALibraryDroppedOnTheViewIsNotAdded) {
    EXPECT_FALSE(view_.acceptDrops());
    QMimeData data;
    data.setUrls({urlOf(bundle("a", "Dropped"))});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view_, &drop);
    EXPECT_TRUE(libraries_.watchedLibraries().isEmpty());
}
