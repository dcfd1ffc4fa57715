#pragma once

#include "testing/TemporaryDirectory.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace quillo::testing {

// A file system of a few megabytes of its own for a test that needs a full disk: a tmpfs, or an ext4
// image (1 KiB blocks, no blocks reserved for root) mounted through a loop device. Unmounted when
// destroyed. Mounting needs root: isMounted() says whether it worked, error() why not.
class SmallFileSystem {
public:
    enum class Kind { tmpfs, ext4 };

    SmallFileSystem(Kind kind, std::uintmax_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool isMounted() const noexcept { return mounted_; }
    const std::string& error() const noexcept { return error_; }
    const std::filesystem::path& path() const noexcept { return mountPoint_; }

    // Fills the file system with one hidden file, then gives `leaveFree` bytes of it back (tmpfs
    // frees whole pages only: give a multiple of 4096 there).
    void fill(std::uintmax_t leaveFree);
    // Removes what fill() wrote.
    void release();
    // The bytes an ordinary file may still take.
    std::uintmax_t freeBytes() const;

private:
    TemporaryDirectory work_;
    std::filesystem::path mountPoint_;
    bool mounted_ = false;
    std::string error_;
};

}  // namespace quillo::testing
