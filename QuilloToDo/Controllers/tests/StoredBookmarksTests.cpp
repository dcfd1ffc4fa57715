#include "QuilloToDo/Controllers/IndexController.h"
#include "QuilloToDo/Controllers/LibraryController.h"

#include "AwaitFuture.h"
#include "LibraryControllerFixture.h"
#include "Platform/Bookmark/Bookmark.h"
#include "testing/SmallFileSystem.h"
#include "testing/ToolRun.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace quillo;
using quillo::test::LibraryControllerTest;
using quillo::test::qPath;
using quillo::test::urlOf;
using quillo::testing::LibraryBuilder;
using quillo::testing::MarkerType;
using quillo::testing::SmallFileSystem;

namespace {

// The one line of the file that holds `part`.
QByteArray lineWith(const QByteArray& file, const QByteArray& part) {
    for (const QByteArray& line : file.split('\n')) {
        if (line.contains(part)) return line;
    }
    ADD_FAILURE() << "no line holds " << part.constData();
    return {};
}

ino_t inodeOf(const fs::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

}  // namespace

TEST_F(LibraryControllerTest, AnEntryThatCannotBeReadHidesNoOtherAndStaysAsItIs) {
    const fs::path spot = bundle("a", "Spot");
    const fs::path feature = bundle("b", "Feature");
    const fs::path cut = bundle("c", "Cut");
    {
        auto settings = openSettings();
        LibraryController controller(*settings);
        for (const auto& path : {spot, feature, cut}) controller.addLibrary(urlOf(path));
    }
    // By hand: one value becomes text, one bookmark names a longer path than its length says.
    QByteArray file = settingsFile();
    const QByteArray featureLine = lineWith(file, "Feature.fcpbundle=");
    const QByteArray textLine = featureLine.left(featureLine.indexOf("=@ByteArray(")) + "=not a bookmark";
    const QByteArray cutLine = lineWith(file, "Cut.fcpbundle=");
    QByteArray editedLine = cutLine;
    editedLine.replace("Cut.fcpbundle)", "Cut 2.fcpbundle)");
    file.replace(featureLine, textLine).replace(cutLine, editedLine);
    QFile edited(qPath(settingsPath()));
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly) && edited.write(file) == file.size());
    edited.close();

    EXPECT_EQ(restoredURLs(), QList<QUrl>{urlOf(spot)});
    const fs::path added = bundle("d", "Added");
    {
        auto settings = openSettings();
        LibraryController controller(*settings);
        controller.addLibrary(urlOf(added));
        controller.removeLibrary(0);  // Spot
    }
    EXPECT_EQ(restoredURLs(), QList<QUrl>{urlOf(added)});
    EXPECT_TRUE(settingsFile().contains(textLine + '\n'));
    EXPECT_TRUE(settingsFile().contains(editedLine + '\n'));
}

TEST_F(LibraryControllerTest, TheMapOfEarlierVersionsIsReadEntryByEntryAndKeptWhereItCannotBeRead) {
    const fs::path spot = bundle("a", "Spot");
    const fs::path feature = bundle("b", "Feature");
    const QString earlierKey = QLatin1String(LibraryController::kBookmarksKey);
    // As earlier versions wrote it; one entry is not data.
    QSettings(qPath(settingsPath()), QSettings::IniFormat)
        .setValue(earlierKey, QVariantMap{{qPath(spot), *platform::Bookmark::create(spot)},
                                          {qPath(feature), QString("not a bookmark")}});
    EXPECT_EQ(restoredURLs(), QList<QUrl>{urlOf(spot)});
    EXPECT_EQ(storedPaths(), QStringList{qPath(spot)});
    EXPECT_FALSE(settingsFile().contains(earlierKey.toUtf8() + "=@Variant("));  // moved into the group
    EXPECT_TRUE(settingsFile().contains(".fcpbundle=not a bookmark\n"));
    EXPECT_EQ(restoredURLs(), QList<QUrl>{urlOf(spot)});

    // A path edited by hand in such a map: its stream no longer reads, so nothing of it can.
    QFile::remove(qPath(settingsPath()));
    QSettings(qPath(settingsPath()), QSettings::IniFormat)
        .setValue(earlierKey, QVariantMap{{qPath(spot), *platform::Bookmark::create(spot)}});
    QByteArray file = settingsFile();
    file.replace("\\0S\\0p\\0o\\0t", "\\0S\\0p\\0o\\0t\\0s");
    const QByteArray damagedLine = lineWith(file, earlierKey.toUtf8());
    QFile damaged(qPath(settingsPath()));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly) && damaged.write(file) == file.size());
    damaged.close();

    EXPECT_TRUE(restoredURLs().isEmpty());
    {
        auto settings = openSettings();
        LibraryController controller(*settings);
        controller.addLibrary(urlOf(feature));
    }
    EXPECT_EQ(restoredURLs(), QList<QUrl>{urlOf(feature)});
    EXPECT_TRUE(settingsFile().contains(damagedLine + '\n'));
}

