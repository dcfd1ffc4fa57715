#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The process that holds an flock() on the file at `path`, as /proc/locks lists it; nothing when none
// does, or the file is not there.
std::optional<pid_t> lockHolder(const std::string& path);

// Whether process `pid` has the socket `inode` (SocketTable::Entry::inode) open; false when its
// descriptors cannot be read (another user's process).
bool holdsSocket(pid_t pid, std::uint64_t inode);

}  // namespace platform
