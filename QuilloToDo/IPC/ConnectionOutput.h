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
    // One encoded message with its line feed, shared by every connection it goes to.
    using Message = std::shared_ptr<const std::string>;
    using TimePoint = std::chrono::steady_clock::time_point;
    enum class Kind { hello, list };

    // Takes a message the connection is done with: freeing a large one is not for the main thread.
    using LetGo = void (*)(Message);

    // `limit`: the most bytes held for it unsent, that many still allowed.
    ConnectionOutput(qint64 limit, LetGo letGo, TimePoint now) noexcept : limit_(limit), letGo_(letGo), takenAt_(now) {}

    // Queues `message`, replacing a list not begun by a newer one. False, with nothing queued, when
    // the bytes held for it would exceed the limit.
    bool add(const Message& message, Kind kind);
    // Hands the socket what it takes now.
    void pump(LoopbackConnection& socket, TimePoint now);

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
    LetGo letGo_;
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
