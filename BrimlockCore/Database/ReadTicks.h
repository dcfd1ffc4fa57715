#pragma once

#include <functional>

namespace brimlock {

// Tells whoever waits on the reads made on this thread that they move on: every read of an event
// database ticks (see tickingVFS()), and so does a copy of one between its chunks. A read that waits in the kernel ticks nothing, so a waiter tells a slow read
// from one that stopped. One per thread at a time; a thread without one ticks nowhere.
class ReadTicks {
public:
    // `tick` (none: nowhere) is called on this thread while the object lives, maybe thousands of
    // times a second: it must be cheap. The one made before on this thread comes back after.
    explicit ReadTicks(std::function<void()> tick);
    ~ReadTicks();
    ReadTicks(const ReadTicks&) = delete;
    ReadTicks& operator=(const ReadTicks&) = delete;

    // Ticks for the calling thread.
    static void tick();

private:
    std::function<void()> tick_;
    ReadTicks* outer_;
};

}  // namespace brimlock
