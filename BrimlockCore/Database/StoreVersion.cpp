#include "BrimlockCore/Database/StoreVersion.h"

#include "Platform/Foundation/ReadOnlyFile.h"

namespace brimlock {

namespace {

using platform::ReadOnlyFile;

std::int64_t nanoseconds(const timespec& time) { return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec; }

StoreVersion::Beside stamp(const struct stat& status) {
    return {static_cast<std::uintmax_t>(status.st_size), nanoseconds(status.st_mtim),
            static_cast<std::uint64_t>(status.st_ino)};
}

std::filesystem::path beside(const std::filesystem::path& database, const char* suffix) {
    std::filesystem::path path = database;
    path += suffix;
    return path;
}

}  // namespace

std::optional<StoreVersion> StoreVersion::of(const std::filesystem::path& database) {
    StoreVersion version;
    // The journal and the log first: a write that begins after they are looked at changes the header.
    {
        const ReadOnlyFile journal(beside(database, "-journal"));
        if (const auto status = journal.regularStatus()) {
            version.journal = stamp(*status);
            // A committed journal that is kept (journal_mode=PERSIST) has its header zeroed.
            unsigned char first[1] = {0};
            version.beingWritten = status->st_size > 0 && journal.readAt(first, 0) && first[0] != 0;
        }
    }
    if (const auto status = ReadOnlyFile(beside(database, "-wal")).regularStatus()) version.wal = stamp(*status);
    const ReadOnlyFile file(database);
    const auto status = file.regularStatus();
    if (!status) return std::nullopt;
    unsigned char counter[4] = {0};
    if (file.readAt(counter, 24))
        version.changeCounter = std::uint32_t{counter[0]} << 24 | std::uint32_t{counter[1]} << 16 |
                                std::uint32_t{counter[2]} << 8 | std::uint32_t{counter[3]};
    version.size = static_cast<std::uintmax_t>(status->st_size);
    version.modifiedNanoseconds = nanoseconds(status->st_mtim);
    version.device = status->st_dev;
    version.inode = status->st_ino;
    return version;
}

bool StoreVersion::unchangedBetween(const std::optional<StoreVersion>& before,
                                    const std::optional<StoreVersion>& after) {
    if (before && (before->beingWritten || before->hasLoggedFrames())) return false;
    return before == after;
}

}  // namespace brimlock
