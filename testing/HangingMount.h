#pragma once

#include "testing/TemporaryDirectory.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace quillo::testing {

// A share that stops answering, or answers slowly: testing/hanging-mount.py mirroring `source`
// read-only at a mount point of its own. Every read waits `delay`, every look at a name (attributes,
// a folder's entries) `metadataDelay`. While hang() is in force, every call on the mount waits, and a call the mount has
// taken cannot be interrupted, not even by SIGKILL. The destructor lets the waiting calls go on, ends
// the mount and unmounts it, so that a test leaves nothing stuck behind. Needs /dev/fuse and
// Debian's python3-fusepy (scripts/bootstrap installs both): isMounted() says whether it worked,
// error() why not.
class HangingMount {
public:
    // Whether this machine can mount one at all (/dev/fuse opens); a test skips where it cannot.
    static bool isPossible();

    explicit HangingMount(const std::filesystem::path& source, std::chrono::milliseconds delay = {},
                          std::chrono::milliseconds metadataDelay = {});
    ~HangingMount();
    HangingMount(const HangingMount&) = delete;
    HangingMount& operator=(const HangingMount&) = delete;

    bool isMounted() const noexcept { return mounted_; }
    const std::string& error() const noexcept { return error_; }
    // Where `source` is seen through the mount.
    const std::filesystem::path& path() const noexcept { return mountPoint_; }

    // Every call on the mount from now on waits.
    void hang();
    // The waiting calls go on, and new ones are answered.
    void answer();

private:
    TemporaryDirectory work_;
    std::filesystem::path mountPoint_;
    std::filesystem::path hangFile_;
    pid_t process_ = -1;
    bool mounted_ = false;
    std::string error_;
};

}  // namespace quillo::testing
