#include "testing/SmallFileSystem.h"

#include "testing/ToolRun.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <system_error>

namespace quillo::testing {

namespace {

std::filesystem::path fillerOf(const std::filesystem::path& mountPoint) { return mountPoint / ".filler"; }

}  // namespace

SmallFileSystem::SmallFileSystem(Kind kind, std::uintmax_t bytes) : mountPoint_(work_.path() / "mount") {
    std::filesystem::create_directory(mountPoint_);
    std::string command;
    if (kind == Kind::tmpfs) {
        command = "mount -t tmpfs -o size=" + std::to_string(bytes) + " quillo-test " + shellQuoted(mountPoint_);
    } else {
        const std::filesystem::path image = work_.path() / "disk.ext4";
        command = "truncate -s " + std::to_string(bytes) + " " + shellQuoted(image) +
                  " && mkfs.ext4 -q -F -b 1024 -m 0 " + shellQuoted(image) + " && mount -o loop " + shellQuoted(image) +
                  " " + shellQuoted(mountPoint_);
    }
    if (::geteuid() != 0) {
        error_ = "mounting a file system needs root";
        return;
    }
    mounted_ = runCommand("{ " + command + "; } >/dev/null 2>&1").status == 0;
    if (!mounted_) error_ = "could not run: " + command;
}

SmallFileSystem::~SmallFileSystem() {
    if (mounted_) runCommand("umount " + shellQuoted(mountPoint_));
}

void SmallFileSystem::fill(std::uintmax_t leaveFree) {
    const std::filesystem::path filler = fillerOf(mountPoint_);
    const int descriptor = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (descriptor < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + filler.string());
    // Smaller and smaller pieces until not even one byte fits.
    const std::array<char, 65536> chunk{};
    for (std::size_t piece = chunk.size(); piece > 0; piece /= 2) {
        while (::write(descriptor, chunk.data(), piece) > 0) {
        }
    }
    const off_t size = ::lseek(descriptor, 0, SEEK_END);
    const auto back = static_cast<off_t>(leaveFree);
    const bool done = ::ftruncate(descriptor, size > back ? size - back : 0) == 0 && ::fsync(descriptor) == 0;
    ::close(descriptor);
    if (!done) throw std::system_error(errno, std::generic_category(), "cannot size " + filler.string());
}

void SmallFileSystem::release() {
    std::filesystem::remove(fillerOf(mountPoint_));
    ::sync();
}

std::uintmax_t SmallFileSystem::freeBytes() const {
    struct statvfs status {};
    if (::statvfs(mountPoint_.c_str(), &status) != 0) return 0;
    return static_cast<std::uintmax_t>(status.f_bavail) * status.f_frsize;
}

}  // namespace quillo::testing
