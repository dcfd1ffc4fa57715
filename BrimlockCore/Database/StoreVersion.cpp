#include "BrimlockCore/Database/StoreVersion.h"

#include "Platform/Foundation/ReadOnlyFile.h"

#include "BrimlockCore/Database/ReadTicks.h"

#include <cstring>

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

std::uint32_t bigEndian(const unsigned char* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
           std::uint32_t{bytes[3]};
}

// The write-ahead log's layout: a header of 32 bytes, then frames of a 24-byte header and a page. A
// frame belongs to the log's current generation while its salts (frame bytes 8 to 15) are those of
// the log's header (bytes 16 to 23): a log started again overwrites its frames from the first on.
constexpr off_t kLogHeaderSize = 32;
constexpr off_t kFrameHeaderSize = 24;
constexpr std::uint32_t kLogVersion = 3007000;

bool frameOfThisGeneration(const ReadOnlyFile& log, const unsigned char (&header)[32], off_t offset) {
    unsigned char frame[kFrameHeaderSize] = {0};
    const bool read = log.readAt(frame, offset);
    ReadTicks::tick();
    return read && std::memcmp(frame + 8, header + 16, 8) == 0;
}

// What a reader of the log's index ("-shm", in the host's byte order) needs: two copies of its header
// of 48 bytes, then the checkpoint's state, whose first word counts the frames copied back.
struct LogIndex {
    std::uint32_t lastFrame = 0;
    std::uint32_t framesCopiedBack = 0;
    unsigned char salts[8] = {0};
};

std::optional<LogIndex> readLogIndex(const std::filesystem::path& database) {
    const ReadOnlyFile file(beside(database, "-shm"));
    ReadTicks::tick();
    unsigned char bytes[136] = {0};
    const bool read = file.regularStatus() && file.readAt(bytes, 0);
    ReadTicks::tick();
    // Two copies that differ: a writer is changing the header now.
    if (!read || std::memcmp(bytes, bytes + 48, 48) != 0) return std::nullopt;
    std::uint32_t version = 0;
    std::memcpy(&version, bytes, 4);
    const bool initialised = bytes[12] == 1;
    if (version != kLogVersion || !initialised) return std::nullopt;
    LogIndex index;
    std::memcpy(&index.lastFrame, bytes + 16, 4);
    std::memcpy(index.salts, bytes + 32, 8);
    std::memcpy(&index.framesCopiedBack, bytes + 96, 4);
    return index;
}

// Whether the log beside `database` may hold a commit the file lacks. Read as SQLite would: none
// without a valid header, or when its first frame is of another generation (started again, not
// written since). Else only an index of this generation that shows every frame up to its last copied
// back, with no frame of the generation after that one, tells that the file holds them all. A frame
// past the index's last is a write under way, or one a crashed writer left that SQLite takes in on
// recovery: both are read from a copy.
bool logHoldsFramesNotInDatabase(const std::filesystem::path& database, const ReadOnlyFile& log) {
    unsigned char header[kLogHeaderSize] = {0};
    const bool read = log.readAt(header, 0);
    ReadTicks::tick();
    if (!read) return false;
    const std::uint32_t magic = bigEndian(header);
    const std::uint32_t pageSize = bigEndian(header + 8);
    if ((magic & 0xFFFFFFFEu) != 0x377F0682u || bigEndian(header + 4) != kLogVersion || pageSize < 512 ||
        pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return false;
    if (!frameOfThisGeneration(log, header, kLogHeaderSize)) return false;
    const auto index = readLogIndex(database);
    if (!index || std::memcmp(index->salts, header + 16, 8) != 0 || index->framesCopiedBack < index->lastFrame)
        return true;
    const off_t afterLast = kLogHeaderSize + off_t{index->lastFrame} * (kFrameHeaderSize + off_t{pageSize});
    return frameOfThisGeneration(log, header, afterLast);
}

}  // namespace

std::optional<StoreVersion> StoreVersion::of(const std::filesystem::path& database) {
    StoreVersion version;
    // The journal and the log first: a write that begins after they are looked at changes the header.
    // Each call that returns ticks: on a slow share a look at a store takes several.
    {
        const ReadOnlyFile journal(beside(database, "-journal"));
        ReadTicks::tick();
        if (const auto status = journal.regularStatus()) {
            version.journal = stamp(*status);
            // A committed journal that is kept (journal_mode=PERSIST) has its header zeroed.
            unsigned char first[1] = {0};
            version.beingWritten = status->st_size > 0 && journal.readAt(first, 0) && first[0] != 0;
            ReadTicks::tick();
        }
    }
    {
        const ReadOnlyFile log(beside(database, "-wal"));
        ReadTicks::tick();
        if (const auto status = log.regularStatus()) {
            version.wal = stamp(*status);
            version.framesNotInDatabase =
                status->st_size > kLogHeaderSize && logHoldsFramesNotInDatabase(database, log);
        }
    }
    const ReadOnlyFile file(database);
    ReadTicks::tick();
    const auto status = file.regularStatus();
    if (!status) return std::nullopt;
    unsigned char counter[4] = {0};
    if (file.readAt(counter, 24)) version.changeCounter = bigEndian(counter);
    ReadTicks::tick();
    version.size = static_cast<std::uintmax_t>(status->st_size);
    version.modifiedNanoseconds = nanoseconds(status->st_mtim);
    version.device = status->st_dev;
    version.inode = status->st_ino;
    return version;
}

bool StoreVersion::unchangedBetween(const std::optional<StoreVersion>& before,
                                    const std::optional<StoreVersion>& after) {
    if (before && (before->beingWritten || before->framesNotInDatabase)) return false;
    return before == after;
}

}  // namespace brimlock
