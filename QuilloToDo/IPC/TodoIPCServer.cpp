#include "QuilloToDo/IPC/TodoIPCServer.h"

#include "QuilloToDo/IPC/LoopbackConnection.h"
#include "QuilloToDo/IPC/LoopbackListener.h"

#include "QuilloToDoKit/QuilloToDoModel/TodoIPCMessage.h"
#include "QuilloToDoKit/QuilloToDoModel/TodoListText.h"

#include "Platform/DNSSD/ServiceAdvertiser.h"
#include "Platform/Foundation/Coding.h"
#include "Platform/QtBridge/QtText.h"
#include "Platform/SocketTable/SocketTable.h"
#include "Platform/SystemLog/SystemLog.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace quillo {

namespace {

// Read at most once per wake-up: the notifier wakes again while more waits, and a peer that sends
// faster than its lines are parsed holds up nothing else meanwhile.
constexpr std::size_t kReadSize = 65'536;
// A text this long takes milliseconds to free.
constexpr std::size_t kLargeText = 1'048'576;

void log(std::string_view line) { platform::systemlog::write(line); }

using Message = ConnectionOutput::Message;

// The message as it goes on the wire, its line feed included (one write sends all of a short one);
// nothing when it cannot be encoded.
Message encoded(const TodoIPCMessage& message) {
    try {
        return std::make_shared<const std::string>(encodeMessage(message) + '\n');
    } catch (const platform::EncodingError&) {
        return nullptr;
    }
}

// A list of tens of thousands of items is written straight from the vector, without a copy into a
// message; the message coder decides only what the direct writer leaves to it.
Message encodedList(const std::vector<TodoItem>& items) {
    if (auto text = todolisttext::write(items)) {
        text->push_back('\n');
        return std::make_shared<const std::string>(std::move(*text));
    }
    return encoded(TodoIPCMessage::todoList(items));
}

// Freeing the text of a large list takes milliseconds (its pages are unmapped) that the main thread
// does not have. Whoever lets go last frees it: a worker, unless another holder outlives it.
void letGo(Message message) {
    if (message && message->size() > kLargeText)
        QThreadPool::globalInstance()->start([message = std::move(message)]() mutable { message.reset(); });
}

}  // namespace

TodoIPCServer::TodoIPCServer(QObject* parent, Announcement announcement, Clock now)
    : QObject(parent),
      announcement_(announcement),
      now_(std::move(now)),
      lastList_(encodedList({})),
      encoder_(new QThreadPool(this)) {
    encoder_->setMaxThreadCount(1);
}

// Sockets and listener are children; the connections go with the server. An encoding under way is
// awaited: its result is posted to this object, which must exist when it is posted, and then goes
// with it unsent.
TodoIPCServer::~TodoIPCServer() { encoder_->waitForDone(); }

void TodoIPCServer::start() {
    if (listener_) return;
    auto* listener = new LoopbackListener(kAcceptRetryDelay, this);
    if (!listener->listen()) {
        log("[TodoIPCServer] Failed to start listener: " + platform::toStdString(listener->errorString()));
        delete listener;
        return;
    }
    listener_ = listener;
    connect(listener_, &LoopbackListener::accepted, this, &TodoIPCServer::accept);
    connect(listener_, &LoopbackListener::acceptFailed, this, [this](const QString& reason) {
        if (std::exchange(saidAcceptFailed_, true)) return;
        log("[TodoIPCServer] Failed to accept a connection: " + platform::toStdString(reason) + "; trying again");
    });
    if (announcement_ == Announcement::none) return;

    advertiser_ = new platform::ServiceAdvertiser(QStringLiteral("QuilloToDo"), QStringLiteral("_quillotodo._tcp"),
                                                  listener_->port(), this);
    // Extensions find the application only through the announcement: say once per outage why they
    // cannot.
    connect(advertiser_, &platform::ServiceAdvertiser::announced, this, [this] { saidNotAnnounced_ = false; });
    connect(advertiser_, &platform::ServiceAdvertiser::notAnnounced, this, [this](const QString& reason) {
        if (std::exchange(saidNotAnnounced_, true)) return;
        std::cerr << "QuilloToDo: the extension service on port " << listener_->port()
                  << " is not announced over DNS-SD (" << platform::toStdString(reason) << ")\n";
    });
    advertiser_->start();
}

quint16 TodoIPCServer::port() const { return listener_ ? listener_->port() : 0; }

