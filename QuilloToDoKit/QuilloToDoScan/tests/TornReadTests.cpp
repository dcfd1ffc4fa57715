#include "QuilloToDoKit/QuilloToDoScan/LibraryStructure.h"
#include "QuilloToDoKit/QuilloToDoScan/TodoScanner.h"

#include "BrimlockCore/Database/FCPDatabaseConnection.h"
#include "BrimlockCore/Database/FCPDatabaseError.h"
#include "testing/EditorWrite.h"
#include "testing/LeaseGate.h"
#include "testing/LibraryBuilder.h"
#include "testing/SmallFileSystem.h"
#include "testing/TemporaryFolderAt.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

using namespace quillo;
using namespace quillo::testing;
namespace fs = std::filesystem;

namespace {

// "Cut": "Day 1" with one timeline of 19 markers, "Day 2" with one of 2; texts and the first
// timeline's name carry `tag`.
fs::path cut(const fs::path& directory, const std::string& tag) {
    fs::create_directories(directory);
    LibraryBuilder library(directory, "Cut");
    auto main = library.event("Day 1").sequence(tag + " cut", {.identifier = "T-MAIN"});
    for (int i = 0; i < 19; ++i)
        main.clip("Shot", 0.0, 2.0).marker(tag + " " + std::to_string(i), MarkerType::todo, 1.0);
    auto extra = library.event("Day 2").sequence("Extra", {.identifier = "T-EXTRA"});
    extra.clip("A", 0.0, 4.0).marker("extra 1", MarkerType::standard, 1.0).marker("extra 2", MarkerType::todo, 2.0);
    return library.finish();
}

// The texts of the event's items, in their order.
std::vector<std::string> inEvent(const std::vector<TodoItem>& items, const std::string& event) {
    std::vector<std::string> texts;
    for (const auto& item : items) {
        if (item.eventName == event) texts.push_back(item.rawText);
    }
    return texts;
}

std::vector<std::string> timelineNames(const std::vector<SidebarLibrary>& structure, const std::string& event) {
    std::vector<std::string> found;
    for (const auto& entry : structure.at(0).events) {
        if (entry.name != event) continue;
        for (const auto& timeline : entry.timelines) found.push_back(timeline.name);
    }
    return found;
}

// Whether the store reads as undamaged through an immutable connection, as the scanner reads it.
bool readsIntact(const fs::path& database) {
    try {
        brimlock::FCPDatabaseConnection db(database.string());
        const auto rows = db.query("PRAGMA integrity_check");
        return rows.size() == 1 && std::get<std::string>(rows[0].at("integrity_check")) == "ok";
    } catch (const brimlock::FCPDatabaseError&) {
        return false;
    }
}

// Every file under `folder` by its path there, with its bytes.
std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) {
            files[fs::relative(entry.path(), folder).string()] = "(folder)";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        files[fs::relative(entry.path(), folder).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// `sql` committed in WAL mode by a writer that leaves its commits in the log, as one does until a
// checkpoint.
void commitToLog(const fs::path& database, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, ("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; " + sql).c_str(), nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// Opening a store for writing rolls back the hot journal a crashed writer left.
void recover(const fs::path& database) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM ZCOLLECTION", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

}  // namespace

// A store whose last write did not finish reads as SQLite reads it once the journal is rolled back:
// the version before the write, while the write is held open, after the writer's crash and in a copy
// of the library made meanwhile, and not a byte of the library is written. Only where no whole
// version can be had (no room for the private copy it is rolled back in) does the event keep what the
// scan before read of it: none when there was none.
TEST(TornReads, AnEventWhoseWriteDidNotFinishReadsAsBeforeTheWrite) {
    TemporaryDirectory dir;
    const ScannedLibrarySource earlier{cut(dir.path() / "earlier", "old"), "Cut", "B"};
    const ScannedLibrarySource source{cut(dir.path() / "now", "new"), "Cut", "B"};
    const ScannedLibrarySource copied{dir.path() / "copied/Cut.fcpbundle", "Cut", "B"};
    TodoScanner scanner;
    const auto previous = scanner.scan({earlier});
    const auto previousStructure = LibraryStructureScanner::structure({earlier});
    const auto fresh = scanner.scan({source});
    ASSERT_EQ(inEvent(fresh, "Day 1").size(), 19u);
    const fs::path day1 = source.url / "Day 1/CurrentVersion.fcpevent";

    const auto expectAsBefore = [&](const ScannedLibrarySource& library, const char* when) {
        SCOPED_TRACE(when);
        const auto files = contents(library.url);
        EXPECT_EQ(scanner.scan({library}), fresh);
        EXPECT_EQ(scanner.scan({library}, previous), fresh);
        EXPECT_EQ(timelineNames(LibraryStructureScanner::structure({library}, previousStructure), "Day 1"),
                  std::vector<std::string>{"new cut"});
        EXPECT_EQ(contents(library.url), files);
    };
    {
        EditorWrite write(day1, EditorWrite::kRewriteAllRows);
        ASSERT_FALSE(readsIntact(day1));  // what reading the file alone shows
        fs::create_directories(copied.url.parent_path());
        fs::copy(source.url, copied.url, fs::copy_options::recursive);
        expectAsBefore(source, "while the write is held open");
        write.crash();
    }
    ASSERT_TRUE(fs::exists(day1.string() + "-journal"));
    expectAsBefore(source, "beside the hot journal of a crashed write");
    ASSERT_TRUE(fs::exists(copied.url / "Day 1/CurrentVersion.fcpevent-journal"));
    expectAsBefore(copied, "in a copy of the library made during the write");

    {
        SmallFileSystem full(SmallFileSystem::Kind::tmpfs, 1 << 20);
        if (!full.isMounted()) GTEST_SKIP() << full.error();
        full.fill(0);
        const TemporaryFolderAt noRoom(full.path());
        std::vector<EventNotReadWhole> notReadWhole;
        const auto items = scanner.scan({source}, previous, &notReadWhole);
        const std::string why = "the temporary folder " + full.path().string() + " has no room for a copy of it";
        EXPECT_EQ(notReadWhole, (std::vector<EventNotReadWhole>{{"Cut", "Day 1", why}}));
        EXPECT_EQ(inEvent(items, "Day 1"), inEvent(previous, "Day 1"));
        EXPECT_EQ(inEvent(items, "Day 2"), inEvent(fresh, "Day 2"));
        EXPECT_TRUE(inEvent(scanner.scan({source}), "Day 1").empty());
        EXPECT_EQ(timelineNames(LibraryStructureScanner::structure({source}, previousStructure), "Day 1"),
                  std::vector<std::string>{"old cut"});
    }

    recover(day1);
    EXPECT_EQ(scanner.scan({source}, previous), fresh);
    EditorWrite(day1, EditorWrite::kRewriteAllRows).commit();
    EXPECT_EQ(scanner.scan({source}, previous), fresh);
}

// Commits waiting in a write-ahead log beside an event database (its writer left them there without
// a checkpoint) are read as SQLite reads them, and not a byte of the library is written.
TEST(TornReads, CommitsWaitingInAWriteAheadLogAreRead) {
    TemporaryDirectory dir;
    const ScannedLibrarySource source{cut(dir.path(), "new"), "Cut", "B"};
    const fs::path day1 = source.url / "Day 1/CurrentVersion.fcpevent";
    TodoScanner scanner;
    ASSERT_EQ(inEvent(scanner.scan({source}), "Day 1").size(), 19u);
    commitToLog(day1,
                "DELETE FROM Z_3CHILDCOLLECTIONS WHERE Z_3CHILDCOLLECTIONS IN (SELECT Z_PK FROM ZCOLLECTION "
                "WHERE ZTYPE = 'FFAnchoredTimeMarker' ORDER BY Z_PK LIMIT 2)");
    ASSERT_GT(fs::file_size(day1.string() + "-wal"), 32u);
    const auto files = contents(source.url);

    EXPECT_EQ(inEvent(scanner.scan({source}), "Day 1").size(), 17u);
    EXPECT_EQ(inEvent(scanner.scan({source}), "Day 2").size(), 2u);
    EXPECT_EQ(contents(source.url), files);
}

// A write that ends while the scan is still under way changes the store's header: the event is read
// again and shows what the store now holds.
TEST(TornReads, AnEventWrittenWhileTheScanWasUnderWayIsReadAgain) {
    TemporaryDirectory dir;
    LibraryBuilder library(dir.path(), "Nested");
    auto outer = library.event("Outer").sequence("Outer cut", {.identifier = "T-OUTER"});
    for (int i = 0; i < 3; ++i)
        outer.clip("Shot", 0.0, 2.0).marker("outer " + std::to_string(i), MarkerType::todo, 1.0);
    library.event("Outer/Inner").sequence("Inner cut").clip("B", 0.0, 2.0).marker("inner", MarkerType::todo, 1.0);
    const ScannedLibrarySource source{library.finish(), "Nested", "B"};
    TodoScanner serial(1);  // the outer event is read first, then the inner one
    const auto before = serial.scan({source});
    ASSERT_EQ(inEvent(before, "Outer").size(), 3u);

    LeaseGate gate(source.url / "Outer/Inner/CurrentVersion.fcpevent");
    std::vector<TodoItem> items;
    std::thread scan([&] { items = serial.scan({source}); });
    // The scan has read the outer event and waits to open the inner one.
    const bool waiting = gate.awaitOpenAttempt();
    if (waiting) {
        EditorWrite(source.url / "Outer/CurrentVersion.fcpevent",
                    "DELETE FROM Z_3CHILDCOLLECTIONS WHERE Z_3CHILDCOLLECTIONS = (SELECT Z_PK FROM ZCOLLECTION "
                    "WHERE ZTYPE = 'FFAnchoredTimeMarker' ORDER BY Z_PK LIMIT 1)")
            .commit();
    }
    gate.release();
    scan.join();
    ASSERT_TRUE(waiting);
    EXPECT_EQ(inEvent(items, "Outer").size(), 2u);
    EXPECT_EQ(serial.scan({source}), items);
    EXPECT_EQ(inEvent(items, "Outer / Inner"), inEvent(before, "Outer / Inner"));
}