// Paths are bytes: a bundle whose name is not UTF-8 is watched, remembered and read like any other.
TEST_F(LibraryControllerTest, ABundleWhoseNameIsNotUTF8IsWatchedRestoredAndScanned) {
    fs::create_directories(dir_.path() / "work");
    LibraryBuilder builder(dir_.path() / "work", "Caf\xe9");
    builder.event("Day 1")
        .sequence("Main Edit")
        .clip("Interview", 0.0, 10.0)
        .marker("Fix the colour", MarkerType::todo, 1.0);
    const fs::path cafe = builder.finish();
    ASSERT_EQ(cafe.filename().native(), "Caf\xe9.fcpbundle");

    const auto watch = [&](const fs::path& bundle) {
        return quillo::testing::runCommand(std::string(QUILLOTODO_WATCH_LIBRARY_TOOL) + " " +
                                           quillo::testing::shellQuoted(settingsPath()) + " " +
                                           quillo::testing::shellQuoted(bundle))
            .status;
    };
    EXPECT_EQ(watch(dir_.path() / "work/Gone.fcpbundle"), 1);  // no bookmark can be made: it says so
    ASSERT_EQ(watch(cafe), 0);

    auto settings = openSettings();
    const LibraryController restarted(*settings);
    ASSERT_EQ(restarted.watchedLibraries().size(), 1);
    EXPECT_EQ(restarted.watchedLibraries()[0]->name(), QString::fromUtf8("Caf\uFFFD"));  // shown as best it can
    const auto sources = restarted.librarySources();
    ASSERT_EQ(sources.size(), 1U);
    EXPECT_EQ(sources[0].url, cafe);

    IndexController index;
    ASSERT_TRUE(test::awaitFuture(index.refresh(sources)));
    ASSERT_EQ(index.items().size(), 1U);
    EXPECT_EQ(index.items()[0].text, "Fix the colour");
    EXPECT_EQ(index.items()[0].libraryName, "Caf\uFFFD");
}

// QSettings::IniFormat left the settings empty here, and the next launch showed no library.
TEST_F(LibraryControllerTest, ALaunchOnAFullDiskKeepsTheWatchedLibraries) {
    SmallFileSystem disk(SmallFileSystem::Kind::tmpfs, 1 << 20);
    if (!disk.isMounted()) GTEST_SKIP() << disk.error();
    const fs::path spot = bundle("a", "Spot");
    const fs::path feature = bundle("b", "Feature");
    const fs::path file = disk.path() / "QuilloToDo.conf";
    // The map of an earlier version: the launch moves it, and so writes the file.
    QSettings(qPath(file), QSettings::IniFormat)
        .setValue(LibraryController::kBookmarksKey,
                  QVariantMap{{qPath(spot), *platform::Bookmark::create(spot)},
                              {qPath(feature), *platform::Bookmark::create(feature)}});
    const std::string before = quillo::testing::runCommand("cat " + quillo::testing::shellQuoted(file)).output;
    const auto launch = [&] {
        UserDefaults settings(qPath(file));
        const LibraryController controller(settings);
        QList<QUrl> urls;
        for (const auto* library : controller.watchedLibraries()) urls.append(library->url());
        return urls;
    };

    disk.fill(4096);
    EXPECT_EQ(launch(), (QList<QUrl>{urlOf(spot), urlOf(feature)}));
    EXPECT_EQ(quillo::testing::runCommand("cat " + quillo::testing::shellQuoted(file)).output, before);
    disk.release();
    EXPECT_EQ(launch(), (QList<QUrl>{urlOf(spot), urlOf(feature)}));
    EXPECT_NE(quillo::testing::runCommand("cat " + quillo::testing::shellQuoted(file)).output, before);

    // Restoring what is stored unchanged writes nothing: the file is not replaced.
    const ino_t moved = inodeOf(file);
    EXPECT_EQ(launch(), (QList<QUrl>{urlOf(spot), urlOf(feature)}));
    EXPECT_EQ(inodeOf(file), moved);
}
