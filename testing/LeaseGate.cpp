#include "testing/LeaseGate.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace quillo::testing {

LeaseGate::LeaseGate(const std::filesystem::path& file) : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0 || ::fcntl(fd_, F_SETSIG, SIGURG) != 0 || ::fcntl(fd_, F_SETLEASE, F_WRLCK) != 0) {
        const std::string reason = std::strerror(errno);
        release();
        throw std::runtime_error("no lease on " + file.string() + ": " + reason);
    }
}

LeaseGate::~LeaseGate() { release(); }

bool LeaseGate::awaitOpenAttempt(std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    // While an open waits the lease reads as the type it is being broken down to.
    while (fd_ >= 0 && ::fcntl(fd_, F_GETLEASE) == F_WRLCK) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return fd_ >= 0;
}

void LeaseGate::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace quillo::testing
