#include "testing/HangingMount.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

extern char** environ;

namespace quillo::testing {

namespace {

// The first line `fd` gives within `limit`, without its newline; what came when it ends early.
std::string lineWithin(int fd, std::chrono::milliseconds limit) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return line;
        char c = 0;
        if (::read(fd, &c, 1) != 1 || c == '\n') return line;
        line += c;
    }
}

}  // namespace

HangingMount::HangingMount(const std::filesystem::path& source, std::chrono::milliseconds delay)
    : mountPoint_(work_.path() / "mount"), hangWhile_(work_.path() / "hang") {
    std::filesystem::create_directory(mountPoint_);
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        error_ = "no pipe";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::string program = "/usr/bin/python3";
    std::string script = QUILLO_HANGING_MOUNT_SCRIPT;
    std::string from = source.string();
    std::string to = mountPoint_.string();
    std::string hangOption = "--hang-while";
    std::string hangPath = hangWhile_.string();
    std::string delayOption = "--delay";
    std::string seconds = std::to_string(static_cast<double>(delay.count()) / 1000.0);
    char* arguments[] = {program.data(),  script.data(),      from.data(),    to.data(), hangOption.data(),
                         hangPath.data(), delayOption.data(), seconds.data(), nullptr};
    const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned != 0) pid_ = -1;
    const std::string announced = pid_ > 0 ? lineWithin(output[0], std::chrono::seconds(20)) : std::string();
    ::close(output[0]);
    mounted_ = announced == "mounted";
    if (!mounted_) error_ = "hanging-mount.py did not mount " + to + " (is /dev/fuse there, and python3-fusepy?)";
}

HangingMount::~HangingMount() {
    answer();
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    // After a mount process that ended without unmounting.
    const std::string unmount = "fusermount -u -z '" + mountPoint_.string() + "' 2>/dev/null";
    (void)std::system(unmount.c_str());
}

void HangingMount::hang() { std::ofstream(hangWhile_).put('\n'); }

void HangingMount::answer() {
    std::error_code ignored;
    std::filesystem::remove(hangWhile_, ignored);
}

}  // namespace quillo::testing
