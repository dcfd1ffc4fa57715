#pragma once

#include <atomic>
#include <chrono>
#include <functional>

namespace quillo {

// How far a read of a library has come, for whoever waits on it: the read ticks at each step (a
// library listed, an event opened, a timeline read) and, through brimlock::ReadTicks (ticking()), as
// it reads, from any of its threads; the waiter only looks at when it last did.
class ReadProgress {
public:
    using Clock = std::chrono::steady_clock;

    ReadProgress() noexcept { tick(); }

    void tick() noexcept {
        const Clock::rep now = Clock::now().time_since_epoch().count();
        // The reads of many threads tick thousands of times a second: the shared word is written only
        // when it has grown old, so that they do not take its cache line from each other.
        if (now - last_.load(std::memory_order_relaxed) < kResolution.count()) return;
        last_.store(now, std::memory_order_relaxed);
    }
    // The last tick, or the read's start.
    Clock::time_point lastTick() const noexcept {
        return Clock::time_point(Clock::duration(last_.load(std::memory_order_relaxed)));
    }

    // For reads that may or may not be watched.
    static void tick(ReadProgress* progress) noexcept {
        if (progress != nullptr) progress->tick();
    }
    // What a brimlock::ReadTicks of a read's thread calls: `progress`'s tick, or nothing for none.
    static std::function<void()> ticking(ReadProgress* progress) {
        if (progress == nullptr) return {};
        return [progress] { progress->tick(); };
    }

private:
    static constexpr Clock::duration kResolution = std::chrono::milliseconds(1);

    std::atomic<Clock::rep> last_ = 0;
};

}  // namespace quillo
