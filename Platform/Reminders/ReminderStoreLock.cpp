#include "Platform/Reminders/ReminderStoreLock.h"

#include "Platform/Reminders/ReminderStoreError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace platform {

ReminderStoreLock::ReminderStoreLock(const std::filesystem::path& root, const std::function<bool()>& keepWaiting) {
    const std::filesystem::path file = root / ".QuilloToDo.lock";
    descriptor_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // One that someone else made may be ours to read only: that locks as well.
    if (descriptor_ < 0 && errno == EACCES) descriptor_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor_ < 0) {
        throw ReminderStoreError("Could not lock the reminders folder " + root.string() + ": " + std::strerror(errno));
    }
    // Tried rather than waited on, so that the wait can end when the caller stops waiting.
    auto pause = std::chrono::milliseconds(1);
    while (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            ::close(descriptor_);
            throw ReminderStoreError("Could not lock the reminders folder " + root.string() + ": " +
                                     std::strerror(error));
        }
        if (!keepWaiting()) {
            ::close(descriptor_);
            throw ReminderStoreError("Another copy of QuilloToDo is exporting to the reminders folder " +
                                     root.string() + ". Try again once it has finished.");
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

ReminderStoreLock::~ReminderStoreLock() { ::close(descriptor_); }

}  // namespace platform