void TodoIPCServer::publish(std::shared_ptr<const std::vector<TodoItem>> items) {
    // Move-only: the future hands it over rather than keep a copy of the list to free on the main thread.
    struct Encoded {
        Message list;
        bool empty = true;
        Encoded() = default;
        Encoded(Message encoded, bool emptyList) : list(std::move(encoded)), empty(emptyList) {}
        Encoded(Encoded&&) = default;
        Encoded& operator=(Encoded&&) = default;
    };
    const quint64 publish = ++newestPublish_;
    // With no connection open, nobody is greeted or answered with the last list meanwhile: it goes now
    // rather than stay beside the new one (each some 37 MB at 80,000 items). A connection accepted
    // meanwhile is sent the new one when it is ready, as every connection is.
    if (connections_.empty()) letGo(std::exchange(lastList_, nullptr));
    QtConcurrent::run(encoder_, [items = std::move(items)]() mutable {
        Encoded encoded(encodedList(*items), items->empty());
        items.reset();  // freeing 80,000 items takes a while: here, if this is the last holder
        return encoded;
    }).then(this, [this, publish](Encoded encoded) {
        if (publish != newestPublish_) {  // a newer list is on its way
            letGo(std::move(encoded.list));
            return;
        }
        letGo(std::exchange(lastList_, std::move(encoded.list)));
        lastItemsEmpty_ = encoded.empty;
        observeReading();
        for (LoopbackConnection* socket : sockets())
            if (connections_.contains(socket)) send(lastList_, Kind::list, socket);
        emit listPublished();
    });
}

void TodoIPCServer::accept(qintptr descriptor) {
    saidAcceptFailed_ = false;
    if (!ofThisUser(static_cast<int>(descriptor))) {
        if (!std::exchange(saidForeign_, true))
            log("[TodoIPCServer] Refusing connection: its socket belongs to another user");
        ::close(static_cast<int>(descriptor));
        return;
    }
    saidForeign_ = false;
    const int before = connectedExtensionCount();
    if (static_cast<int>(connections_.size()) >= kMaximumConnections) {
        LoopbackConnection* idle = evictable();
        if (!idle) {
            if (!std::exchange(saidRefused_, true))
                log("[TodoIPCServer] Refusing connection: " + std::to_string(kMaximumConnections) +
                    " connections are open already");
            ::close(static_cast<int>(descriptor));
            return;
        }
        discard(idle);  // its place changes hands: the count is told only if the new one fails
    }
    saidRefused_ = false;
    auto* socket = new LoopbackConnection(static_cast<int>(descriptor), this);
    connections_.emplace(socket, std::make_unique<Connection>(socket, letGo, now_()));
    countChanged(before);
    connect(socket, &LoopbackConnection::readable, this, [this, socket] { receive(socket); });
    connect(socket, &LoopbackConnection::readEnded, this, [this, socket] { probe(socket); });
    connect(socket, &LoopbackConnection::writable, this, [this, socket] {
        const auto found = connections_.find(socket);
        if (found != connections_.end()) pump(*found->second);
    });
    connect(socket, &LoopbackConnection::failed, this,
            [this, socket](const QString& reason) { handleFailure(socket, reason); });

    // An accepted socket is connected already: greet it now, once.
    static const Message hello = encoded(TodoIPCMessage::hello("QuilloToDo"));
    send(hello, Kind::hello, socket);
    if (!lastItemsEmpty_ && connections_.contains(socket)) send(lastList_, Kind::list, socket);
}

bool TodoIPCServer::ofThisUser(int descriptor) {
    const auto peer = platform::sockettable::otherEnd(descriptor);
    return peer && peer->ownedBy(::geteuid());
}

void TodoIPCServer::observeReading() {
    const auto now = now_();
    for (auto& [socket, connection] : connections_) {
        const auto peer = platform::sockettable::otherEnd(socket->descriptor());
        connection->output.observe(socket->unsentBySystem() + (peer ? peer->unread : 0), now);
    }
}

// A peer that ended its stream and is owed nothing is no panel any more: its place goes first. Else the
// connection idle longest, for kIdleBeforeEviction or more; none when there is no such connection.
LoopbackConnection* TodoIPCServer::evictable() {
    for (const auto& [socket, connection] : connections_)
        if (connection->countedOff) return socket;
    observeReading();
    const Connection* longest = nullptr;
    std::optional<Connection::TimePoint> longestSince;
    for (const auto& [socket, connection] : connections_) {
        const auto since = connection->idleSince();
        if (since && (!longestSince || *since < *longestSince)) {
            longest = connection.get();
            longestSince = since;
        }
    }
    if (!longest || now_() - *longestSince < kIdleBeforeEviction) return nullptr;
    return longest->socket;
}

