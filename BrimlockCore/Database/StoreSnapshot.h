#pragma once

#include "BrimlockCore/Database/StoreVersion.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace brimlock {

class PrivateCopyFolder;
class StoreSnapshotShelf;

// An event database as SQLite would read it now, for connections that open it immutable and never
// write to the library. Beside a hot rollback journal (a write under way, or cut off by a crash or a
// copy) or a write-ahead log with commits the file lacks, the file alone reads torn or stale: the
// database and that file are then copied into a folder of this user's alone (PrivateCopyFolder),
// where SQLite rolls the journal back or takes in the log's commits, and the copy is read. Elsewhere
// it is the file itself. The copy goes with the snapshot.
class StoreSnapshot {
public:
    // Why no whole version could be had.
    struct Failure {
        enum class Kind {
            writeUnderWay,  // the files changed while they were read or copied
            noRoom,         // the temporary folder lacks room for the copy
            notCopied,      // the copy could not be made (`error`, an errno value) or rolled back
        };
        Kind kind = Kind::writeUnderWay;
        int error = 0;
        std::filesystem::path temporaryFolder;

        // A sentence's end for a person: "the editor was writing it", and so on.
        std::string reason() const;
    };

    // Nothing when no whole version can be had now; `failure`, where given, then says why.
    static std::optional<StoreSnapshot> take(const std::filesystem::path& database, Failure* failure = nullptr);

    StoreSnapshot(StoreSnapshot&&) noexcept;
    StoreSnapshot& operator=(StoreSnapshot&&) noexcept;
    ~StoreSnapshot();

    // What to open.
    const std::filesystem::path& path() const noexcept { return path_; }
    bool isCopy() const noexcept { return copy_ != nullptr; }
    // Whether what was read from path() since take() is one whole version of the store: a copy's
    // always; the file's own while nothing has written it since (StoreVersion::unchangedBetween).
    bool readWhole() const;
    // Whether the database on disk is still the version this snapshot was taken of.
    bool current() const;

    // Runs `read` on a snapshot (from `shelf`, where given, at first) until one run has read a whole
    // version, at most `attempts` times, pausing before each run after the first, so that a write of
    // the editor's can end. False when none did: what the last run read is then not to be shown, and
    // `failure`, where given, says why.
    static bool readWhole(const std::filesystem::path& database,
                          const std::function<void(const std::filesystem::path&)>& read,
                          int attempts = StoreVersion::kReadAttempts, Failure* failure = nullptr,
                          StoreSnapshotShelf* shelf = nullptr);

private:
    StoreSnapshot(std::filesystem::path database, std::optional<StoreVersion> version,
                  std::unique_ptr<PrivateCopyFolder> copy);

    std::filesystem::path database_;
    std::optional<StoreVersion> version_;  // before it was read or copied
    std::unique_ptr<PrivateCopyFolder> copy_;
    std::filesystem::path path_;
};

}  // namespace brimlock
