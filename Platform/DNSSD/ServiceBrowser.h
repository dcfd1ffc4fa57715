#pragma once

#include "Platform/DNSSD/ServiceEndpoint.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <memory>

namespace platform {

// Browses one DNS-SD service type in one domain through the Avahi daemon and resolves what it finds.
// Signals are queued: they never arrive inside start() or inside the Avahi library, so a receiver may
// drop the browser (with deleteLater) from its slots. Single-threaded: lives on its creating thread.
class ServiceBrowser : public QObject {
    Q_OBJECT

public:
    enum class Failure {
        noDaemon,  // no DNS-SD daemon answers: none runs, or no system bus does
        other,
    };
    Q_ENUM(Failure)

    static constexpr std::chrono::milliseconds kResolveRetryDelay{2000};

    // `type` like "_quillotodo._tcp", `domain` like "local.".
    ServiceBrowser(QString type, QString domain, QObject* parent = nullptr);
    ~ServiceBrowser() override;

    // Connects to the daemon and starts browsing; once only.
    void start();

    // Resolved services, those of this machine first.
    QList<ServiceEndpoint> results() const;

signals:
    // The daemon took the browse: services are reported as they are found.
    void browsing();
    // The set of resolved services changed; `results` as results() answers. Only once the daemon has
    // reported all it knows for now, and only while no found service waits to be resolved: a set
    // told is never one that a service found meanwhile would have changed.
    void resultsChanged(const QList<platform::ServiceEndpoint>& results);
    // A found service could not be resolved; kResolveRetryDelay later the browser browses anew, for
    // as long as such a service is announced, and while it fails what is told waits for it no more.
    // Browsing goes on.
    void resolveFailed(const QString& name, const QString& reason);
    // Browsing ended: no daemon, the daemon went away, or it refused the browse. Nothing follows.
    void failed(platform::ServiceBrowser::Failure failure, const QString& reason);

private:
    struct Avahi;
    friend struct Avahi;

    void begin();
    void browseAgainLater();
    void report();
    void reportUnresolved(const QString& name, const QString& reason);
    void reportBrowsing();
    void fail(int avahiError);

    QString type_;
    QString domain_;
    std::unique_ptr<Avahi> avahi_;
    QSet<QString> unresolved_;  // names that failed to resolve, until resolved or withdrawn
    bool browseAgainPending_ = false;
};

}  // namespace platform
