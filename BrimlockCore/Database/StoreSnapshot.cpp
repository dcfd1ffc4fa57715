#include "BrimlockCore/Database/StoreSnapshot.h"

#include "Platform/Foundation/FileDescriptor.h"

#include "BrimlockCore/Database/PrivateCopyFolder.h"
#include "BrimlockCore/Database/ReadTicks.h"
#include "BrimlockCore/Database/StoreSnapshotShelf.h"
#include "BrimlockCore/Database/TickingVFS.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace brimlock {

namespace {

using platform::FileDescriptor;
using Failure = StoreSnapshot::Failure;

std::filesystem::path beside(const std::filesystem::path& database, const char* suffix) {
    std::filesystem::path path = database;
    path += suffix;
    return path;
}

bool isNoRoom(int error) { return error == ENOSPC || error == EDQUOT; }

// `from`, a regular file, copied whole to the new file `to`, which only this user may read: 0, or
// why not (an errno value). Ticks at every call that returns: a share that answers slowly still
// answers, and one read of a megabyte there can take longer than the wait for a read that stopped.
int copyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Opened without waiting: a named pipe put in the file's place answers at once.
    const FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    ReadTicks::tick();
    struct stat status {};
    if (source.get() < 0 || ::fstat(source.get(), &status) != 0) return errno;
    if (!S_ISREG(status.st_mode)) return EINVAL;
    const FileDescriptor target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (target.get() < 0) return errno;
    std::vector<char> chunk(128 * 1024);  // a network file system's usual request
    while (true) {
        const ssize_t got = ::read(source.get(), chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        ReadTicks::tick();
        if (got == 0) return 0;
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(target.get(), chunk.data() + written, static_cast<std::size_t>(got - written));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return errno;
            if (put == 0) return ENOSPC;
            written += put;
            ReadTicks::tick();
        }
    }
}

// Whether SQLite, opening the copy for writing as the editor would, rolled its journal back or took
// in its log, leaving a database that reads whole on its own: SQLITE_OK, or SQLite's code.
int recover(const std::filesystem::path& database) {
    sqlite3* db = nullptr;
    int code = sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, tickingVFS());
    std::string mode;
    // The first read rolls a hot journal back; leaving WAL mode checkpoints the log into the file.
    if (code == SQLITE_OK) code = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) {
        code = sqlite3_exec(
            db, "PRAGMA journal_mode=DELETE",
            [](void* out, int columns, char** values, char**) {
                if (columns == 1 && values[0] != nullptr) *static_cast<std::string*>(out) = values[0];
                return 0;
            },
            &mode, nullptr);
    }
    if (code != SQLITE_OK) code = sqlite3_extended_errcode(db) & 0xFF;
    sqlite3_close(db);
    if (code != SQLITE_OK) return code;
    std::error_code error;
    const bool done = mode == "delete" && !std::filesystem::exists(beside(database, "-journal"), error) && !error &&
                      !std::filesystem::exists(beside(database, "-wal"), error) && !error;
    return done ? SQLITE_OK : SQLITE_ERROR;
}

// Whether `folder`'s file system has room for `bytes` more: a full one is said so before a copy
// fills it to the last byte, which every other writer there would then meet.
bool hasRoom(const std::filesystem::path& folder, std::uintmax_t bytes) {
    struct statvfs space {};
    if (::statvfs(folder.c_str(), &space) != 0) return true;  // the copy's writes will tell
    return std::uintmax_t{space.f_bavail} * space.f_frsize >= bytes;
}

}  // namespace

std::string StoreSnapshot::Failure::reason() const {
    switch (kind) {
    case Kind::writeUnderWay: break;
    case Kind::noRoom: return "the temporary folder " + temporaryFolder.string() + " has no room for a copy of it";
    case Kind::notCopied:
        if (error == 0) return "its unfinished write could not be rolled back in a copy";
        return std::string("no copy of it could be made (") + std::strerror(error) + ")";
    }
    return "the editor was writing it";
}

StoreSnapshot::StoreSnapshot(std::filesystem::path database, std::optional<StoreVersion> version,
                             std::unique_ptr<PrivateCopyFolder> copy)
    : database_(std::move(database)),
      version_(std::move(version)),
      copy_(std::move(copy)),
      path_(copy_ ? copy_->path() / "store" : database_) {}

