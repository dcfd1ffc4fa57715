#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <cstddef>
#include <optional>
#include <vector>

namespace platform {

// The TCP sockets of this network namespace as the kernel lists them in /proc/net/tcp and
// /proc/net/tcp6, read once. Both ends of a loopback connection are in it: the other end of a
// connected socket is the entry whose local address is this socket's peer and whose peer is this
// socket, whoever owns it.
class SocketTable {
public:
    // An IPv4 address as its IPv4-mapped IPv6 form, so that both tables compare alike.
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
        std::uint64_t inode = 0;  // as /proc/PID/fd names the socket: "socket:[INODE]"
    };

    // Empty when neither file can be read.
    static SocketTable read();

    // The other end of the connected socket `fd`; nothing when it is not in the table (closed, or in
    // another namespace) or is only a closed connection's remains, which have no owner.
    std::optional<Entry> otherEnd(int fd) const;

    // The socket that listens for connections to `address` and `port` (given as in the table), on that
    // address or on every one; nothing when none does.
    std::optional<Entry> listening(const Endpoint& endpoint) const;

    const std::vector<Entry>& entries() const noexcept { return entries_; }

private:
    std::vector<Entry> entries_;
};

}  // namespace platform
