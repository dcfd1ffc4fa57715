#include "Platform/SocketTable/LockHolder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace platform {

namespace {

// Whether process `pid` has open what `target` names.
bool hasOpen(pid_t pid, const std::string& target) {
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(fd.path(), unreadable).string() == target) return true;
    }
    return false;
}

}  // namespace

std::optional<pid_t> lockHolder(const std::string& path) {
    struct stat file {};
    std::error_code error;
    const auto canonical = std::filesystem::canonical(path, error);
    if (error || ::stat(canonical.c_str(), &file) != 0) return std::nullopt;
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->" after the number.
    // The device is the one under an overlay, which stat() does not tell: the inode, and the file
    // open in the holder, tell.
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, device;
        if (!(fields >> number >> kind) || kind != "FLOCK") continue;
        if (!(fields >> mode >> access >> pid >> device)) continue;
        const auto inode = device.substr(device.rfind(':') + 1);
        if (std::strtoull(inode.c_str(), nullptr, 10) != file.st_ino) continue;
        const auto holder = static_cast<pid_t>(std::strtol(pid.c_str(), nullptr, 10));
        if (hasOpen(holder, canonical.string())) return holder;
    }
    return std::nullopt;
}

bool holdsSocket(pid_t pid, std::uint64_t inode) { return hasOpen(pid, "socket:[" + std::to_string(inode) + "]"); }

}  // namespace platform
