// Writes an event database as the editor does, for tests of readers that overlap its writes:
//   event-store-writer DATABASE SQL
// In rollback-journal mode with a one-page cache, so that the changed pages reach the file before the
// commit: runs SQL in one transaction and prints "holding". The line "commit" on stdin commits and
// prints "committed"; anything else, or the end of stdin, ends the process without a commit, as a
// crash would, leaving the hot journal beside the database.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool run(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    std::fprintf(stderr, "event-store-writer: %s\n", message != nullptr ? message : "error");
    sqlite3_free(message);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: event-store-writer DATABASE SQL\n");
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "event-store-writer: %s\n", db != nullptr ? sqlite3_errmsg(db) : "cannot open");
        return 1;
    }
    if (!run(db, "PRAGMA journal_mode=DELETE; PRAGMA cache_size=1; BEGIN IMMEDIATE;") || !run(db, argv[2])) return 1;
    std::puts("holding");
    std::fflush(stdout);
    char line[64] = {0};
    if (std::fgets(line, sizeof line, stdin) == nullptr || std::strncmp(line, "commit", 6) != 0) _exit(3);
    if (!run(db, "COMMIT;")) return 1;
    sqlite3_close(db);
    std::puts("committed");
    return 0;
}