StoreSnapshot::StoreSnapshot(StoreSnapshot&&) noexcept = default;
StoreSnapshot& StoreSnapshot::operator=(StoreSnapshot&&) noexcept = default;
StoreSnapshot::~StoreSnapshot() = default;

std::optional<StoreSnapshot> StoreSnapshot::take(const std::filesystem::path& database, Failure* failure) {
    Failure ignored;
    Failure& why = failure != nullptr ? *failure : ignored;
    auto version = StoreVersion::of(database);
    if (!version || !(version->beingWritten || version->framesNotInDatabase))
        return StoreSnapshot(database, std::move(version), nullptr);
    std::error_code error;
    why.temporaryFolder = std::filesystem::temp_directory_path(error);
    auto copy = PrivateCopyFolder::make();
    if (!copy) {
        why = {isNoRoom(errno) ? Failure::Kind::noRoom : Failure::Kind::notCopied, errno, why.temporaryFolder};
        return std::nullopt;
    }
    // The copies, and what SQLite may add to the database as it takes the log in.
    const std::uintmax_t needed =
        version->size + (version->journal ? version->journal->size : 0) + (version->wal ? 2 * version->wal->size : 0);
    if (!hasRoom(copy->path(), needed)) {
        why.kind = Failure::Kind::noRoom;
        return std::nullopt;
    }
    StoreSnapshot snapshot(database, std::move(version), std::move(copy));
    // The database before the files beside it: a page a writer changes meanwhile had its old content
    // put in the journal first (a checkpoint, its new one in the log), which is copied after it.
    const auto add = [&](const char* suffix) {
        const int copied = copyFile(beside(database, suffix), beside(snapshot.path_, suffix));
        if (copied == 0) return true;
        // A journal gone or a file replaced meanwhile: the write ended or went on.
        if (!snapshot.current()) {
            why.kind = Failure::Kind::writeUnderWay;
        } else {
            why = {isNoRoom(copied) ? Failure::Kind::noRoom : Failure::Kind::notCopied, copied, why.temporaryFolder};
        }
        return false;
    };
    if (!add("") || (snapshot.version_->journal && !add("-journal")) || (snapshot.version_->wal && !add("-wal")))
        return std::nullopt;
    // A write that went on meanwhile changed one of them, a commit the database's header.
    if (!snapshot.current()) {
        why.kind = Failure::Kind::writeUnderWay;
        return std::nullopt;
    }
    if (const int recovered = recover(snapshot.path_); recovered != SQLITE_OK) {
        why = {recovered == SQLITE_FULL ? Failure::Kind::noRoom : Failure::Kind::notCopied, 0, why.temporaryFolder};
        return std::nullopt;
    }
    return snapshot;
}

bool StoreSnapshot::readWhole() const {
    return copy_ != nullptr || StoreVersion::unchangedBetween(version_, StoreVersion::of(database_));
}

bool StoreSnapshot::current() const { return StoreVersion::of(database_) == version_; }

bool StoreSnapshot::readWhole(const std::filesystem::path& database,
                              const std::function<void(const std::filesystem::path&)>& read, int attempts,
                              Failure* failure, StoreSnapshotShelf* shelf) {
    auto pause = StoreVersion::kFirstPause;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) {
            std::this_thread::sleep_for(pause);
            pause *= 2;
        }
        Failure why;
        std::shared_ptr<const StoreSnapshot> snapshot;
        if (attempt == 0 && shelf != nullptr) {
            snapshot = shelf->take(database, &why);
        } else if (auto taken = take(database, &why)) {
            snapshot = std::make_shared<const StoreSnapshot>(std::move(*taken));
        }
        if (snapshot) {
            read(snapshot->path());
            if (snapshot->readWhole()) return true;
            why.kind = Failure::Kind::writeUnderWay;
        }
        if (failure != nullptr) *failure = why;
        // No room stays no room for the next moments: the attempts are for a write that can end.
        if (why.kind == Failure::Kind::noRoom) return false;
    }
    return false;
}

}  // namespace brimlock
