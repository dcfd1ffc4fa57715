#include "BrimlockCore/Database/PrivateCopyFolder.h"

#include "testing/TemporaryDirectory.h"
#include "testing/TemporaryFolderAt.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace brimlock;
using namespace quillo::testing;
namespace fs = std::filesystem;

namespace {

// A process of its own that makes a private folder, says where, and waits to be ended.
class FolderMaker {
public:
    FolderMaker() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const auto folder = PrivateCopyFolder::make();
            const std::string path = folder ? folder->path().string() + "\n" : "\n";
            if (::write(fds[1], path.data(), path.size()) < 0) ::_exit(1);
            ::pause();
            ::_exit(0);
        }
        ::close(fds[1]);
        char buffer[4096];
        const ssize_t got = pid_ > 0 ? ::read(fds[0], buffer, sizeof buffer) : 0;
        ::close(fds[0]);
        if (got > 1) path_ = std::string(buffer, static_cast<std::size_t>(got - 1));
    }
    ~FolderMaker() { kill(SIGKILL); }
    FolderMaker(const FolderMaker&) = delete;
    FolderMaker& operator=(const FolderMaker&) = delete;

    const fs::path& path() const noexcept { return path_; }
    void kill(int signal) {
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    fs::path path_;
};

}  // namespace

// A launch clears what processes that were killed left in the temporary folder, and nothing of a
// process still running, this one's own among them.
TEST(PrivateCopyFolder, WhatAKilledProcessLeftGoesAndWhatARunningOneHoldsStays) {
    TemporaryDirectory dir;
    const TemporaryFolderAt temporary(dir.path());
    FolderMaker killed;
    FolderMaker running;
    ASSERT_FALSE(killed.path().empty());
    ASSERT_FALSE(running.path().empty());
    const auto own = PrivateCopyFolder::make();
    ASSERT_TRUE(own);
    fs::create_directory(dir.path() / "unrelated");
    killed.kill(SIGKILL);
    EXPECT_TRUE(fs::exists(killed.path()));

    PrivateCopyFolder::removeLeftBehind();
    EXPECT_FALSE(fs::exists(killed.path().parent_path()));
    EXPECT_TRUE(fs::exists(running.path()));
    EXPECT_TRUE(fs::exists(own->path()));
    EXPECT_TRUE(fs::exists(dir.path() / "unrelated"));

    running.kill(SIGKILL);
    PrivateCopyFolder::removeLeftBehind();
    EXPECT_FALSE(fs::exists(running.path().parent_path()));
    EXPECT_TRUE(fs::exists(own->path()));
}
