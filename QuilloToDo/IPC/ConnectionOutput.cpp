#include "QuilloToDo/IPC/ConnectionOutput.h"

#include "QuilloToDo/IPC/LoopbackConnection.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace quillo {

bool ConnectionOutput::add(const Message& message, Kind kind) {
    const bool replaces = kind == Kind::list && hasListNotBegun();
    const qint64 kept = held_ - (replaces ? sizeOf(outgoing_.back().bytes) : 0);
    if (kept + sizeOf(message) > limit_) return false;
    if (replaces) {
        letGo_(std::move(outgoing_.back().bytes));
        outgoing_.pop_back();
    }
    outgoing_.push_back({message, kind});
    held_ = kept + sizeOf(message);
    return true;
}

void ConnectionOutput::pump(LoopbackConnection& socket, TimePoint now) {
    while (!outgoing_.empty()) {
        const std::size_t written = write(socket);
        // The system takes more after it was full only once the peer has read.
        if (written > 0 && full_) takenAt_ = now;
        full_ = sentOfFirst_ < outgoing_.front().bytes->size();
        if (full_) return;  // it tells when it takes more
        held_ -= sizeOf(outgoing_.front().bytes);
        letGo_(std::move(outgoing_.front().bytes));
        outgoing_.pop_front();
        sentOfFirst_ = 0;
    }
}

std::size_t ConnectionOutput::write(LoopbackConnection& socket) {
    const auto rest = std::string_view(*outgoing_.front().bytes).substr(sentOfFirst_);
    const std::size_t written = socket.write(rest);
    sentOfFirst_ += written;
    handed_ += written;
    return written;
}

void ConnectionOutput::observe(std::size_t unreadBySystem, TimePoint now) noexcept {
    const std::size_t read = handed_ - std::min(unreadBySystem, handed_);
    if (read > readByPeer_ || (unreadBySystem == 0 && outgoing_.empty())) takenAt_ = now;
    readByPeer_ = std::max(read, readByPeer_);
    unreadBySystem_ = unreadBySystem;
}

std::optional<ConnectionOutput::TimePoint> ConnectionOutput::notReadingSince() const {
    if (outgoing_.empty() && unreadBySystem_ == 0) return std::nullopt;
    return takenAt_;
}

bool ConnectionOutput::hasList() const {
    return std::any_of(outgoing_.begin(), outgoing_.end(),
                       [](const Outgoing& next) { return next.kind == Kind::list; });
}

bool ConnectionOutput::hasListNotBegun() const {
    return !outgoing_.empty() && outgoing_.back().kind == Kind::list && !(outgoing_.size() == 1 && sentOfFirst_ > 0);
}

}  // namespace quillo
