// The announcement follows the DNS-SD daemon: an advertiser started while neither the system bus nor
// the Avahi daemon runs, then both started, then the Avahi daemon restarted. Run by
// testing/private-dnssd, whose namespaces give it a bus and a daemon of its own to start and stop
// (scripts/dnssd-daemons with a state folder of its own).
#include "Platform/DNSSD/ServiceAdvertiser.h"
#include "Platform/DNSSD/ServiceBrowser.h"

#include <QFile>
#include <QScopeGuard>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>

#include <memory>

namespace platform {
namespace {

constexpr int kTimeoutMs = 60'000;

bool daemons(const char* action) {
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral(QUILLO_DNSSD_DAEMONS), {QString::fromLatin1(action)});
    return script.waitForFinished(kTimeoutMs * 3) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}

// Whether a browse finds a service on `port`, a new browser after each one that fails.
bool foundOnPort(quint16 port) {
    bool found = false;
    std::unique_ptr<ServiceBrowser> browser;
    QTimer retry;
    retry.setSingleShot(true);
    retry.setInterval(500);
    const auto browse = [&] {
        browser = std::make_unique<ServiceBrowser>(QStringLiteral("_quillotodo._tcp"), QStringLiteral("local."));
        QObject::connect(browser.get(), &ServiceBrowser::resultsChanged, [&](const QList<ServiceEndpoint>& results) {
            for (const ServiceEndpoint& endpoint : results) found = found || endpoint.port == port;
        });
        // A browser that failed reports nothing more: another one, outside its signal.
        QObject::connect(browser.get(), &ServiceBrowser::failed, [&] { retry.start(); });
        browser->start();
    };
    QObject::connect(&retry, &QTimer::timeout, browse);
    browse();
    return QTest::qWaitFor([&] { return found; }, kTimeoutMs);
}

// The Avahi daemon's process id as scripts/dnssd-daemons recorded it.
pid_t avahiDaemon() {
    QFile started(qEnvironmentVariable("QUILLO_DNSSD_STATE") + QStringLiteral("/started"));
    if (!started.open(QIODevice::ReadOnly)) return 0;
    pid_t pid = 0;
    for (const QByteArray& line : started.readAll().split('\n'))
        if (line.startsWith("avahi-daemon ")) pid = line.mid(13).toInt();
    return pid;
}

TEST(DaemonStartedLaterTest, AnnouncedOnceTheDaemonRunsAndAgainAfterItRestarts) {
    ASSERT_EQ(qgetenv("QUILLO_PRIVATE_DNSSD"), "inside") << "run by testing/private-dnssd";
    QTcpServer service;
    ASSERT_TRUE(service.listen(QHostAddress::LocalHost));
    ServiceAdvertiser advertiser(QStringLiteral("QuilloToDo"), QStringLiteral("_quillotodo._tcp"),
                                 service.serverPort());
    QSignalSpy notAnnounced(&advertiser, &ServiceAdvertiser::notAnnounced);
    QSignalSpy announced(&advertiser, &ServiceAdvertiser::announced);
    advertiser.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notAnnounced.count() >= 1; }, kTimeoutMs));

    ASSERT_TRUE(daemons("start"));
    const auto stop = qScopeGuard([] { daemons("stop"); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return announced.count() == 1; }, kTimeoutMs));
    EXPECT_TRUE(foundOnPort(service.serverPort()));

    const pid_t first = avahiDaemon();
    ASSERT_GT(first, 0);
    ASSERT_EQ(::kill(first, SIGTERM), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ::kill(first, 0) != 0; }, kTimeoutMs));
    ASSERT_TRUE(daemons("start"));
    ASSERT_NE(avahiDaemon(), first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return announced.count() == 2; }, kTimeoutMs));
    EXPECT_TRUE(foundOnPort(service.serverPort()));
}

}  // namespace
}  // namespace platform
