#pragma once

#include "testing/TemporaryDirectory.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace quillo::testing {

// A folder mirrored read-only through testing/hanging-mount.py, a FUSE file system of its own
// process, as a share is: every read waits `delay` (a slow share), and every call waits while
// hang() holds (a share that stopped answering). Unmounted when destroyed, after the waiting calls
// are let go. Mounting needs /dev/fuse and Debian's fusepy: isMounted() says whether it worked,
// error() why not.
class HangingMount {
public:
    HangingMount(const std::filesystem::path& source, std::chrono::milliseconds delay = {});
    ~HangingMount();
    HangingMount(const HangingMount&) = delete;
    HangingMount& operator=(const HangingMount&) = delete;

    bool isMounted() const noexcept { return mounted_; }
    const std::string& error() const noexcept { return error_; }
    // Where the source shows.
    const std::filesystem::path& path() const noexcept { return mountPoint_; }

    // From now on every call on the mount waits, until answer().
    void hang();
    void answer();

private:
    TemporaryDirectory work_;
    std::filesystem::path mountPoint_;
    std::filesystem::path hangWhile_;
    pid_t pid_ = -1;
    bool mounted_ = false;
    std::string error_;
};

}  // namespace quillo::testing
