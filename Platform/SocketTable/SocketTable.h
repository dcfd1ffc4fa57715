#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <cstddef>
#include <optional>

namespace platform::sockettable {

// One TCP socket of this network namespace as the kernel's socket-diagnostics interface
// (NETLINK_SOCK_DIAG) tells it, asked by address pair: a lookup costs the same whatever the number of
// sockets. Both ends of a loopback connection are there: the other end of a connected socket is the
// one whose own address is this socket's peer and whose peer is this socket, whoever owns it.

// An IPv4 address as its IPv4-mapped IPv6 form, so that both families compare alike.
struct Endpoint {
    std::array<std::uint8_t, 16> address{};
    std::uint16_t port = 0;
    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

struct Entry {
    Endpoint local;
    Endpoint remote;
    int state = 0;
    std::size_t unread = 0;  // received, not yet read by its owner
    uid_t owner = 0;
    std::uint64_t inode = 0;  // as /proc/PID/fd names the socket: "socket:[INODE]"; 0 while it has no file

    // The owner is known only once the socket has a file: a server's end not yet accepted has none,
    // and older kernels then say uid 0.
    bool ownedBy(uid_t user) const noexcept { return inode != 0 && owner == user; }
};

// The other end of the connected socket `fd`; nothing when the kernel has none (closed, or in another
// namespace) or only a closed connection's remains, which have no owner.
std::optional<Entry> otherEnd(int fd);

// The socket that listens for connections to `endpoint`, on that address or on every one; nothing
// when none does.
std::optional<Entry> listening(const Endpoint& endpoint);

}  // namespace platform::sockettable
