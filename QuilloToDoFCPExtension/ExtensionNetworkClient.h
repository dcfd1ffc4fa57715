#pragma once

#include "QuilloToDoKit/QuilloToDoModel/MessageLineBuffer.h"

#include "Platform/DNSSD/ServiceEndpoint.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <cstddef>
#include <optional>

class QTcpSocket;

namespace platform {
class ServiceBrowser;
}  // namespace platform

namespace quillo {

class ExtensionNetworkClientDelegate;

// The extension's end of the link to the application: finds its "_quillotodo._tcp" service in
// "local." over DNS-SD, of a copy of the application run by this user (of several, the one of the
// panel's settings folder), keeps one TCP connection to it, says `hello` on every new connection once
// the server has greeted it, and hands each received `todoList` to the delegate. Keeps browsing and
// chooses from every service resolved so far, once the daemon has reported all it knows; connects
// anew only when the copy to take changes. Browses again 2 s after browsing or the connection fails,
// for as long as it exists. Sends nothing else. Main thread only.
class ExtensionNetworkClient : public QObject {
    Q_OBJECT
    // Whether the last browse found no DNS-SD daemon to ask: nothing can be found until one runs.
    // Browsing goes on every 2 s; the next browse the daemon takes clears it.
    Q_PROPERTY(bool dnssdDaemonMissing READ dnssdDaemonMissing NOTIFY dnssdDaemonMissingChanged)

public:
    // Unterminated input held at most, that many bytes still accepted; above it the bytes gathered
    // are discarded and reading goes on. A list of 80,000 to-dos is about 41 MB on one line.
    static constexpr std::size_t kReceiveLimit = std::size_t{256} * 1024 * 1024;
    static constexpr std::chrono::milliseconds kRestartDelay{2000};

    explicit ExtensionNetworkClient(QObject* parent = nullptr);
    ~ExtensionNetworkClient() override;

    // Not owned; must outlive the client or be reset first.
    void setDelegate(ExtensionNetworkClientDelegate* delegate) noexcept { delegate_ = delegate; }

    // Browses anew, dropping a browser still held; the current connection stays while its copy is
    // the one to take.
    void start();
    // Ends browsing and closes the connection. A restart already scheduled still runs.
    void stop();

    bool dnssdDaemonMissing() const noexcept { return dnssdDaemonMissing_; }

signals:
    void dnssdDaemonMissingChanged(bool missing);

private:
    void cancelBrowser();
    void choose(const QList<platform::ServiceEndpoint>& results);
    std::optional<platform::ServiceEndpoint> chooseService(const QList<platform::ServiceEndpoint>& results) const;
    void connectTo(const platform::ServiceEndpoint& endpoint);
    bool serverIsOfThisUser(QTcpSocket* socket);
    void handleEnded(QTcpSocket* socket);
    void closeConnection();
    void receive(QTcpSocket* socket);
    void scheduleRestart();
    void setDnssdDaemonMissing(bool missing);

    ExtensionNetworkClientDelegate* delegate_ = nullptr;
    platform::ServiceBrowser* browser_ = nullptr;
    QTcpSocket* connection_ = nullptr;
    platform::ServiceEndpoint connectedTo_;  // while there is a connection
    bool serverChecked_ = false;             // its server's end is of this user
    MessageLineBuffer receiveBuffer_{kReceiveLimit};
    bool dnssdDaemonMissing_ = false;
};

}  // namespace quillo
