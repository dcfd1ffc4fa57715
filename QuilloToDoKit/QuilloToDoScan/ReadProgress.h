#pragma once

#include <atomic>
#include <chrono>

namespace quillo {

// How far a read of a library has come, for whoever waits on it: the read ticks at each step (a
// library listed, an event opened, a timeline read), from any of its threads; the waiter only looks
// at when it last did.
class ReadProgress {
public:
    using Clock = std::chrono::steady_clock;

    ReadProgress() noexcept { tick(); }

    void tick() noexcept { last_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed); }
    // The last tick, or the read's start.
    Clock::time_point lastTick() const noexcept {
        return Clock::time_point(Clock::duration(last_.load(std::memory_order_relaxed)));
    }

    // For reads that may or may not be watched.
    static void tick(ReadProgress* progress) noexcept {
        if (progress != nullptr) progress->tick();
    }

private:
    std::atomic<Clock::rep> last_ = 0;
};

}  // namespace quillo
