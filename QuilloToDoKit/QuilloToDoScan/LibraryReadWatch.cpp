#include "QuilloToDoKit/QuilloToDoScan/LibraryReadWatch.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace quillo {

namespace {

std::atomic<int> readsLeftRunning_ = 0;

}  // namespace

// One read, shared by its thread and its waiter. Guarded by the watch's mutex but for `progress`.
class LibraryReadWatch::Read {
public:
    explicit Read(std::filesystem::path of) : library(std::move(of)) {}

    const std::filesystem::path library;
    ReadProgress progress;
    bool ended = false;
    bool givenUp = false;
    std::exception_ptr failure;
};

using Unit = LibraryReadWatch::Read;

struct LibraryReadWatch::State {
    explicit State(std::chrono::milliseconds limit) : stallLimit(limit) {}

    const std::chrono::milliseconds stallLimit;
    std::mutex mutex;
    std::condition_variable changed;
    bool abandoned = false;
    // Libraries by the number of their reads given up on and still under way.
    std::map<std::filesystem::path, int> stuck;
    std::set<std::shared_ptr<Unit>> waitedFor;

    void giveUp(Unit& unit) {
        unit.givenUp = true;
        ++stuck[unit.library];
        ++readsLeftRunning_;
    }
};

LibraryReadWatch::LibraryReadWatch(std::chrono::milliseconds stallLimit)
    : state_(std::make_shared<State>(stallLimit)) {}

LibraryReadWatch::~LibraryReadWatch() { abandon(); }

bool LibraryReadWatch::read(const std::filesystem::path& library, std::function<void(ReadProgress&)> work) {
    const auto started = start(library, std::move(work));
    return started && wait(started) == Outcome::answered;
}

std::shared_ptr<LibraryReadWatch::Read> LibraryReadWatch::start(const std::filesystem::path& library,
                                                                std::function<void(ReadProgress&)> work) {
    const std::shared_ptr<State> state = state_;
    auto unit = std::make_shared<Unit>(library);
    const std::lock_guard lock(state->mutex);
    if (state->abandoned || state->stuck.contains(library)) return nullptr;

    std::thread([state, unit, work = std::move(work)] {
        std::exception_ptr failure;
        try {
            work(unit->progress);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard ended(state->mutex);
        unit->failure = std::move(failure);
        unit->ended = true;
        if (unit->givenUp) {
            if (--state->stuck[unit->library] == 0) state->stuck.erase(unit->library);
            --readsLeftRunning_;
        }
        state->changed.notify_all();
    }).detach();
    // Counted from its start: a read nobody waits for yet is given up on at abandon() too.
    state->waitedFor.insert(unit);
    return unit;
}

LibraryReadWatch::Outcome LibraryReadWatch::wait(const std::shared_ptr<Read>& unit,
                                                 std::optional<std::chrono::milliseconds> quietLimit) {
    const std::shared_ptr<State> state = state_;
    std::unique_lock lock(state->mutex);
    const auto limit = quietLimit ? std::min(*quietLimit, state->stallLimit) : state->stallLimit;
    while (!unit->ended && !unit->givenUp && !state->abandoned) {
        const auto deadline = unit->progress.lastTick() + limit;
        if (ReadProgress::Clock::now() >= deadline) break;
        state->changed.wait_until(lock, deadline);
    }
    if (!unit->ended && !unit->givenUp && !state->abandoned && limit < state->stallLimit) return Outcome::quiet;
    state->waitedFor.erase(unit);
    if (!unit->ended) {
        if (!unit->givenUp) state->giveUp(*unit);
        return Outcome::notAnswered;
    }
    if (unit->failure) std::rethrow_exception(unit->failure);
    return Outcome::answered;
}

void LibraryReadWatch::abandon() {
    const std::lock_guard lock(state_->mutex);
    state_->abandoned = true;
    // Given up on now, not once their waiters wake: the owner may be gone by then.
    for (const auto& unit : state_->waitedFor) {
        if (!unit->ended && !unit->givenUp) state_->giveUp(*unit);
    }
    state_->changed.notify_all();
}

int LibraryReadWatch::readsLeftRunning() noexcept { return readsLeftRunning_.load(); }

}  // namespace quillo
