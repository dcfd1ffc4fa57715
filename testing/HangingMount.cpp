#include "testing/HangingMount.h"

#include "testing/ToolRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

extern char** environ;

namespace quillo::testing {

namespace {

constexpr int kMountWaitMs = 30'000;

// Reads `descriptor` until a line arrives or the wait runs out; the line without its newline.
std::string firstLine(int descriptor) {
    std::string line;
    char c = 0;
    while (line.size() < 200) {
        pollfd ready{descriptor, POLLIN, 0};
        if (::poll(&ready, 1, kMountWaitMs) <= 0 || ::read(descriptor, &c, 1) != 1 || c == '\n') break;
        line += c;
    }
    return line;
}

}  // namespace

bool HangingMount::isPossible() { return ::access("/dev/fuse", R_OK | W_OK) == 0; }

HangingMount::HangingMount(const std::filesystem::path& source, std::chrono::milliseconds delay,
                           std::chrono::milliseconds metadataDelay)
    : mountPoint_(work_.path() / "mount"), hangFile_(work_.path() / "hang") {
    std::filesystem::create_directory(mountPoint_);
    if (!isPossible()) {
        error_ = "/dev/fuse cannot be opened";
        return;
    }
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        error_ = "no pipe";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    const std::string script = QUILLO_HANGING_MOUNT;
    const std::string sourcePath = source.string();
    const std::string mountPath = mountPoint_.string();
    const std::string hangPath = hangFile_.string();
    std::string python = "/usr/bin/python3";
    std::string hangWhile = "--hang-while";
    std::string delayOption = "--delay";
    const auto secondsOf = [](std::chrono::milliseconds time) {
        return std::to_string(static_cast<double>(time.count()) / 1000.0);
    };
    std::string seconds = secondsOf(delay);
    std::string metadataOption = "--metadata-delay";
    std::string metadataSeconds = secondsOf(metadataDelay);
    char* arguments[] = {python.data(),
                         const_cast<char*>(script.c_str()),
                         const_cast<char*>(sourcePath.c_str()),
                         const_cast<char*>(mountPath.c_str()),
                         hangWhile.data(),
                         const_cast<char*>(hangPath.c_str()),
                         delayOption.data(),
                         seconds.data(),
                         metadataOption.data(),
                         metadataSeconds.data(),
                         nullptr};
    const int spawned = ::posix_spawn(&process_, python.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned != 0) {
        process_ = -1;
        error_ = "/usr/bin/python3 could not be started";
    } else {
        mounted_ = firstLine(output[0]) == "mounted";
        if (!mounted_) error_ = "testing/hanging-mount.py did not mount (is python3-fusepy installed?)";
    }
    ::close(output[0]);
}

HangingMount::~HangingMount() {
    answer();
    if (process_ > 0) {
        ::kill(process_, SIGTERM);
        // It unmounts as it ends; one that does not is killed, its mount cleared below.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (::waitpid(process_, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(process_, SIGKILL);
                ::waitpid(process_, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    runCommand("fusermount -u -z " + shellQuoted(mountPoint_) + " >/dev/null 2>&1");
}

void HangingMount::hang() { std::ofstream(hangFile_).put('\n'); }

void HangingMount::answer() {
    std::error_code ignored;
    std::filesystem::remove(hangFile_, ignored);
}

}  // namespace quillo::testing
