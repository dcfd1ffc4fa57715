#include "Platform/SocketTable/SocketTable.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace platform {

namespace {

// A closed connection's remains: listed with no owner (uid 0) and no inode.
constexpr int kTimeWait = 0x06;
constexpr int kListen = 0x0A;

// The kernel prints each 32-bit word of the address as the number its bytes make in memory: read
// back the same way, the bytes come out in network order again.
bool parseAddress(const std::string& text, SocketTable::Endpoint& endpoint) {
    const auto colon = text.find(':');
    if (colon == std::string::npos || (colon != 8 && colon != 32)) return false;
    std::array<std::uint8_t, 16> address{};
    const std::size_t words = colon / 8;
    std::size_t at = words == 1 ? 12 : 0;
    if (words == 1) address[10] = address[11] = 0xFF;
    for (std::size_t word = 0; word < words; ++word, at += 4) {
        const std::uint32_t value =
            static_cast<std::uint32_t>(std::strtoul(text.substr(word * 8, 8).c_str(), nullptr, 16));
        std::memcpy(address.data() + at, &value, sizeof value);
    }
    endpoint.address = address;
    endpoint.port = static_cast<std::uint16_t>(std::strtoul(text.substr(colon + 1).c_str(), nullptr, 16));
    return true;
}

void readFile(const char* path, std::vector<SocketTable::Entry>& entries) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);  // the heading
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
            continue;
        SocketTable::Entry entry;
        const auto colon = queues.find(':');
        if (!parseAddress(local, entry.local) || !parseAddress(remote, entry.remote) || colon == std::string::npos)
            continue;
        entry.state = static_cast<int>(std::strtol(state.c_str(), nullptr, 16));
        entry.unread = std::strtoull(queues.c_str() + colon + 1, nullptr, 16);
        entry.owner = static_cast<uid_t>(std::strtoul(uid.c_str(), nullptr, 10));
        entry.inode = std::strtoull(inode.c_str(), nullptr, 10);
        entries.push_back(entry);
    }
}

std::optional<SocketTable::Endpoint> endpointOf(const sockaddr_storage& address) {
    SocketTable::Endpoint endpoint;
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        endpoint.address[10] = endpoint.address[11] = 0xFF;
        std::memcpy(endpoint.address.data() + 12, &v4.sin_addr, 4);
        endpoint.port = ntohs(v4.sin_port);
        return endpoint;
    }
    if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        std::memcpy(endpoint.address.data(), &v6.sin6_addr, 16);
        endpoint.port = ntohs(v6.sin6_port);
        return endpoint;
    }
    return std::nullopt;
}

}  // namespace

SocketTable SocketTable::read() {
    SocketTable table;
    readFile("/proc/net/tcp", table.entries_);
    readFile("/proc/net/tcp6", table.entries_);
    return table;
}

std::optional<SocketTable::Entry> SocketTable::otherEnd(int fd) const {
    sockaddr_storage ours{};
    sockaddr_storage theirs{};
    socklen_t oursLength = sizeof ours;
    socklen_t theirsLength = sizeof theirs;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ours), &oursLength) != 0 ||
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&theirs), &theirsLength) != 0)
        return std::nullopt;
    const auto local = endpointOf(ours);
    const auto peer = endpointOf(theirs);
    if (!local || !peer) return std::nullopt;
    for (const Entry& entry : entries_)
        if (entry.local == *peer && entry.remote == *local && entry.state != kTimeWait) return entry;
    return std::nullopt;
}

std::optional<SocketTable::Entry> SocketTable::listening(const Endpoint& endpoint) const {
    const auto everyAddress = [](const Endpoint& candidate) {
        static const std::array<std::uint8_t, 16> anyIPv4{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0};
        return candidate.address == anyIPv4 || candidate.address == std::array<std::uint8_t, 16>{};
    };
    for (const Entry& entry : entries_)
        if (entry.state == kListen && entry.local.port == endpoint.port &&
            (entry.local.address == endpoint.address || everyAddress(entry.local)))
            return entry;
    return std::nullopt;
}

}  // namespace platform
