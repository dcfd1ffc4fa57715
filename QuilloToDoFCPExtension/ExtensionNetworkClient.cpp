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

#include <algorithm>
#include <cstdint>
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

platform::sockettable::Endpoint tableEndpoint(const platform::ServiceEndpoint& endpoint) {
    platform::sockettable::Endpoint converted;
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
    connect(browser, &platform::ServiceBrowser::resultsChanged, this, &ExtensionNetworkClient::choose);
    connect(browser, &platform::ServiceBrowser::browsing, this, [this] { setDnssdDaemonMissing(false); });
    connect(browser, &platform::ServiceBrowser::failed, this, [this](platform::ServiceBrowser::Failure failure) {
        if (failure == platform::ServiceBrowser::Failure::noDaemon) setDnssdDaemonMissing(true);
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

// The copy connected to stays while it is announced and no other is the one to take: what others
// announce or withdraw costs it nothing. A copy is its listener, under whatever name it is announced.
void ExtensionNetworkClient::choose(const QList<platform::ServiceEndpoint>& results) {
    const auto sameCopy = [this](const platform::ServiceEndpoint& endpoint) {
        return endpoint.address == connectedTo_.address && endpoint.port == connectedTo_.port;
    };
    const auto choice = chooseService(results);
    if (connection_) {
        if (choice ? sameCopy(*choice) : std::any_of(results.begin(), results.end(), sameCopy)) return;
        closeConnection();
    }
    if (choice) connectTo(*choice);
}

void ExtensionNetworkClient::connectTo(const platform::ServiceEndpoint& endpoint) {
    closeConnection();
    connection_ = new QTcpSocket(this);
    connectedTo_ = endpoint;
    QTcpSocket* socket = connection_;
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { receive(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { handleEnded(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { handleEnded(socket); });
    socket->connectToHost(endpoint.address, endpoint.port);
}

// Only a copy of this user: another's list is not the panel's to show, and this user's is not theirs
// to send. Of several, the one of the panel's settings folder (the copy holding its lock); with none
// running, the only one there is. Never a guess between several: the panel waits for the next report.
std::optional<platform::ServiceEndpoint> ExtensionNetworkClient::chooseService(
    const QList<platform::ServiceEndpoint>& results) const {
    const auto holder = platform::lockHolder(ownCopyLock());
    std::optional<platform::ServiceEndpoint> ofThisUser;
    std::optional<std::uint64_t> ofThisUserListener;
    bool several = false;
    for (const platform::ServiceEndpoint& endpoint : results) {
        if (!endpoint.address.isLoopback()) continue;  // another machine's: whose it is cannot be told
        const auto listener = platform::sockettable::listening(tableEndpoint(endpoint));
        if (!listener || !listener->ownedBy(::geteuid())) continue;
        if (holder && platform::holdsSocket(*holder, listener->inode)) return endpoint;
        // One copy announced under two names is still one.
        several = several || (ofThisUserListener && *ofThisUserListener != listener->inode);
        if (!ofThisUser) {
            ofThisUser = endpoint;
            ofThisUserListener = listener->inode;
        }
    }
    if (!holder && !several) return ofThisUser;
    return std::nullopt;
}

// The listener may have changed hands since it was chosen. Whose the server's end is, the kernel
// knows once the server has accepted it, which its first bytes prove: older kernels say uid 0
// before. Nothing is sent or taken before.
bool ExtensionNetworkClient::serverIsOfThisUser(QTcpSocket* socket) {
    if (serverChecked_) return true;
    const auto server = platform::sockettable::otherEnd(static_cast<int>(socket->socketDescriptor()));
    if (!server || !server->ownedBy(::geteuid())) return false;
    serverChecked_ = true;
    try {
        const std::string hello = encodeMessage(TodoIPCMessage::hello("QuilloToDoFCPExtension")) + '\n';
        socket->write(hello.data(), static_cast<qint64>(hello.size()));
    } catch (const platform::EncodingError&) {
        // Nothing to send; the list still arrives.
    }
    return true;
}

void ExtensionNetworkClient::handleEnded(QTcpSocket* socket) {
    if (socket != connection_) return;  // a replaced connection says nothing any more
    // The copy went, or was not the one to take: what the browser holds of it may be stale.
    closeConnection();
    cancelBrowser();
    scheduleRestart();
}

void ExtensionNetworkClient::closeConnection() {
    // A new connection starts with an empty buffer: a partial line of the old one would corrupt its
    // first message.
    receiveBuffer_.clear();
    serverChecked_ = false;
    if (!connection_) return;
    QTcpSocket* socket = std::exchange(connection_, nullptr);
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

void ExtensionNetworkClient::receive(QTcpSocket* socket) {
    if (socket != connection_) return;
    if (!serverIsOfThisUser(socket)) {
        handleEnded(socket);
        return;
    }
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
