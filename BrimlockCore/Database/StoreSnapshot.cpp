#include "BrimlockCore/Database/StoreSnapshot.h"

#include "Platform/Foundation/FileDescriptor.h"

#include "BrimlockCore/Database/ReadTicks.h"
#include "BrimlockCore/Database/TickingVFS.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace brimlock {

namespace {

using platform::FileDescriptor;

// `from`, a regular file, copied whole to the new file `to`, which only this user may read.
bool copyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Opened without waiting: a named pipe put in the file's place answers at once.
    const FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat status {};
    if (source.get() < 0 || ::fstat(source.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    const FileDescriptor target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (target.get() < 0) return false;
    std::vector<char> chunk(1 << 20);
    while (true) {
        const ssize_t got = ::read(source.get(), chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        ReadTicks::tick();
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(target.get(), chunk.data() + written, static_cast<std::size_t>(got - written));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            written += put;
        }
    }
}

// Whether SQLite, opening the copy for writing as the editor would, rolled its journal back or took
// in its log, leaving a database that reads whole on its own.
bool recover(const std::filesystem::path& database) {
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, tickingVFS());
    std::string mode;
    // The first read rolls a hot journal back; leaving WAL mode checkpoints the log into the file.
    const bool done = opened == SQLITE_OK &&
                      sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK &&
                      sqlite3_exec(
                          db, "PRAGMA journal_mode=DELETE",
                          [](void* out, int columns, char** values, char**) {
                              if (columns == 1 && values[0] != nullptr) *static_cast<std::string*>(out) = values[0];
                              return 0;
                          },
                          &mode, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    std::error_code error;
    std::filesystem::path journal = database;
    journal += "-journal";
    std::filesystem::path log = database;
    log += "-wal";
    return done && mode == "delete" && !std::filesystem::exists(journal, error) && !error &&
           !std::filesystem::exists(log, error) && !error;
}

}  // namespace

// A folder of this user's alone under the temporary folder, removed with its files.
class StoreSnapshot::PrivateCopy {
public:
    static std::unique_ptr<PrivateCopy> make() {
        std::error_code error;
        const auto temporary = std::filesystem::temp_directory_path(error);
        if (error) return nullptr;
        std::string pattern = (temporary / "quillotodo-store-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return nullptr;  // mode 0700
        return std::unique_ptr<PrivateCopy>(new PrivateCopy(pattern));
    }
    ~PrivateCopy() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;

    const std::filesystem::path& database() const noexcept { return database_; }
    // The file `database` + `suffix` copied to the copy's database + `suffix`.
    bool add(const std::filesystem::path& database, const char* suffix) const {
        std::filesystem::path from = database;
        from += suffix;
        std::filesystem::path to = database_;
        to += suffix;
        return copyFile(from, to);
    }

private:
    explicit PrivateCopy(std::filesystem::path folder) : folder_(std::move(folder)), database_(folder_ / "store") {}

    std::filesystem::path folder_;
    std::filesystem::path database_;
};

StoreSnapshot::StoreSnapshot(std::filesystem::path database, std::optional<StoreVersion> version,
                             std::unique_ptr<PrivateCopy> copy)
    : database_(std::move(database)),
      version_(std::move(version)),
      copy_(std::move(copy)),
      path_(copy_ ? copy_->database() : database_) {}

StoreSnapshot::StoreSnapshot(StoreSnapshot&&) noexcept = default;
StoreSnapshot& StoreSnapshot::operator=(StoreSnapshot&&) noexcept = default;
StoreSnapshot::~StoreSnapshot() = default;

std::optional<StoreSnapshot> StoreSnapshot::take(const std::filesystem::path& database) {
    auto version = StoreVersion::of(database);
    if (!version || !(version->beingWritten || version->hasLoggedFrames()))
        return StoreSnapshot(database, std::move(version), nullptr);
    auto copy = PrivateCopy::make();
    if (!copy) return std::nullopt;
    // The database before the files beside it: a page a writer changes meanwhile had its old content
    // put in the journal first (a checkpoint, its new one in the log), which is copied after it.
    if (!copy->add(database, "")) return std::nullopt;
    if (version->journal && !copy->add(database, "-journal")) return std::nullopt;
    if (version->wal && !copy->add(database, "-wal")) return std::nullopt;
    // A write that went on meanwhile changed one of them, a commit the database's header.
    if (StoreVersion::of(database) != version || !recover(copy->database())) return std::nullopt;
    return StoreSnapshot(database, std::move(version), std::move(copy));
}

bool StoreSnapshot::readWhole() const {
    return copy_ != nullptr || StoreVersion::unchangedBetween(version_, StoreVersion::of(database_));
}

bool StoreSnapshot::readWhole(const std::filesystem::path& database,
                              const std::function<void(const std::filesystem::path&)>& read, int attempts) {
    auto pause = StoreVersion::kFirstPause;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) {
            std::this_thread::sleep_for(pause);
            pause *= 2;
        }
        const auto snapshot = take(database);
        if (!snapshot) continue;
        read(snapshot->path());
        if (snapshot->readWhole()) return true;
    }
    return false;
}

}  // namespace brimlock
