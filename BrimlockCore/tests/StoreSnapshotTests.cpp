#include "BrimlockCore/Database/StoreSnapshot.h"

#include "BrimlockCore/Database/FCPDatabaseConnection.h"
#include "BrimlockCore/Database/StoreSnapshotShelf.h"
#include "testing/EditorWrite.h"
#include "testing/LibraryBuilder.h"
#include "testing/SmallFileSystem.h"
#include "testing/TemporaryFolderAt.h"

#include <sqlite3.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

using namespace brimlock;
using namespace quillo::testing;
namespace fs = std::filesystem;

namespace {

std::int64_t rows(const fs::path& database) {
    FCPDatabaseConnection db(database.string());
    return std::get<std::int64_t>(db.query("SELECT count(*) AS n FROM ZCOLLECTION").at(0).at("n"));
}

}  // namespace

// Beside a hot journal the store is read from a copy that only this user can reach, rolled back
// there, and gone with the snapshot; without one, from the file itself.
TEST(StoreSnapshot, ACopyToRollBackIsPrivateAndGoesWithTheSnapshot) {
    TemporaryDirectory dir;
    LibraryBuilder library(dir.path(), "Snapshots");
    library.event("Day 1").sequence("Cut").clip("A", 0.0, 4.0).marker("one", MarkerType::todo, 1.0);
    const fs::path database = library.finish() / "Day 1/CurrentVersion.fcpevent";
    const std::int64_t committed = rows(database);
    {
        const auto itself = StoreSnapshot::take(database);
        ASSERT_TRUE(itself);
        EXPECT_FALSE(itself->isCopy());
        EXPECT_EQ(itself->path(), database);
        EXPECT_TRUE(itself->readWhole());
    }

    EditorWrite(database, "DELETE FROM ZCOLLECTION").crash();
    ASSERT_TRUE(StoreVersion::of(database)->beingWritten);
    fs::path folder;
    {
        const auto snapshot = StoreSnapshot::take(database);
        ASSERT_TRUE(snapshot);
        ASSERT_TRUE(snapshot->isCopy());
        folder = snapshot->path().parent_path();
        EXPECT_NE(folder, database.parent_path());
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
        for (const auto& file : fs::directory_iterator(folder))
            EXPECT_EQ(file.status().permissions(), fs::perms::owner_read | fs::perms::owner_write) << file.path();
        EXPECT_EQ(rows(snapshot->path()), committed);
        EXPECT_TRUE(snapshot->readWhole());
    }
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(StoreVersion::of(database)->beingWritten);  // the library's journal stays as it was
}

// SQLite keeps a write-ahead log's size after a checkpoint: its frames count only while the log's
// index shows some not yet copied back into the file. An event held open in WAL mode is read from a
// copy while commits wait in its log, and from the file itself once a checkpoint has taken them in.
TEST(StoreSnapshot, ALogIsCopiedOnlyWhileItHoldsCommitsTheFileLacks) {
    TemporaryDirectory dir;
    LibraryBuilder library(dir.path(), "Logged");
    library.event("Day 1").sequence("Cut").clip("A", 0.0, 4.0).marker("one", MarkerType::todo, 1.0);
    const fs::path database = library.finish() / "Day 1/CurrentVersion.fcpevent";
    const std::int64_t before = rows(database);
    sqlite3* editor = nullptr;  // held open, as the editor holds its events
    ASSERT_EQ(sqlite3_open(database.c_str(), &editor), SQLITE_OK);
    const auto run = [&](const char* sql) { return sqlite3_exec(editor, sql, nullptr, nullptr, nullptr); };
    ASSERT_EQ(run("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; DELETE FROM ZCOLLECTION WHERE Z_PK = "
                  "(SELECT max(Z_PK) FROM ZCOLLECTION)"),
              SQLITE_OK);
    {
        const auto logged = StoreSnapshot::take(database);
        ASSERT_TRUE(logged);
        EXPECT_TRUE(logged->isCopy());
        EXPECT_EQ(rows(logged->path()), before - 1);
        EXPECT_EQ(rows(database), before);  // what the file alone holds
    }

    ASSERT_EQ(run("PRAGMA wal_checkpoint(PASSIVE)"), SQLITE_OK);
    ASSERT_GT(fs::file_size(database.string() + "-wal"), 32u);
    EXPECT_FALSE(StoreVersion::of(database)->framesNotInDatabase);
    {
        const auto checkpointed = StoreSnapshot::take(database);
        ASSERT_TRUE(checkpointed);
        EXPECT_FALSE(checkpointed->isCopy());
        EXPECT_EQ(rows(checkpointed->path()), before - 1);
        EXPECT_TRUE(checkpointed->readWhole());
    }

    ASSERT_EQ(run("DELETE FROM ZCOLLECTION WHERE Z_PK = (SELECT max(Z_PK) FROM ZCOLLECTION)"), SQLITE_OK);
    const auto again = StoreSnapshot::take(database);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isCopy());
    EXPECT_EQ(rows(again->path()), before - 2);
    sqlite3_close(editor);
}

