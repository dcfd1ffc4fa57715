#include "Platform/Automation/FinalCutProAutomation.h"
#include "Platform/Automation/ProcessTable.h"
#include "Platform/QtBridge/QtText.h"

#include "testing/FinalCutProProcess.h"
#include "testing/HangingMount.h"
#include "testing/LibraryBuilder.h"
#include "testing/Thrown.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

namespace fs = std::filesystem;
using platform::FinalCutProAutomation;
using platform::FinalCutProAutomationError;
using quillo::testing::FinalCutProProcess;
using quillo::testing::HangingMount;
using quillo::testing::LibraryBuilder;
using quillo::testing::TemporaryDirectory;
using quillo::testing::thrownBy;

namespace {

QString qPath(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.native())); }
QByteArray bytes(const fs::path& path) { return QByteArray::fromStdString(path.native()); }
QList<QUrl> urlsOf(const std::vector<fs::path>& paths) {
    QList<QUrl> urls;
    for (const auto& path : paths) urls.append(platform::toFileURL(path));
    return urls;
}

// A library bundle with one event; answers the event database.
fs::path eventDatabase(const fs::path& directory, const std::string& name) {
    LibraryBuilder library(directory, name);
    const fs::path database = library.event("Day 1").databasePath();
    library.finish();
    return database;
}

// Only the bundles under `directory`: a stand-in of a parallel test may hold others open.
QList<QUrl> under(const fs::path& directory, const QList<QUrl>& bundles) {
    QList<QUrl> mine;
    for (const auto& bundle : bundles) {
        if (bytes(platform::toPath(bundle)).startsWith(bytes(directory / ""))) mine.append(bundle);
    }
    return mine;
}

}  // namespace

TEST(OpenLibraryBundles, TakesTheBundlesOfOpenDatabasesOnceInTheirOrder) {
    const QByteArrayList files{
        "/Volumes/Other.fcpbundle/CurrentVersion.flexolibrary",
        "/Volumes/Spot \xC3\x9C.fcpbundle/Day 1/CurrentVersion.fcpevent",
        "/Volumes/Spot \xC3\x9C.fcpbundle/CurrentVersion.flexolibrary",
        "/Volumes/Gone.fcpbundle/Day 1/CurrentVersion.fcpevent (deleted)",
        "/Volumes/Wal.fcpbundle/Day 1/CurrentVersion.fcpevent-wal",
        "/Volumes/Spot \xC3\x9C.fcpbundle/Day 1/Render Files/clip.mov",
        "/Volumes/Plain/Day 1/CurrentVersion.fcpevent",
        "socket:[4711]",
        "/Volumes/Latin \xFF.mov",
        // Names that are not UTF-8, byte for byte; one cut inside a character right before the extension.
        "/Volumes/Caf\xE9/Day.fcpbundle/Day 1/CurrentVersion.fcpevent",
        "/Volumes/Cut \xC3.fcpbundle/CurrentVersion.flexolibrary",
        "/Volumes/Plain \xFF/Day 1/CurrentVersion.fcpevent",
    };
    EXPECT_EQ(platform::OpenLibraryBundles::inOpenFiles(files),
              urlsOf({"/Volumes/Other.fcpbundle", "/Volumes/Spot \xC3\x9C.fcpbundle", "/Volumes/Caf\xE9/Day.fcpbundle",
                      "/Volumes/Cut \xC3.fcpbundle"}));
    EXPECT_EQ(platform::OpenLibraryBundles::inOpenFiles({}), QList<QUrl>{});
}

TEST(FinalCutProAutomation, ScriptFailureTexts) {
    EXPECT_EQ(platform::scriptFailureText(-1743, "Not authorized."),
              "No permission to see the files Final Cut Pro has open. Please run QuilloToDo as the user who runs "
              "Final Cut Pro.");
    EXPECT_EQ(platform::scriptFailureText(-1728, "Can't get library 1."),
              "Could not list the open libraries (error -1728): Can't get library 1.");
    EXPECT_EQ(platform::scriptFailureText(std::nullopt, std::nullopt), "Could not list the open libraries: unknown");
    EXPECT_EQ(FinalCutProAutomationError::scriptFailed(-1743, std::nullopt).kind(),
              FinalCutProAutomationError::Kind::noPermission);
}

TEST(FinalCutProAutomation, ListsTheBundlesTheRunningApplicationHoldsOpen) {
    TemporaryDirectory dir;
    const fs::path first = eventDatabase(dir.path(), "Zweiter Schnitt ✂");
    const fs::path second = eventDatabase(dir.path(), "Main Edit");
    const fs::path deleted = eventDatabase(dir.path(), "Deleted");
    FinalCutProProcess application(dir.path(), {qPath(first), qPath(second), qPath(deleted)});
    ASSERT_TRUE(application.isReady());
    fs::remove_all(dir.path() / "Deleted.fcpbundle");  // /proc now names it "… (deleted)"

    const FinalCutProAutomation automation;
    EXPECT_TRUE(automation.isRunning());
    EXPECT_EQ(under(dir.path(), automation.openLibraries()),
              urlsOf({dir.path() / "Zweiter Schnitt ✂.fcpbundle", dir.path() / "Main Edit.fcpbundle"}));
}

