#include "QuilloToDoFCPExtension/ExtensionNetworkClient.h"

#include "QuilloToDoFCPExtension/ExtensionNetworkClientDelegate.h"

#include "QuilloToDoKit/QuilloToDoModel/TodoIPCMessage.h"

#include "Platform/DNSSD/ServiceBrowser.h"
#include "Platform/SocketTable/LockHolder.h"
#include "Platform/SocketTable/SocketTable.h"

#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>

#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>
#include <variant>

namespace quillo {

namespace {

constexpr qint64 kReadSize = 65'536;

// The lock that the copy of QuilloToDo using the panel's settings folder holds while it runs.
std::string ownCopyLock() {
    return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/QuilloToDo/QuilloToDo.lock"))
        .toStdString();
}

platform::SocketTable::Endpoint tableEndpoint(const platform::ServiceEndpoint& endpoint) {
    platform::SocketTable::Endpoint converted;
    const Q_IPV6ADDR address = endpoint.address.toIPv6Address();  // an IPv4 one as IPv4-mapped
    std::memcpy(converted.address.data(), address.c, converted.address.size());
    converted.port = endpoint.port;
    return converted;
}

}  // namespace

ExtensionNetworkClient::ExtensionNetworkClient(QObject* parent) : QObject(parent) {}

ExtensionNetworkClient::~ExtensionNetworkClient() { stop(); }

void ExtensionNetworkClient::start() {
    auto* browser = new platform::ServiceBrowser(QStringLiteral("_quillotodo._tcp"), QStringLiteral("local."), this);
    connect(browser, &platform::ServiceBrowser::resultsChanged, this,
            [this](const QList<platform::ServiceEndpoint>& results) {
                // Every report of a found service connects anew, also to the one already connected.
                if (const auto chosen = chooseService(results)) {
                    connectTo(*chosen);
                } else if (!results.isEmpty() && !connection_) {
                    // What the browser holds may be stale (a copy that went, whose name a new one
                    // took): browse anew, as after a failed connection.
                    cancelBrowser();
                    scheduleRestart();
                }
            });
    connect(browser, &platform::ServiceBrowser::browsing, this, [this] { setDnssdDaemonMissing(false); });
    connect(browser, &platform::ServiceBrowser::failed, this, [this](platform::ServiceBrowser::Failure failure) {
        if (failure == platform::ServiceBrowser::Failure::noDaemon) setDnssdDaemonMissing(true);
        cancelBrowser();
        scheduleRestart();
    });
    // A service found but not resolved would leave the panel waiting for good: browse anew, as after
    // a failure, unless a connection serves the panel meanwhile.
    connect(browser, &platform::ServiceBrowser::resolveFailed, this, [this] {
        if (connection_) return;
        cancelBrowser();
        scheduleRestart();
    });
    browser->start();
    cancelBrowser();
    browser_ = browser;
}

void ExtensionNetworkClient::stop() {
    cancelBrowser();
    closeConnection();
}

void ExtensionNetworkClient::cancelBrowser() {
    if (!browser_) return;
    disconnect(browser_, nullptr, this, nullptr);
    // Its signals may be on their way: it goes once control is back in the event loop.
    browser_->deleteLater();
    browser_ = nullptr;
}

void ExtensionNetworkClient::connectTo(const platform::ServiceEndpoint& endpoint) {
    closeConnection();
    connection_ = new QTcpSocket(this);
    QTcpSocket* socket = connection_;
    connect(socket, &QTcpSocket::connected, this, [this, socket] { handleReady(socket); });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { receive(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { handleEnded(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { handleEnded(socket); });
    socket->connectToHost(endpoint.address, endpoint.port);
}

// Only a copy of this user: another's list is not the panel's to show, and this user's is not theirs
// to send. Of several, the one of the panel's settings folder (the copy holding its lock); with none
// running, the only one there is. Never a guess between several: the panel waits (browsing anew).
std::optional<platform::ServiceEndpoint> ExtensionNetworkClient::chooseService(
    const QList<platform::ServiceEndpoint>& results) const {
    const auto table = platform::SocketTable::read();
    const auto holder = platform::lockHolder(ownCopyLock());
    QList<platform::ServiceEndpoint> ofThisUser;
    for (const platform::ServiceEndpoint& endpoint : results) {
        if (!endpoint.address.isLoopback()) continue;  // another machine's: whose it is cannot be told
        const auto listener = table.listening(tableEndpoint(endpoint));
        if (!listener || listener->owner != ::geteuid()) continue;
        if (holder && platform::holdsSocket(*holder, listener->inode)) return endpoint;
        ofThisUser.append(endpoint);
    }
    if (!holder && ofThisUser.size() == 1) return ofThisUser.first();
    return std::nullopt;
}

void ExtensionNetworkClient::handleReady(QTcpSocket* socket) {
    if (socket != connection_) return;
    // The listener may have changed hands since it was chosen.
    const auto server = platform::SocketTable::read().otherEnd(static_cast<int>(socket->socketDescriptor()));
    if (!server || server->owner != ::geteuid()) {
        handleEnded(socket);
        return;
    }
    try {
        const std::string hello = encodeMessage(TodoIPCMessage::hello("QuilloToDoFCPExtension")) + '\n';
        socket->write(hello.data(), static_cast<qint64>(hello.size()));
    } catch (const platform::EncodingError&) {
        // Nothing to send; the list still arrives.
    }
}

void ExtensionNetworkClient::handleEnded(QTcpSocket* socket) {
    if (socket != connection_) return;  // a replaced connection says nothing any more
    closeConnection();
    scheduleRestart();
}

void ExtensionNetworkClient::closeConnection() {
    // A new connection starts with an empty buffer: a partial line of the old one would corrupt its
    // first message.
    receiveBuffer_.clear();
    if (!connection_) return;
    QTcpSocket* socket = std::exchange(connection_, nullptr);
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

void ExtensionNetworkClient::receive(QTcpSocket* socket) {
    while (socket == connection_ && socket->bytesAvailable() > 0) {
        const QByteArray chunk = socket->read(kReadSize);
        if (!receiveBuffer_.append(std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())))) {
            // Too long a line: dropped, and its remainder fails to decode when its line feed comes.
            receiveBuffer_.clear();
            continue;
        }
        receiveBuffer_.takeMessages([this](const TodoIPCMessage& message) {
            const auto* list = std::get_if<TodoIPCMessage::TodoList>(&message.payload());
            // Every other message is ignored.
            if (list && delegate_) delegate_->didReceive(list->items);
        });
    }
}

void ExtensionNetworkClient::scheduleRestart() {
    QTimer::singleShot(kRestartDelay, this, &ExtensionNetworkClient::start);
}

void ExtensionNetworkClient::setDnssdDaemonMissing(bool missing) {
    if (missing == dnssdDaemonMissing_) return;
    dnssdDaemonMissing_ = missing;
    emit dnssdDaemonMissingChanged(missing);
}

}  // namespace quillo
