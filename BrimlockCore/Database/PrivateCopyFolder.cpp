#include "BrimlockCore/Database/PrivateCopyFolder.h"

#include "Platform/Foundation/FileDescriptor.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace brimlock {

namespace {

using platform::FileDescriptor;

// The process's own folder under one temporary folder, locked while it is open, and how many copy
// folders in it are in use: it goes with the last, so that an idle process leaves nothing there and
// holds nothing open on that file system.
struct ProcessFolder {
    std::filesystem::path path;
    std::unique_ptr<FileDescriptor> lock;
    int users = 0;
};

// The process's folders by temporary folder (TMPDIR may change, in tests), and whether the process
// has ended them. Never destroyed: threads left on a share that hangs may still make copies while the
// process ends.
struct ProcessFolders {
    std::mutex mutex;
    std::map<std::filesystem::path, ProcessFolder> folders;
    bool removed = false;

    ~ProcessFolders() { removeAll(); }

    void removeAll() noexcept {
        const std::lock_guard lock(mutex);
        removed = true;
        for (auto& [temporary, folder] : folders) {
            std::error_code ignored;
            std::filesystem::remove_all(folder.path, ignored);
        }
        folders.clear();
    }
};

ProcessFolders& processFolders() {
    static ProcessFolders folders;  // removed at a normal exit; an abrupt one calls removeAll()
    return folders;
}

// A directory opened to be locked, never through a link.
int openFolder(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A new folder of the process under `temporary`, locked. The lock is taken after mkdtemp: a launch
// clearing what ended processes left may take it first and remove the folder meanwhile, which the
// folder's link count then tells.
std::optional<ProcessFolder> makeProcessFolder(const std::filesystem::path& temporary) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string pattern = (temporary / (std::string(PrivateCopyFolder::kFolderPrefix) + "XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;  // mode 0700
        auto lock = std::make_unique<FileDescriptor>(openFolder(pattern));
        if (lock->get() < 0) return std::nullopt;
        while (::flock(lock->get(), LOCK_EX) != 0) {
            // A file system without locks: the folder cannot be told from a left one, and is still used.
            if (errno != EINTR) break;
        }
        struct stat status {};
        if (::fstat(lock->get(), &status) == 0 && status.st_nlink > 0) return ProcessFolder{pattern, std::move(lock)};
    }
    errno = EAGAIN;
    return std::nullopt;
}

}  // namespace

std::unique_ptr<PrivateCopyFolder> PrivateCopyFolder::make() {
    std::error_code error;
    const auto temporary = std::filesystem::temp_directory_path(error);
    if (error) {
        errno = error.value();
        return nullptr;
    }
    auto& process = processFolders();
    const std::lock_guard lock(process.mutex);
    if (process.removed) {
        errno = ECANCELED;
        return nullptr;
    }
    auto found = process.folders.find(temporary);
    if (found == process.folders.end()) {
        auto folder = makeProcessFolder(temporary);
        if (!folder) return nullptr;
        found = process.folders.emplace(temporary, std::move(*folder)).first;
    }
    std::string pattern = (found->second.path / "XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        const int why = errno;
        if (found->second.users == 0) {
            std::error_code ignored;
            std::filesystem::remove_all(found->second.path, ignored);
            process.folders.erase(found);
        }
        errno = why;
        return nullptr;
    }
    ++found->second.users;
    return std::unique_ptr<PrivateCopyFolder>(new PrivateCopyFolder(pattern, temporary));
}

PrivateCopyFolder::~PrivateCopyFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    auto& process = processFolders();
    const std::lock_guard lock(process.mutex);
    const auto found = process.folders.find(temporary_);
    if (found == process.folders.end() || --found->second.users > 0) return;
    std::filesystem::remove_all(found->second.path, ignored);
    process.folders.erase(found);
}

void PrivateCopyFolder::removeAll() noexcept { processFolders().removeAll(); }

void PrivateCopyFolder::removeLeftBehind() noexcept {
    std::error_code error;
    const auto temporary = std::filesystem::temp_directory_path(error);
    if (error) return;
    std::filesystem::directory_iterator entries(temporary, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const auto& path = entries->path();
        if (!path.filename().string().starts_with(kFolderPrefix)) continue;
        const FileDescriptor folder(openFolder(path));
        struct stat status {};
        if (folder.get() < 0 || ::fstat(folder.get(), &status) != 0 || status.st_uid != ::geteuid()) continue;
        // Held by a process that runs (this one's own among them), or a file system that cannot tell.
        if (::flock(folder.get(), LOCK_EX | LOCK_NB) != 0) continue;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

}  // namespace brimlock