// A command name is matched as lsof -c matched it: the files of every process whose name begins with
// the one asked for; only a process of exactly that name counts as the application running.
TEST(FinalCutProAutomation, MatchesTheCommandNameAsTheKernelCutsIt) {
    TemporaryDirectory dir;
    const fs::path database = eventDatabase(dir.path(), "Prefix");
    FinalCutProProcess application(dir.path(), {qPath(database)}, QStringLiteral("QuilloPrefix Helper"));
    ASSERT_TRUE(application.isReady());

    EXPECT_TRUE(
        platform::ProcessTable::openFilesOfProcessesNamed(QStringLiteral("QuilloPrefix")).contains(bytes(database)));
    EXPECT_FALSE(platform::ProcessTable::hasProcessNamed(QStringLiteral("QuilloPrefix")));
    // The kernel kept "QuilloPrefix He" of the name: a longer name asked for is cut the same way.
    EXPECT_TRUE(platform::ProcessTable::hasProcessNamed(QStringLiteral("QuilloPrefix Helper and more")));
    EXPECT_TRUE(platform::ProcessTable::openFilesOfProcessesNamed(QStringLiteral("QuilloAbsentName")).isEmpty());
}

// A share that stopped answering holds up every call on it, lsof's stat of each open file too, for as
// long as it stays quiet. The search reads /proc alone: it answers at once, with the libraries open
// there.
TEST(FinalCutProAutomation, ListsTheLibrariesOnAShareThatStoppedAnswering) {
    if (!HangingMount::isPossible()) GTEST_SKIP() << "/dev/fuse cannot be opened";
    TemporaryDirectory dir;
    fs::create_directory(dir.path() / "share");
    eventDatabase(dir.path() / "share", "On The Share");
    HangingMount share(dir.path() / "share");
    ASSERT_TRUE(share.isMounted()) << share.error();
    const QString name = QStringLiteral("QuilloShareFCP");
    FinalCutProProcess application(
        dir.path(), {qPath(share.path() / "On The Share.fcpbundle/Day 1/CurrentVersion.fcpevent")}, name);
    ASSERT_TRUE(application.isReady());
    share.hang();
    auto looked = std::async(std::launch::async, [&] { return fs::exists(share.path() / "On The Share.fcpbundle"); });
    EXPECT_EQ(looked.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout) << "the share answers";

    auto listed = std::async(std::launch::async, [&] { return FinalCutProAutomation(name).openLibraries(); });
    const bool answered = listed.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    share.answer();  // lets a search that waited go, so that the test ends either way
    EXPECT_TRUE(answered) << "the search waited for the share";
    EXPECT_EQ(listed.get(), urlsOf({share.path() / "On The Share.fcpbundle"}));
    EXPECT_TRUE(looked.get());
}

TEST(FinalCutProAutomation, SaysWhenTheApplicationIsNotRunning) {
    const FinalCutProAutomation absent(QStringLiteral("Quillo Absent"));
    EXPECT_FALSE(absent.isRunning());
    const auto error = thrownBy<FinalCutProAutomationError>([&] { absent.openLibraries(); });
    EXPECT_EQ(error.kind(), FinalCutProAutomationError::Kind::notRunning);
    EXPECT_STREQ(error.what(), "Final Cut Pro is not running.");
}

// Two libraries open, one under a folder whose name is not UTF-8 (renamed so while open): both are
// listed, that one with its path's bytes.
TEST(FinalCutProAutomation, ListsALibraryUnderAFolderWhoseNameIsNotUTF8BesideTheOther) {
    TemporaryDirectory dir;
    fs::create_directory(dir.path() / "Cafe");
    const fs::path latin = eventDatabase(dir.path() / "Cafe", "Latin");
    const fs::path plain = eventDatabase(dir.path(), "Plain");
    const QString name = QStringLiteral("QuilloLatinFCP");
    FinalCutProProcess application(dir.path(), {qPath(latin), qPath(plain)}, name);
    ASSERT_TRUE(application.isReady());
    fs::rename(dir.path() / "Cafe", dir.path() / "Caf\xE9");
    EXPECT_EQ(under(dir.path(), FinalCutProAutomation(name).openLibraries()),
              urlsOf({dir.path() / "Caf\xE9/Latin.fcpbundle", dir.path() / "Plain.fcpbundle"}));
}