// The reads of one refresh take one copy of an event: the second reader gets the first's while the
// store is still that version, and the copy goes once both have let go of it. A store written since
// is copied anew.
TEST(StoreSnapshot, TheReadsOfARefreshShareOneCopy) {
    TemporaryDirectory dir;
    LibraryBuilder library(dir.path(), "Shared");
    library.event("Day 1").sequence("Cut").clip("A", 0.0, 4.0).marker("one", MarkerType::todo, 1.0);
    const fs::path database = library.finish() / "Day 1/CurrentVersion.fcpevent";
    EditorWrite(database, "DELETE FROM ZCOLLECTION").crash();

    fs::path folder;
    {
        StoreSnapshotShelf shelf(2);
        auto first = shelf.take(database, nullptr);
        ASSERT_TRUE(first && first->isCopy());
        folder = first->path().parent_path();
        first.reset();
        EXPECT_TRUE(fs::exists(folder));  // kept for the second reader
        const auto second = shelf.take(database, nullptr);
        EXPECT_EQ(second->path().parent_path(), folder);
        const auto third = shelf.take(database, nullptr);  // a reader more than the shelf was made for
        EXPECT_NE(third->path().parent_path(), folder);
    }
    EXPECT_FALSE(fs::exists(folder));

    StoreSnapshotShelf shelf(2);
    const auto first = shelf.take(database, nullptr);
    ASSERT_TRUE(first && first->isCopy());
    EditorWrite(database, EditorWrite::kRewriteAllRows).crash();
    StoreSnapshot::Failure failure;
    const auto second = shelf.take(database, &failure);
    ASSERT_TRUE(second && second->isCopy()) << failure.reason();
    EXPECT_NE(second->path(), first->path());
}

// Where no whole version can be had the failure says why: the editor kept writing the store while it
// was read, or no copy could be made (no room in the temporary folder, no such folder).
TEST(StoreSnapshot, SaysWhyNoWholeVersionCouldBeHad) {
    TemporaryDirectory dir;
    LibraryBuilder library(dir.path(), "Full");
    library.event("Day 1").sequence("Cut").clip("A", 0.0, 4.0).marker("one", MarkerType::todo, 1.0);
    const fs::path database = library.finish() / "Day 1/CurrentVersion.fcpevent";
    StoreSnapshot::Failure failure;
    {
        std::atomic<bool> writing = true;
        std::atomic<int> commits = 0;
        std::thread editor([&] {
            sqlite3* db = nullptr;
            sqlite3_open(database.c_str(), &db);
            while (writing) {
                if (sqlite3_exec(db, "UPDATE ZCOLLECTION SET Z_OPT = Z_OPT + 1", nullptr, nullptr, nullptr) ==
                    SQLITE_OK)
                    ++commits;
            }
            sqlite3_close(db);
        });
        // Each read of the file takes long enough for a commit to land in it. One that caught a commit
        // half done is of a copy, which is whole: the reads are tried until none of them was.
        bool whole = true;
        for (int run = 0; run < 20 && whole; ++run) {
            whole = StoreSnapshot::readWhole(
                database,
                [&](const fs::path& store) {
                    const int before = commits;
                    while (store == database && commits == before) std::this_thread::yield();
                },
                StoreVersion::kReadAttempts, &failure);
        }
        writing = false;
        editor.join();
        ASSERT_FALSE(whole);
        EXPECT_EQ(failure.reason(), "the editor was writing it");
    }
    EditorWrite(database, "DELETE FROM ZCOLLECTION").crash();
    {
        const TemporaryFolderAt gone(dir.path() / "gone");
        EXPECT_FALSE(StoreSnapshot::take(database, &failure));
        EXPECT_EQ(failure.kind, StoreSnapshot::Failure::Kind::notCopied);
        EXPECT_EQ(failure.reason().rfind("no copy of it could be made (", 0), 0u) << failure.reason();
    }
    SmallFileSystem full(SmallFileSystem::Kind::tmpfs, 1 << 20);
    if (!full.isMounted()) GTEST_SKIP() << full.error();
    full.fill(0);
    const TemporaryFolderAt noRoom(full.path());
    EXPECT_FALSE(StoreSnapshot::readWhole(
        database, [](const fs::path&) {}, StoreVersion::kReadAttempts, &failure));
    EXPECT_EQ(failure.reason(), "the temporary folder " + full.path().string() + " has no room for a copy of it");
    for (const auto& entry : fs::recursive_directory_iterator(full.path()))
        EXPECT_NE(entry.path().filename(), "store") << "a copy it began is left: " << entry.path();
}
