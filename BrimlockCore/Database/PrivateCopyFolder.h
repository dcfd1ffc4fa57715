#pragma once

#include <filesystem>
#include <memory>

namespace brimlock {

// A folder of this user's alone (0700) for private copies of event databases, removed with its files
// when it goes. Each lies in the process's own folder "quillotodo-store-XXXXXX" under the temporary
// folder, which the process holds a lock on (flock) while any is in use, and removes after the last:
// so a later launch tells the folders of a process that ended without removing them (killed, or ended
// at once beside a share that hangs) from those of a copy still running, whose locks the kernel keeps
// until it ends.
class PrivateCopyFolder {
public:
    // None when no folder can be made (errno tells why).
    static std::unique_ptr<PrivateCopyFolder> make();
    ~PrivateCopyFolder();
    PrivateCopyFolder(const PrivateCopyFolder&) = delete;
    PrivateCopyFolder& operator=(const PrivateCopyFolder&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }

    // Removes this process's folders with every copy in them, those being written too, and makes no
    // more: for a process about to end without waiting for its reads.
    static void removeAll() noexcept;
    // Removes the folders of this user's processes that ended without removing theirs; never those of
    // a process still running. Looks at the temporary folder only: for a launch, off its main thread.
    static void removeLeftBehind() noexcept;

    static constexpr const char* kFolderPrefix = "quillotodo-store-";

private:
    PrivateCopyFolder(std::filesystem::path path, std::filesystem::path temporary)
        : path_(std::move(path)), temporary_(std::move(temporary)) {}

    std::filesystem::path path_;
    std::filesystem::path temporary_;  // the process folder's, by which it is kept
};

}  // namespace brimlock
