#pragma once

#include "QuilloToDo/IPC/ConnectionOutput.h"

#include "QuilloToDoKit/QuilloToDoModel/MessageLineBuffer.h"
#include "QuilloToDoKit/QuilloToDoModel/TodoItem.h"

#include <QObject>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QThreadPool;

namespace platform {
class ServiceAdvertiser;
}

namespace quillo {

class LoopbackConnection;
class LoopbackListener;

// The application's end of the link to the workflow extension: a TCP listener on 127.0.0.1 with a
// port the system picks, announced over DNS-SD as "QuilloToDo" of type "_quillotodo._tcp". Greets every
// connection with `hello` and the last published list, sends each published list to every connection
// and answers a `requestRefresh` by sending the last list to every connection that has no list queued
// (it gets the newest one already). A connection slower than the publishes skips lists: one it has not
// begun to receive is replaced by the newer one. Serves only connections of this process's user (the
// owner of the peer's socket in the kernel's table): the list is nobody else's to read. A peer that
// ends its stream is served on until a send to it fails, but is no longer counted once it is owed
// nothing. One message per line; a peer's input is read a bounded amount at a time, so that no peer
// holds up the others. Lives on the main thread; created once, started whenever the main window shows
// its content.
class TodoIPCServer : public QObject {
    Q_OBJECT
    Q_PROPERTY(int connectedExtensionCount READ connectedExtensionCount NOTIFY connectedExtensionCountChanged)

public:
    // Unterminated input a connection may hold, that many bytes still accepted; above it the
    // connection is dropped.
    static constexpr std::size_t kReceiveLimit = 1'048'576;
    // Output held for a connection unsent; above it the connection is dropped. A slow reader never gets
    // there: a list it has not begun gives way to the newer one, and only what it was given counts.
    static constexpr qint64 kUnsentOutputLimit = qint64{256} * 1024 * 1024;
    // Connections served at once. While all places are taken, a new connection takes the place of
    // the one idle longest, for kIdleBeforeEviction or more: one that has sent nothing since it was
    // accepted, or that has read none of the output given to it, however small (a panel says `hello`
    // at once and reads at once; an idle one holds a place for nobody). A peer that ended its stream
    // and is owed nothing gives its place first. Without one the new connection is closed as soon as
    // it is accepted.
    static constexpr int kMaximumConnections = 64;
    static constexpr std::chrono::seconds kIdleBeforeEviction{5};
    // After the listener could not accept (out of file descriptors, say), it tries again this much later.
    static constexpr std::chrono::milliseconds kAcceptRetryDelay{200};

    enum class Announcement {
        dnssd,  // the application
        none,   // tests that must not reach a DNS-SD daemon
    };

    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `now` tells how long connections have been idle; tests move it by hand.
    explicit TodoIPCServer(QObject* parent = nullptr, Announcement announcement = Announcement::dnssd,
                           Clock now = std::chrono::steady_clock::now);
    ~TodoIPCServer() override;

    // Listens and announces, once: a call while listening does nothing; a call after a failure to
    // listen tries again.
    void start();

    // Open connections to extensions, but for those whose peer ended its stream and is owed nothing.
    int connectedExtensionCount() const noexcept;

    // Stores the list for later connections and refreshes, then sends it to every connection. Encoded
    // once, whatever the number of connections, off the main thread: stored and sent once encoded, in
    // the order of the publishes, so a list still encoding when a newer one is published is never
    // sent. Until then connections greeted and refreshes answered get the last list ready, if one was
    // open when the list was published; else the last list is let go at once, and a connection
    // accepted meanwhile is greeted with `hello` alone and sent the new list when it is ready. The
    // server lets go of `items` off the main thread.
    void publish(std::shared_ptr<const std::vector<TodoItem>> items);

    // The listener's port; 0 until start() succeeded.
    quint16 port() const;

signals:
    void connectedExtensionCountChanged(int count);
    // A published list is stored and handed to every connection (one that gave way to a newer
    // publish while it was encoded never is).
    void listPublished();

private:
    using Message = ConnectionOutput::Message;
    using Kind = ConnectionOutput::Kind;

    struct Connection {
        using TimePoint = std::chrono::steady_clock::time_point;

        Connection(LoopbackConnection* connected, ConnectionOutput::LetGo letGo, TimePoint acceptedAt)
            : socket(connected), accepted(acceptedAt), output(kUnsentOutputLimit, letGo, acceptedAt) {}

        // Since when it has been of use to nobody: sent nothing since accepted, or read none of the
        // output given to it; nothing while neither.
        std::optional<TimePoint> idleSince() const { return heardFrom ? output.notReadingSince() : accepted; }

        LoopbackConnection* socket;
        TimePoint accepted;
        bool heardFrom = false;  // a byte received since accepted
        bool streamEnded = false;
        bool countedOff = false;  // its stream ended and it was owed nothing
        MessageLineBuffer received{kReceiveLimit};
        ConnectionOutput output;
    };

    void accept(qintptr descriptor);
    static bool ofThisUser(int descriptor);
    LoopbackConnection* evictable();
    // Tells every connection what its peer has left unread.
    void observeReading();
    void receive(LoopbackConnection* socket);
    void answerRefresh();
    void probe(LoopbackConnection* socket);
    void handleFailure(LoopbackConnection* socket, const QString& reason);
    void send(const Message& message, Kind kind, LoopbackConnection* socket);
    void pump(Connection& connection);
    void countOffIfDone(Connection& connection);
    std::vector<LoopbackConnection*> sockets() const;
    void drop(LoopbackConnection* socket);
    void discard(LoopbackConnection* socket);  // drop() without telling the count
    void countChanged(int before);

    Announcement announcement_;
    Clock now_;
    LoopbackListener* listener_ = nullptr;
    platform::ServiceAdvertiser* advertiser_ = nullptr;
    bool saidNotAnnounced_ = false;
    // Both since the last connection accepted: a burst of refusals (or failures) is one line.
    bool saidAcceptFailed_ = false;
    bool saidRefused_ = false;
    bool saidForeign_ = false;
    // Keyed by the socket's identity: two connections from one peer are two entries.
    std::map<LoopbackConnection*, std::unique_ptr<Connection>> connections_;
    // `todoList` of the last published items ready, as it goes on the wire; nothing when that list
    // could not be encoded, or while a list published with no connection open is encoded.
    Message lastList_;
    bool lastItemsEmpty_ = true;
    quint64 newestPublish_ = 0;
    // Encodes one list at a time; a child, so that tests can hold it up.
    QThreadPool* encoder_;
};

}  // namespace quillo