void TodoIPCServer::receive(LoopbackConnection* socket) {
    const auto found = connections_.find(socket);
    if (found == connections_.end()) return;
    std::array<char, kReadSize> chunk;
    const std::size_t got = socket->read(chunk.data(), chunk.size());
    if (got == 0) return;
    MessageLineBuffer& received = found->second->received;
    found->second->heardFrom = true;
    if (!received.append(std::string_view(chunk.data(), got))) {
        log("[TodoIPCServer] Dropping connection: unterminated message exceeds " + std::to_string(kReceiveLimit) +
            " bytes");
        drop(socket);
        return;
    }
    bool refreshAsked = false;
    received.takeMessages([&](const TodoIPCMessage& message) {
        if (std::holds_alternative<TodoIPCMessage::RequestRefresh>(message.payload())) refreshAsked = true;
        // Every other message is read and ignored.
    });
    // Answered after the reading, once for any number of requests: a send may drop this very
    // connection.
    if (refreshAsked) answerRefresh();
}

void TodoIPCServer::answerRefresh() {
    // A connection with a list still queued receives the newest one already (the last one queued is
    // always the newest); another copy would only make it wait longer, and a burst of requests from
    // one client would count against every connection's output cap at once.
    observeReading();
    for (LoopbackConnection* socket : sockets()) {
        const auto found = connections_.find(socket);
        if (found != connections_.end() && !found->second->output.hasList()) send(lastList_, Kind::list, socket);
    }
}

// A peer that ended its stream may still read, or may have gone: an empty line, which the panel
// skips, brings back a reset from one that has gone. One that has output waiting needs none: that
// output tells. Either way it is no longer counted once it is owed nothing.
void TodoIPCServer::probe(LoopbackConnection* socket) {
    const auto found = connections_.find(socket);
    if (found == connections_.end()) return;
    found->second->streamEnded = true;
    if (found->second->output.owesNothing()) socket->write("\n");
    countOffIfDone(*found->second);
}

void TodoIPCServer::handleFailure(LoopbackConnection* socket, const QString& reason) {
    const auto found = connections_.find(socket);
    if (found == connections_.end()) return;
    if (!found->second->output.owesNothing()) log("[TodoIPCServer] Send error: " + platform::toStdString(reason));
    drop(socket);
}

void TodoIPCServer::send(const Message& message, Kind kind, LoopbackConnection* socket) {
    if (!message) return;  // could not be encoded
    Connection& connection = *connections_.at(socket);
    if (!connection.output.add(message, kind)) {
        log("[TodoIPCServer] Send error: the extension is not reading; unsent output exceeds " +
            std::to_string(kUnsentOutputLimit) + " bytes");
        drop(socket);
        return;
    }
    pump(connection);
}

void TodoIPCServer::pump(Connection& connection) {
    connection.output.pump(*connection.socket, now_());
    countOffIfDone(connection);
}

void TodoIPCServer::countOffIfDone(Connection& connection) {
    if (!connection.streamEnded || connection.countedOff || !connection.output.owesNothing()) return;
    const int before = connectedExtensionCount();
    connection.countedOff = true;
    countChanged(before);
}

int TodoIPCServer::connectedExtensionCount() const noexcept {
    return static_cast<int>(std::count_if(connections_.begin(), connections_.end(),
                                          [](const auto& entry) { return !entry.second->countedOff; }));
}

// A send may drop a connection: loops that send walk this copy of the keys.
std::vector<LoopbackConnection*> TodoIPCServer::sockets() const {
    std::vector<LoopbackConnection*> keys;
    keys.reserve(connections_.size());
    for (const auto& entry : connections_) keys.push_back(entry.first);
    return keys;
}

void TodoIPCServer::drop(LoopbackConnection* socket) {
    const int before = connectedExtensionCount();
    discard(socket);
    countChanged(before);
}

void TodoIPCServer::discard(LoopbackConnection* socket) {
    const auto found = connections_.find(socket);
    if (found == connections_.end()) return;
    connections_.erase(found);
    disconnect(socket, nullptr, this, nullptr);
    socket->close();
    socket->deleteLater();  // this may run inside one of its signals
}

void TodoIPCServer::countChanged(int before) {
    if (connectedExtensionCount() != before) emit connectedExtensionCountChanged(connectedExtensionCount());
}

}  // namespace quillo
