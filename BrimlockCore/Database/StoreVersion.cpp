#include "BrimlockCore/Database/StoreVersion.h"

#include "Platform/Foundation/ReadOnlyFile.h"

#include <thread>

namespace brimlock {

namespace {

using platform::ReadOnlyFile;

bool journalIsHot(const std::filesystem::path& database) {
    std::filesystem::path journal = database;
    journal += "-journal";
    const ReadOnlyFile file(journal);
    const auto status = file.regularStatus();
    if (!status || status->st_size <= 0) return false;
    // A committed journal that is kept (journal_mode=PERSIST) has its header zeroed.
    unsigned char first[1] = {0};
    return file.readAt(first, 0) && first[0] != 0;
}

}  // namespace

std::optional<StoreVersion> StoreVersion::of(const std::filesystem::path& database) {
    StoreVersion version;
    // The journal first: a write that begins after it is looked at changes the header.
    version.beingWritten = journalIsHot(database);
    const ReadOnlyFile file(database);
    const auto status = file.regularStatus();
    if (!status) return std::nullopt;
    unsigned char counter[4] = {0};
    if (file.readAt(counter, 24))
        version.changeCounter = std::uint32_t{counter[0]} << 24 | std::uint32_t{counter[1]} << 16 |
                                std::uint32_t{counter[2]} << 8 | std::uint32_t{counter[3]};
    version.size = static_cast<std::uintmax_t>(status->st_size);
    version.modifiedNanoseconds = std::int64_t{status->st_mtim.tv_sec} * 1'000'000'000 + status->st_mtim.tv_nsec;
    version.device = status->st_dev;
    version.inode = status->st_ino;
    return version;
}

bool StoreVersion::unchangedBetween(const std::optional<StoreVersion>& before,
                                    const std::optional<StoreVersion>& after) {
    if (before && before->beingWritten) return false;
    return before == after;
}

bool StoreVersion::readWhole(const std::filesystem::path& database, const std::function<void()>& read, int attempts) {
    auto pause = kFirstPause;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) {
            std::this_thread::sleep_for(pause);
            pause *= 2;
        }
        const auto before = of(database);
        if (before && before->beingWritten) continue;
        read();
        if (unchangedBetween(before, of(database))) return true;
    }
    return false;
}

}  // namespace brimlock
