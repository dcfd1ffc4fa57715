// The kernel's answers for real loopback sockets of both families, of this user and of another.
#include "Platform/SocketTable/SocketTable.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace platform::sockettable {
namespace {

struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family() const { return storage.ss_family; }
};

Address loopback(int family, std::uint16_t port = 0) {
    Address address;
    if (family == AF_INET) {
        auto& v4 = reinterpret_cast<sockaddr_in&>(address.storage);
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        v4.sin_port = htons(port);
        address.length = sizeof v4;
    } else {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(address.storage);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_loopback;
        v6.sin6_port = htons(port);
        address.length = sizeof v6;
    }
    return address;
}

Endpoint endpoint(int family, std::uint16_t port) {
    Endpoint result;
    if (family == AF_INET) {
        result.address = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 1};
    } else {
        result.address[15] = 1;
    }
    result.port = port;
    return result;
}

std::uint16_t portOf(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    return ntohs(address.ss_family == AF_INET ? reinterpret_cast<sockaddr_in&>(address).sin_port
                                              : reinterpret_cast<sockaddr_in6&>(address).sin6_port);
}

std::uint64_t inodeOf(int fd) {
    struct stat file {};
    EXPECT_EQ(::fstat(fd, &file), 0);
    return file.st_ino;
}

int listenOn(const Address& address) {
    const int fd = ::socket(address.family(), SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length), 0);
    EXPECT_EQ(::listen(fd, 8), 0);
    return fd;
}

int connectTo(const Address& address) {
    const int fd = ::socket(address.family(), SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length), 0);
    return fd;
}

class SocketTableTest : public ::testing::TestWithParam<int> {};

// Before the server accepts, its end has no file and so no owner to tell; once accepted, both ends
// tell their owner, their file and what lies unread.
TEST_P(SocketTableTest, BothEndsOfALoopbackConnection) {
    const int family = GetParam();
    const int listener = listenOn(loopback(family));
    const std::uint16_t port = portOf(listener);
    const auto listenerEntry = listening(endpoint(family, port));
    ASSERT_TRUE(listenerEntry);
    EXPECT_TRUE(listenerEntry->ownedBy(::geteuid()));
    EXPECT_EQ(listenerEntry->inode, inodeOf(listener));

    const int client = connectTo(loopback(family, port));
    const auto notAccepted = otherEnd(client);
    ASSERT_TRUE(notAccepted);
    EXPECT_EQ(notAccepted->inode, 0U);
    EXPECT_FALSE(notAccepted->ownedBy(::geteuid()));

    const int server = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(server, 0);
    const auto accepted = otherEnd(client);
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(accepted->ownedBy(::geteuid()));
    EXPECT_EQ(accepted->inode, inodeOf(server));
    EXPECT_EQ(accepted->local, endpoint(family, port));
    EXPECT_EQ(accepted->remote, endpoint(family, portOf(client)));

    ASSERT_EQ(::write(server, "12345", 5), 5);
    const auto clientEntry = otherEnd(server);
    ASSERT_TRUE(clientEntry);
    EXPECT_EQ(clientEntry->inode, inodeOf(client));
    EXPECT_EQ(clientEntry->unread, 5U);

    ::close(listener);
    EXPECT_FALSE(listening(endpoint(family, port)));
    ::close(server);
    ::close(client);
}

// A listener on every address answers for the loopback address.
TEST_P(SocketTableTest, AListenerOnEveryAddress) {
    const int family = GetParam();
    Address any = loopback(family);
    if (family == AF_INET) {
        reinterpret_cast<sockaddr_in&>(any.storage).sin_addr.s_addr = htonl(INADDR_ANY);
    } else {
        reinterpret_cast<sockaddr_in6&>(any.storage).sin6_addr = in6addr_any;
    }
    const int listener = listenOn(any);
    const auto entry = listening(endpoint(family, portOf(listener)));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->inode, inodeOf(listener));
    ::close(listener);
}

INSTANTIATE_TEST_SUITE_P(Families, SocketTableTest, ::testing::Values(AF_INET, AF_INET6),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(param.param == AF_INET ? "IPv4" : "IPv6");
                         });

// Another user's listener and peer (a child that drops to uid 65534) are told as theirs.
TEST(SocketTableOwnerTest, AnotherUsersEnds) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root runs a peer as another user";
    constexpr uid_t kNobody = 65534;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) _exit(1);
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const Address address = loopback(AF_INET);
        if (::bind(listener, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0 ||
            ::listen(listener, 8) != 0)
            _exit(1);
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &length);
        const std::uint16_t port = ntohs(bound.sin_port);
        if (::write(ready[1], &port, sizeof port) != sizeof port) _exit(1);
        const int peer = ::accept(listener, nullptr, nullptr);
        char byte = 0;
        while (::read(peer, &byte, 1) > 0) {
        }
        _exit(0);
    }
    ::close(ready[1]);
    std::uint16_t port = 0;
    ASSERT_EQ(::read(ready[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
    ::close(ready[0]);
    const auto theirListener = listening(endpoint(AF_INET, port));
    ASSERT_TRUE(theirListener);
    EXPECT_TRUE(theirListener->ownedBy(kNobody));

    const int client = connectTo(loopback(AF_INET, port));
    // Accepted by the child once it runs again: until then its end has no owner.
    std::optional<Entry> theirEnd;
    for (int tries = 0; tries < 5000 && !(theirEnd && theirEnd->inode != 0); ++tries) {
        theirEnd = otherEnd(client);
        ::usleep(1000);
    }
    ASSERT_TRUE(theirEnd);
    EXPECT_TRUE(theirEnd->ownedBy(kNobody));
    EXPECT_FALSE(theirEnd->ownedBy(::geteuid()));
    ::close(client);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace platform::sockettable
