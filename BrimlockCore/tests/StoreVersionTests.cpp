#include "BrimlockCore/Database/StoreVersion.h"

#include "testing/EditorWrite.h"
#include "testing/LibraryBuilder.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace brimlock;
using namespace quillo::testing;
namespace fs = std::filesystem;

// The journal tells a write under way, not merely its file: a journal kept after its commit
// (journal_mode=PERSIST) has its header zeroed. What is no regular file has no version.
TEST(StoreVersion, AJournalCountsWhileItsHeaderIsWritten) {
    TemporaryDirectory dir;
    LibraryBuilder library(dir.path(), "Versions");
    library.event("Day 1").sequence("Cut").clip("A", 0.0, 4.0).marker("one", MarkerType::todo, 1.0);
    const fs::path database = library.finish() / "Day 1/CurrentVersion.fcpevent";
    const auto start = StoreVersion::of(database);
    ASSERT_TRUE(start);
    {
        EditorWrite write(database, EditorWrite::kRewriteAllRows);
        EXPECT_TRUE(StoreVersion::of(database)->beingWritten);
        write.commit();
    }
    const auto committed = StoreVersion::of(database);
    EXPECT_NE(committed->changeCounter, start->changeCounter);
    EXPECT_FALSE(StoreVersion::unchangedBetween(start, committed));

    sqlite3* persisting = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &persisting), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(persisting, "PRAGMA journal_mode=PERSIST; UPDATE ZCOLLECTION SET Z_OPT = Z_OPT + 1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_GT(fs::file_size(database.string() + "-journal"), 0u);
    EXPECT_FALSE(StoreVersion::of(database)->beingWritten);
    sqlite3_close(persisting);

    const fs::path pipe = dir.path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(StoreVersion::of(pipe));
    EXPECT_FALSE(StoreVersion::of(dir.path()));
}
