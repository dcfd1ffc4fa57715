#pragma once

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace quillo::testing {

// Holds threads until the test lets them through: a stand-in for work that is held up (a search that
// does not answer) without sleeping. Open when made.
class Gate {
public:
    // Every pass() from now on waits until open().
    void close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    // Waits while the gate is closed; counts the threads inside meanwhile.
    void pass() {
        std::unique_lock lock(mutex_);
        ++passes_;
        mostWaiting_ = std::max(mostWaiting_, ++waiting_);
        changed_.wait(lock, [this] { return open_; });
        --waiting_;
    }
    // How many pass() calls began, and the most that waited at once.
    int passes() const {
        std::lock_guard lock(mutex_);
        return passes_;
    }
    int mostWaiting() const {
        std::lock_guard lock(mutex_);
        return mostWaiting_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    int passes_ = 0;
    int waiting_ = 0;
    int mostWaiting_ = 0;
};

}  // namespace quillo::testing
