#pragma once

#include <QtGlobal>

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace quillo {

class LoopbackConnection;

// What one connection is owed and how long it may owe it. A list it has not begun gives way to a
// newer one; output held for it beyond a cap drops it; and it counts as not reading while bytes
// given to it lie unread, in this queue, the system's send queue or its own receive queue, whatever
// their size. Only what it was given counts: a list replaced before it was begun was never given.
class ConnectionOutput {
public:
    using Message = std::shared_ptr<const std::string>;
    using TimePoint = std::chrono::steady_clock::time_point;
    enum class Kind { hello, list };

    // `limit`: the most bytes held for it unsent, that many still allowed.
    ConnectionOutput(qint64 limit, TimePoint now) noexcept : limit_(limit), takenAt_(now) {}

    // Queues `message`, replacing a list not begun by a newer one (the replaced one goes to `letGo`).
    // False, with nothing queued, when the bytes held for it would exceed the limit.
    template <class LetGo>
    bool add(const Message& message, Kind kind, LetGo&& letGo) {
        const bool replaces = kind == Kind::list && hasListNotBegun();
        const qint64 kept = held_ - (replaces ? sizeOf(outgoing_.back().bytes) : 0);
        if (kept + sizeOf(message) > limit_) return false;
        if (replaces) {
            letGo(std::move(outgoing_.back().bytes));
            outgoing_.pop_back();
        }
        outgoing_.push_back({message, kind});
        held_ = kept + sizeOf(message);
        return true;
    }

    // Hands the socket what it takes now; the messages it finished go to `letGo`.
    template <class LetGo>
    void pump(LoopbackConnection& socket, TimePoint now, LetGo&& letGo) {
        while (!outgoing_.empty()) {
            const std::size_t written = write(socket);
            // The system takes more after it was full only once the peer has read.
            if (written > 0 && full_) takenAt_ = now;
            full_ = sentOfFirst_ < outgoing_.front().bytes->size();
            if (full_) return;  // it tells when it takes more
            held_ -= sizeOf(outgoing_.front().bytes);
            letGo(std::move(outgoing_.front().bytes));
            outgoing_.pop_front();
            sentOfFirst_ = 0;
        }
    }

    // Tells what the peer has left unread of what the system took for it (its send queue and the
    // peer's receive queue): reading, or owing nothing, restarts the clock of not reading.
    void observe(std::size_t unreadBySystem, TimePoint now) noexcept;

    // Since when the peer has read none of what it owes; nothing while it owes nothing. As of the
    // last observe().
    std::optional<TimePoint> notReadingSince() const;

    bool owesNothing() const noexcept { return outgoing_.empty(); }
    bool hasList() const;

private:
    struct Outgoing {
        Message bytes;
        Kind kind;
    };

    static qint64 sizeOf(const Message& message) noexcept { return static_cast<qint64>(message->size()); }
    bool hasListNotBegun() const;
    std::size_t write(LoopbackConnection& socket);

    qint64 limit_;
    // In order: `hello` while not all handed over, the list under way, at most one list not begun.
    // The first possibly in part (`sentOfFirst_` bytes).
    std::deque<Outgoing> outgoing_;
    std::size_t sentOfFirst_ = 0;
    qint64 held_ = 0;    // bytes of `outgoing_`, the part handed over included
    bool full_ = false;  // the last write fell short
    // Bytes the system took, in all, and how many of them the peer had read at the last look.
    std::size_t handed_ = 0;
    std::size_t readByPeer_ = 0;
    std::size_t unreadBySystem_ = 0;
    TimePoint takenAt_;
};

}  // namespace quillo
