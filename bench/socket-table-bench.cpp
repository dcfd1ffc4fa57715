// What the owner check costs on the main thread: one lookup of a connection's other end and of a
// listener through the kernel's socket-diagnostics interface, with an empty socket table and with one
// of tens of thousands of loopback connections (held by child processes); beside it, reading
// /proc/net/tcp and tcp6 whole, as the check did before.
//   quillo-socket-table-bench [--benchmark_...] CONNECTIONS
#include "bench/BenchmarkProgram.h"

#include "Platform/SocketTable/SocketTable.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A process may hold 20,000 descriptors here: each child holds both ends of this many connections.
constexpr int kConnectionsPerChild = 8'000;

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

int listener(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 128) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    port = ntohs(address.sin_port);
    return fd;
}

// Child processes holding `connections` open loopback connections until the returned descriptor closes.
int holdConnections(int connections) {
    int release[2];
    if (::pipe(release) != 0) throw std::runtime_error("no pipe");
    for (int left = connections; left > 0; left -= kConnectionsPerChild) {
        int ready[2];
        if (::pipe(ready) != 0) throw std::runtime_error("no pipe");
        const pid_t child = ::fork();
        if (child < 0) throw std::runtime_error("cannot fork");
        if (child == 0) {
            ::close(release[1]);
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &limit);
            std::uint16_t port = 0;
            const int server = listener(port);
            const sockaddr_in address = loopback(port);
            for (int i = 0; i < std::min(left, kConnectionsPerChild); ++i) {
                const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (client < 0 || ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                    ::accept(server, nullptr, nullptr) < 0)
                    _exit(1);
            }
            char done = 1;
            if (::write(ready[1], &done, 1) != 1) _exit(1);
            while (::read(release[0], &done, 1) > 0) {
            }
            _exit(0);
        }
        ::close(ready[1]);
        char done = 0;
        if (::read(ready[0], &done, 1) != 1) throw std::runtime_error("a child could not open its connections");
        ::close(ready[0]);
    }
    ::close(release[0]);
    return release[1];
}

std::size_t tableEntries() {
    std::size_t lines = 0;
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream file(path);
        std::string line;
        while (std::getline(file, line)) ++lines;
        --lines;  // the heading
    }
    return lines;
}

// Each benchmark first makes sure the table holds what `prepare` adds.
void registerAll(const std::string& suffix, const std::function<void()>& prepare) {
    const quillo::bench::Repeated how{.repetitions = 10, .unit = benchmark::kMicrosecond, .iterations = 0};
    quillo::bench::repeated(
        benchmark::RegisterBenchmark(("socket_other_end_" + suffix).c_str(),
                                     [prepare](benchmark::State& state) {
                                         prepare();
                                         std::uint16_t port = 0;
                                         const int server = listener(port);
                                         const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                                         const sockaddr_in address = loopback(port);
                                         ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address);
                                         const int accepted = ::accept(server, nullptr, nullptr);
                                         for (auto _ : state) {
                                             const auto end = platform::sockettable::otherEnd(accepted);
                                             if (!end) state.SkipWithError("the other end was not found");
                                             benchmark::DoNotOptimize(end);
                                         }
                                         state.counters["table_entries"] = static_cast<double>(tableEntries());
                                         ::close(accepted);
                                         ::close(client);
                                         ::close(server);
                                     }),
        how);
    quillo::bench::repeated(
        benchmark::RegisterBenchmark(("socket_listening_" + suffix).c_str(),
                                     [prepare](benchmark::State& state) {
                                         prepare();
                                         std::uint16_t port = 0;
                                         const int server = listener(port);
                                         platform::sockettable::Endpoint endpoint;
                                         endpoint.address = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 1};
                                         endpoint.port = port;
                                         for (auto _ : state) {
                                             const auto found = platform::sockettable::listening(endpoint);
                                             if (!found) state.SkipWithError("the listener was not found");
                                             benchmark::DoNotOptimize(found);
                                         }
                                         ::close(server);
                                     }),
        how);
    quillo::bench::repeated(
        benchmark::RegisterBenchmark(("proc_net_tcp_read_whole_" + suffix).c_str(),
                                     [prepare](benchmark::State& state) {
                                         prepare();
                                         for (auto _ : state) {
                                             for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
                                                 std::ifstream file(path);
                                                 const std::string text((std::istreambuf_iterator<char>(file)), {});
                                                 benchmark::DoNotOptimize(text.data());
                                             }
                                         }
                                     }),
        {.repetitions = 5, .unit = benchmark::kMillisecond, .iterations = 3});
}

void run(char** arguments) {
    const int connections = std::stoi(arguments[1]);
    registerAll("empty_table", [] {});
    int release = -1;
    registerAll(std::to_string(connections) + "_connections", [&] {
        if (release >= 0) return;
        release = holdConnections(connections);
        std::cerr << tableEntries() << " entries in the socket table\n";
    });
    benchmark::RunSpecifiedBenchmarks();
    if (release >= 0) ::close(release);
    while (::wait(nullptr) > 0) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    return quillo::bench::benchmarkMain(argc, argv, "quillo-socket-table-bench", "CONNECTIONS", run);
}
