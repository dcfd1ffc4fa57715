#pragma once

#include "QuilloToDoKit/QuilloToDoScan/ReadProgress.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace quillo {

// Reads libraries each on a thread of its own and stops waiting for a read that makes no progress:
// a library on a disk or share that stopped answering blocks its reading thread in the kernel (in
// open(), read(), stat()), where nothing can interrupt it. A read given up on is left to end or to
// block; its thread is never joined and owns everything it uses. Until it has ended, its library
// does not answer: it is not read again meanwhile, so that a stuck library holds one thread, not
// one more at every refresh. Any thread may call; calls may overlap.
class LibraryReadWatch {
public:
    // Longer than one call on a slow share that still answers takes: a read ticks at every page of an
    // event database it reads (brimlock::ReadTicks), not only between its steps.
    static constexpr std::chrono::milliseconds kDefaultStallLimit{15'000};

    explicit LibraryReadWatch(std::chrono::milliseconds stallLimit = kDefaultStallLimit);
    ~LibraryReadWatch();  // abandons
    LibraryReadWatch(const LibraryReadWatch&) = delete;
    LibraryReadWatch& operator=(const LibraryReadWatch&) = delete;

    // Runs `work` for `library` on a thread of its own and waits until it ends. False when the
    // library did not answer: `work` went the stall limit without a tick, an earlier read of the
    // library given up on is still under way, or the watch was abandoned. Rethrows what `work` threw.
    bool read(const std::filesystem::path& library, std::function<void(ReadProgress&)> work);

    // The same in two steps, for reads of several libraries side by side: start() runs `work` on a
    // thread of its own (nothing when the library does not answer at once, as above); wait() waits
    // for it as read() does, or, given `quietLimit`, only until it has gone that long without a tick:
    // it goes on then, and may be waited for again.
    class Read;
    std::shared_ptr<Read> start(const std::filesystem::path& library, std::function<void(ReadProgress&)> work);
    enum class Outcome { answered, notAnswered, quiet };
    Outcome wait(const std::shared_ptr<Read>& read, std::optional<std::chrono::milliseconds> quietLimit = std::nullopt);

    // Every wait ends now and every later read answers false at once: for the owner's end.
    void abandon();

    // Reads given up on, by any watch of the process, that have not ended yet.
    static int readsLeftRunning() noexcept;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace quillo
