#include "QuilloToDo/IPC/ConnectionOutput.h"

#include "QuilloToDo/IPC/LoopbackConnection.h"

#include <algorithm>
#include <string_view>

namespace quillo {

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
