#pragma once

#include "BrimlockCore/Database/StoreVersion.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace brimlock {

// An event database as SQLite would read it now, for connections that open it immutable and never
// write to the library. Beside a hot rollback journal (a write under way, or cut off by a crash or a
// copy) or a write-ahead log with frames, the file alone reads torn or stale: the database and that
// file are then copied into a folder of this process's alone, where SQLite rolls the journal back or
// takes in the log's commits, and the copy is read. Elsewhere it is the file itself. The copy goes
// with the snapshot.
class StoreSnapshot {
public:
    // Nothing when no whole version can be had now: the files changed while they were copied (a
    // write going on), or the copy could not be made or recovered (no room, a damaged journal).
    static std::optional<StoreSnapshot> take(const std::filesystem::path& database);

    StoreSnapshot(StoreSnapshot&&) noexcept;
    StoreSnapshot& operator=(StoreSnapshot&&) noexcept;
    ~StoreSnapshot();

    // What to open.
    const std::filesystem::path& path() const noexcept { return path_; }
    bool isCopy() const noexcept { return copy_ != nullptr; }
    // Whether what was read from path() since take() is one whole version of the store: a copy's
    // always; the file's own while nothing has written it since (StoreVersion::unchangedBetween).
    bool readWhole() const;

    // Runs `read` on a fresh snapshot until one run has read a whole version, at most `attempts`
    // times, pausing before each run after the first, so that a write of the editor's can end. False
    // when none did: what the last run read is then not to be shown.
    static bool readWhole(const std::filesystem::path& database,
                          const std::function<void(const std::filesystem::path&)>& read,
                          int attempts = StoreVersion::kReadAttempts);

private:
    class PrivateCopy;

    StoreSnapshot(std::filesystem::path database, std::optional<StoreVersion> version,
                  std::unique_ptr<PrivateCopy> copy);

    std::filesystem::path database_;
    std::optional<StoreVersion> version_;  // before it was read or copied
    std::unique_ptr<PrivateCopy> copy_;
    std::filesystem::path path_;
};

}  // namespace brimlock
