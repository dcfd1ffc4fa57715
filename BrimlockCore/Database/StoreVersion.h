#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace brimlock {

// What a reader can tell, from outside SQLite, of the version of an event database on disk. The
// editor writes its databases in rollback-journal mode, and a connection opened immutable (which
// takes no locks, so that a scan never waits for or blocks the editor) reads the pages of an
// unfinished write as they lie in the file: a torn store, which reads as fewer or other rows; nor does
// it see the commits waiting in a write-ahead log. A read of the file saw one whole version when the
// version taken before it shows no write under way and equals the one taken after it; StoreSnapshot
// reads the others from a private copy.
struct StoreVersion {
    // A file beside the database, as it lies: a write changes it before, or instead of, the database.
    struct Beside {
        std::uintmax_t size = 0;
        std::int64_t modifiedNanoseconds = 0;
        std::uint64_t inode = 0;

        bool operator==(const Beside&) const = default;
    };

    // A rollback journal beside the database that is not empty and whose header is not zeroed, as
    // SQLite tells a hot journal: a write is under way, or was cut off and waits to be rolled back.
    bool beingWritten = false;
    // The header's file change counter (bytes 24 to 27, big-endian), which every committed write
    // changes; 0 for a file shorter than a header.
    std::uint32_t changeCounter = 0;
    std::uintmax_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    // Another file put in its place.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // The rollback journal ("-journal") and the write-ahead log ("-wal") beside it, where there are.
    std::optional<Beside> journal;
    std::optional<Beside> wal;
    // Whether the write-ahead log may hold commits the file alone lacks. SQLite keeps the log's size
    // after a checkpoint, so its frames count only while its index ("-shm") does not show every one of
    // them copied back into the file; where the index cannot tell, they count.
    bool framesNotInDatabase = false;

    bool operator==(const StoreVersion&) const = default;

    // A first read and three more.
    static constexpr int kReadAttempts = 4;
    // Before the second read; doubled before each further one, so that a write of the editor's can end.
    static constexpr std::chrono::milliseconds kFirstPause{100};

    // None when the database is no regular file or cannot be opened now. Never waits to open it.
    static std::optional<StoreVersion> of(const std::filesystem::path& database);

    // Whether a read between the two versions saw one whole version. One that could be taken
    // neither time counts as unchanged: the read found the same unreadable file.
    static bool unchangedBetween(const std::optional<StoreVersion>& before, const std::optional<StoreVersion>& after);
};

}  // namespace brimlock
