#include "QuilloToDo/Controllers/LibraryController.h"

#include "LibraryControllerFixture.h"
#include "Platform/Bookmark/Bookmark.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace quillo;
using quillo::test::LibraryControllerTest;
using quillo::test::qPath;
using quillo::test::urlOf;

namespace {

// The one line of the file that holds `part`.
QByteArray lineWith(const QByteArray& file, const QByteArray& part) {
    for (const QByteArray& line : file.split('\n')) {
        if (line.contains(part)) return line;
    }
    ADD_FAILURE() << "no line holds " << part.constData();
    return {};
}

void rewrite(const fs::path& path, const QByteArray& text) {
    QFile file(qPath(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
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
    launchAdding({spot, feature, cut});
    // By hand: one value becomes text, one bookmark names a longer path than its length says.
    QByteArray file = settingsFile();
    const QByteArray featureLine = lineWith(file, "Feature.fcpbundle=");
    const QByteArray textLine = featureLine.left(featureLine.indexOf("=@ByteArray(")) + "=not a bookmark";
    const QByteArray cutLine = lineWith(file, "Cut.fcpbundle=");
    QByteArray editedLine = cutLine;
    editedLine.replace("Cut.fcpbundle)", "Cut 2.fcpbundle)");
    rewrite(settingsPath(), file.replace(featureLine, textLine).replace(cutLine, editedLine));

    EXPECT_EQ(restoredURLs(), QList<QUrl>{urlOf(spot)});
    const fs::path added = bundle("d", "Added");
    launchAdding({added}, [](LibraryController& controller) { controller.removeLibrary(0); });  // Spot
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
    // Restoring what is stored unchanged writes nothing: the file is not replaced.
    const ino_t moved = inodeOf(settingsPath());
    EXPECT_EQ(restoredURLs(), QList<QUrl>{urlOf(spot)});
    EXPECT_EQ(inodeOf(settingsPath()), moved);

    // A path edited by hand in such a map: its stream no longer reads, so nothing of it can.
    QFile::remove(qPath(settingsPath()));
    QSettings(qPath(settingsPath()), QSettings::IniFormat)
        .setValue(earlierKey, QVariantMap{{qPath(spot), *platform::Bookmark::create(spot)}});
    QByteArray file = settingsFile();
    file.replace("\\0S\\0p\\0o\\0t", "\\0S\\0p\\0o\\0t\\0s");
    const QByteArray damagedLine = lineWith(file, earlierKey.toUtf8());
    rewrite(settingsPath(), file);

    EXPECT_TRUE(restoredURLs().isEmpty());
    launchAdding({feature});
    EXPECT_EQ(restoredURLs(), QList<QUrl>{urlOf(feature)});
    EXPECT_TRUE(settingsFile().contains(damagedLine + '\n'));
}
