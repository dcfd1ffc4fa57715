#include "Platform/SocketTable/SocketTable.h"

#include "Platform/Foundation/FileDescriptor.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::sockettable {

namespace {

// A closed connection's remains: listed with no owner and no file.
constexpr int kTimeWait = 6;
constexpr int kListen = 10;

constexpr std::array<std::uint8_t, 12> kMappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

bool isMapped(const Endpoint& endpoint) {
    return std::equal(kMappedPrefix.begin(), kMappedPrefix.end(), endpoint.address.begin());
}

bool isUnset(const Endpoint& endpoint) {
    return endpoint.port == 0 && endpoint.address == std::array<std::uint8_t, 16>{};
}

// The kernel's address words: IPv4 in the first one.
void put(const Endpoint& endpoint, bool ipv4, __be32 (&words)[4], __be16& port) {
    if (ipv4) {
        std::memcpy(&words[0], endpoint.address.data() + 12, 4);
    } else {
        std::memcpy(words, endpoint.address.data(), 16);
    }
    port = htons(endpoint.port);
}

Endpoint take(const __be32 (&words)[4], __be16 port, bool ipv4) {
    Endpoint endpoint;
    if (ipv4) {
        std::copy(kMappedPrefix.begin(), kMappedPrefix.end(), endpoint.address.begin());
        std::memcpy(endpoint.address.data() + 12, &words[0], 4);
    } else {
        std::memcpy(endpoint.address.data(), words, 16);
    }
    endpoint.port = ntohs(port);
    return endpoint;
}

// The socket whose own address is `local` and whose peer is `remote` (unset for a listener): one
// request, which the kernel answers from its hash tables, not by walking them.
std::optional<Entry> lookUp(const Endpoint& local, const Endpoint& remote) {
    const bool ipv4 = isMapped(local) && (isMapped(remote) || isUnset(remote));
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = ipv4 ? AF_INET : AF_INET6;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0U;
    put(local, ipv4, message.request.id.idiag_src, message.request.id.idiag_sport);
    put(remote, ipv4, message.request.id.idiag_dst, message.request.id.idiag_dport);
    message.request.id.idiag_cookie[0] = message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    const platform::FileDescriptor netlink(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (netlink.get() < 0 ||
        ::sendto(netlink.get(), &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel),
                 sizeof kernel) != static_cast<ssize_t>(sizeof message))
        return std::nullopt;
    // The kernel answers within the send: the reply waits already.
    alignas(nlmsghdr) char reply[8192];
    ssize_t got = 0;
    do {
        got = ::recv(netlink.get(), reply, sizeof reply, MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    if (got < static_cast<ssize_t>(sizeof(nlmsghdr))) return std::nullopt;
    const auto* header = reinterpret_cast<const nlmsghdr*>(reply);
    // Not found comes back as an error message.
    if (!NLMSG_OK(header, static_cast<unsigned>(got)) || header->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
        header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
        return std::nullopt;
    const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
    const bool answerIPv4 = found->idiag_family == AF_INET;
    Entry entry;
    entry.local = take(found->id.idiag_src, found->id.idiag_sport, answerIPv4);
    entry.remote = take(found->id.idiag_dst, found->id.idiag_dport, answerIPv4);
    entry.state = found->idiag_state;
    entry.unread = found->idiag_rqueue;
    entry.owner = found->idiag_uid;
    entry.inode = found->idiag_inode;
    return entry;
}

std::optional<Endpoint> endpointOf(const sockaddr_storage& address) {
    Endpoint endpoint;
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        std::copy(kMappedPrefix.begin(), kMappedPrefix.end(), endpoint.address.begin());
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

std::optional<Entry> otherEnd(int fd) {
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
    auto entry = lookUp(*peer, *local);
    if (!entry || entry->state == kTimeWait || entry->state == kListen) return std::nullopt;
    return entry;
}

std::optional<Entry> listening(const Endpoint& endpoint) {
    auto entry = lookUp(endpoint, Endpoint{});
    if (!entry || entry->state != kListen) return std::nullopt;
    return entry;
}

}  // namespace platform::sockettable
