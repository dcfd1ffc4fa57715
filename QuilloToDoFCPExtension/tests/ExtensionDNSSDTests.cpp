// The extension's client and the application's server through the real DNS-SD daemon that the
// dnssd fixture starts (scripts/dnssd-daemons), over real loopback sockets.
#include "QuilloToDoFCPExtension/ExtensionNetworkClient.h"
#include "QuilloToDoFCPExtension/ExtensionNetworkClientDelegate.h"
#include "QuilloToDoFCPExtension/QuilloToDoFCPExtensionViewController.h"

#include "QuilloToDo/IPC/TodoIPCServer.h"
#include "QuilloToDoKit/QuilloToDoModel/TodoIPCMessage.h"
#include "QuilloToDoKit/QuilloToDoModel/tests/ModelTestSupport.h"

#include "Platform/DNSSD/AvahiQtPoll.h"
#include "Platform/DNSSD/ServiceAdvertiser.h"
#include "Platform/DNSSD/ServiceBrowser.h"
#include "Platform/Foundation/UUID.h"
#include "Platform/SocketTable/SocketTable.h"
#include "testing/DNSSDTestLock.h"
#include "testing/TemporaryDirectory.h"
#include "testing/ToolRun.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/defs.h>

#include <QLabel>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace quillo {
namespace {

// Finding a service, a refused stale one and the client's 2 s restarts fit well within this.
constexpr int kTimeoutMs = 30'000;

std::vector<TodoItem> itemsNamed(int count, const std::string& text) {
    std::vector<TodoItem> items;
    TodoItem item = test::plausibleItem();
    item.text = text;
    items.assign(static_cast<std::size_t>(count), item);
    return items;
}

std::shared_ptr<const std::vector<TodoItem>> shared(const std::vector<TodoItem>& items) {
    return std::make_shared<const std::vector<TodoItem>>(items);
}

// Publishes DNS records as given through a connection of its own to the daemon, so that a service
// can be announced without the records that resolve it.
class RecordPublisher {
public:
    struct Record {
        std::string name;
        std::uint16_t type;
        std::string data;  // as on the wire
    };

    RecordPublisher() {
        int error = 0;
        client_ = avahi_client_new(
            poll_.get(), AvahiClientFlags{}, [](AvahiClient*, AvahiClientState, void*) {}, nullptr, &error);
        EXPECT_NE(client_, nullptr) << error;
    }
    ~RecordPublisher() {
        if (client_) avahi_client_free(client_);  // withdraws every group
    }

    // The records as one group; true once the daemon has established it.
    bool publish(const std::vector<Record>& records) {
        if (!client_) return false;
        AvahiEntryGroup* group = avahi_entry_group_new(
            client_, [](AvahiEntryGroup*, AvahiEntryGroupState, void*) {}, nullptr);
        if (!group) return false;
        for (const Record& record : records) {
            if (avahi_entry_group_add_record(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags{},
                                             record.name.c_str(), AVAHI_DNS_CLASS_IN, record.type, 120,
                                             record.data.data(), record.data.size()) < 0)
                return false;
        }
        if (avahi_entry_group_commit(group) < 0) return false;
        return QTest::qWaitFor([&] { return avahi_entry_group_get_state(group) == AVAHI_ENTRY_GROUP_ESTABLISHED; },
                               kTimeoutMs);
    }

    std::string hostName() const { return client_ ? avahi_client_get_host_name_fqdn(client_) : ""; }

    // A domain name as DNS writes it: each label after its length, then a zero.
    static std::string wireName(const std::string& name) {
        std::string wire;
        for (std::size_t start = 0; start < name.size();) {
            const std::size_t dot = std::min(name.find('.', start), name.size());
            wire += static_cast<char>(dot - start);
            wire += name.substr(start, dot - start);
            start = dot + 1;
        }
        return wire + '\0';
    }

private:
    platform::AvahiQtPoll poll_;
    AvahiClient* client_ = nullptr;
};

class ReceivedLists final : public ExtensionNetworkClientDelegate {
public:
    void didReceive(std::vector<TodoItem> items) override { lists.push_back(std::move(items)); }
    std::vector<std::vector<TodoItem>> lists;
};

// Starts `program` with `arguments`, as another user (setpriv) when `user` is given.
void startAs(QProcess& process, const char* user, const QString& program, const QStringList& arguments) {
    if (!user) {
        process.start(program, arguments);
        return;
    }
    process.start(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid=%1").arg(user), QStringLiteral("--regid=%1").arg(user),
                              QStringLiteral("--clear-groups"), program} +
                      arguments);
}

// Another copy's server, in a process of its own (as another user when `user` is given): python3
// listening on loopback and sending `line` to every connection. With `acceptLate`, it accepts the
// first connection only once accept() has been called here.
class OtherServer {
public:
    explicit OtherServer(const std::string& line, const char* user = nullptr, bool acceptLate = false) {
        const char* script = R"(
import socket, sys
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen()
print(server.getsockname()[1], flush=True)
if sys.argv[2] == "late":
    sys.stdin.readline()
peers = []
while True:
    peer, _ = server.accept()
    peers.append(peer)
    try:
        peer.sendall(sys.argv[1].encode() + b"\n")
    except OSError:
        pass
)";
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        startAs(process_, user, QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QString::fromUtf8(script), QString::fromStdString(line),
                 acceptLate ? QStringLiteral("late") : QStringLiteral("at-once")});
        EXPECT_TRUE(QTest::qWaitFor([&] { return process_.canReadLine(); }, kTimeoutMs));
        port_ = static_cast<quint16>(process_.readLine().trimmed().toUInt());
        EXPECT_NE(port_, 0);
        announcement_ = std::make_unique<platform::ServiceAdvertiser>(QStringLiteral("QuilloToDo"),
                                                                      QStringLiteral("_quillotodo._tcp"), port_);
        announcement_->start();
    }
    ~OtherServer() {
        process_.kill();
        process_.waitForFinished(kTimeoutMs);
    }

    quint16 port() const noexcept { return port_; }
    void accept() { process_.write("\n"); }

private:
    QProcess process_;
    quint16 port_ = 0;
    std::unique_ptr<platform::ServiceAdvertiser> announcement_;
};

// `avahi-publish` announcing a service of the type under `name` on `port` (as another user when
// `user` is given) until it goes.
class AvahiPublish {
public:
    AvahiPublish(const QString& name, quint16 port, const char* user = nullptr) {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        startAs(process_, user, QStringLiteral("avahi-publish"),
                {QStringLiteral("-s"), name, QStringLiteral("_quillotodo._tcp"), QString::number(port)});
        QByteArray said;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                said += process_.readAll();
                return said.contains("Established");
            },
            kTimeoutMs))
            << said.toStdString();
    }
    ~AvahiPublish() {
        process_.terminate();  // withdraws the service as it ends
        process_.waitForFinished(kTimeoutMs);
    }

private:
    QProcess process_;
};

// A second copy of this user: quillotodo-serve on the demo library.
class SecondCopy {
public:
    SecondCopy() {
        const auto made =
            testing::runCommand(std::string(QUILLOTODO_DEMO_LIBRARY_TOOL) + " " + testing::shellQuoted(folder_.path()));
        EXPECT_EQ(made.status, 0);
        process_.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        process_.start(QStringLiteral(QUILLOTODO_SERVE_TOOL), {QString::fromStdString(made.output).trimmed()});
        EXPECT_TRUE(QTest::qWaitFor([&] { return process_.readAllStandardError().contains("serving"); }, kTimeoutMs));
    }
    ~SecondCopy() {
        process_.kill();
        process_.waitForFinished(kTimeoutMs);
    }

private:
    testing::TemporaryDirectory folder_;
    QProcess process_;
};

// A service name no other test announces.
QString strayName() {
    return QStringLiteral("Stray %1").arg(QString::fromStdString(platform::UUID::random().uuidString().substr(0, 8)));
}

// Every report of the client's browsers, heard after the client has chosen from it, with the
// connections the client held then.
class Reports {
public:
    struct Report {
        QList<platform::ServiceEndpoint> results;
        QList<QTcpSocket*> connections;
    };

    explicit Reports(const ExtensionNetworkClient& client) : client_(client) {}

    // Until a report satisfies `holds`; that report.
    std::optional<Report> waitFor(const std::function<bool(const QList<platform::ServiceEndpoint>&)>& holds) {
        std::optional<Report> found;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                for (auto* browser : client_.findChildren<platform::ServiceBrowser*>()) {
                    if (heard_.contains(browser)) continue;
                    heard_.insert(browser);
                    QObject::connect(browser, &platform::ServiceBrowser::resultsChanged, browser,
                                     [this](const QList<platform::ServiceEndpoint>& results) {
                                         reports_.push_back({results, client_.findChildren<QTcpSocket*>()});
                                     });
                }
                for (; !found && next_ < reports_.size(); ++next_)
                    if (holds(reports_[next_].results)) found = reports_[next_];
                return found.has_value();
            },
            kTimeoutMs));
        return found;
    }

private:
    const ExtensionNetworkClient& client_;
    QSet<const platform::ServiceBrowser*> heard_;
    std::vector<Report> reports_;
    std::size_t next_ = 0;
};

bool holdsPort(const QList<platform::ServiceEndpoint>& results, quint16 port) {
    return std::any_of(results.begin(), results.end(), [&](const auto& endpoint) { return endpoint.port == port; });
}

bool holdsName(const QList<platform::ServiceEndpoint>& results, const QString& name) {
    return std::any_of(results.begin(), results.end(), [&](const auto& endpoint) { return endpoint.name == name; });
}

// Once the client's browser has found the service on `port`, and the client had time to connect to
// it and receive its list, had it chosen it.
bool seenAndLeftAlone(const ExtensionNetworkClient& client, quint16 port) {
    const bool seen = QTest::qWaitFor(
        [&] {
            for (const auto* browser : client.findChildren<platform::ServiceBrowser*>())
                for (const auto& endpoint : browser->results())
                    if (endpoint.port == port) return true;
            return false;
        },
        kTimeoutMs);
    QTest::qWait(1'000);
    return seen;
}

class ExtensionDNSSDTest : public ::testing::Test {
protected:
    // The panel's settings folder is one of the test's own, and the test process is the copy of
    // QuilloToDo that uses it, holding its lock as the application does: the panel takes the test's
    // servers, not other copies that run on this machine meanwhile.
    ExtensionDNSSDTest() : savedConfig_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config_.path().string()));
        std::filesystem::create_directories(config_.path() / "QuilloToDo");
        lockFile_ =
            ::open((config_.path() / "QuilloToDo" / "QuilloToDo.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_EQ(::flock(lockFile_, LOCK_EX | LOCK_NB), 0);
    }
    ~ExtensionDNSSDTest() override {
        if (lockFile_ >= 0) ::close(lockFile_);
        if (savedConfig_.isNull()) {
            qunsetenv("XDG_CONFIG_HOME");
        } else {
            qputenv("XDG_CONFIG_HOME", savedConfig_);
        }
    }

    // No copy holds the panel's lock any more.
    void releaseLock() { ::close(std::exchange(lockFile_, -1)); }

    bool waitForList(const std::vector<TodoItem>& expected) {
        return QTest::qWaitFor([&] { return !received_.lists.empty() && received_.lists.back() == expected; },
                               kTimeoutMs);
    }

    test::DNSSDTestLock lock_;
    testing::TemporaryDirectory config_;
    QByteArray savedConfig_;
    int lockFile_ = -1;
    ReceivedLists received_;
};

// While the system bus's socket is not there, no daemon answers and the panel says why it waits; once
// the socket is (a link to the real one), the next browse, 2 s later, takes that back. libdbus reads
// the bus address once a process, so the address stays and what it names changes.
TEST_F(ExtensionDNSSDTest, PanelSaysWhileNoDaemonAnswersAndStopsOnceOneDoes) {
    const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    const std::filesystem::path systemBus = address.startsWith("unix:path=")
                                                ? std::filesystem::path(address.mid(10).toStdString())
                                                : std::filesystem::path("/run/dbus/system_bus_socket");
    testing::TemporaryDirectory folder;
    const std::filesystem::path link = folder.path() / "system_bus_socket";
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + QByteArray::fromStdString(link.string()));

    QuilloToDoFCPExtensionViewController panel(nullptr, [] {});
    const QLabel* note = panel.dnssdNoteLabel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return note->isVisibleTo(&panel); }, kTimeoutMs));
    std::filesystem::create_symlink(systemBus, link);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !note->isVisibleTo(&panel); }, kTimeoutMs));
    if (address.isNull()) {
        qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    } else {
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    }
}

TEST_F(ExtensionDNSSDTest, ClientFindsTheServerReceivesItsListAndFollowsItsRestart) {
    auto server = std::make_unique<TodoIPCServer>();
    server->start();
    const auto first = itemsNamed(2, "First");
    server->publish(shared(first));

    ExtensionNetworkClient client;
    client.setDelegate(&received_);
    client.start();
    EXPECT_TRUE(waitForList(first));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->connectedExtensionCount() == 1; }, kTimeoutMs));

    server.reset();
    server = std::make_unique<TodoIPCServer>();
    server->start();
    const auto second = itemsNamed(1, "Second");
    server->publish(shared(second));
    EXPECT_TRUE(waitForList(second));
}

// One line of about 8,000 items is already larger than 4 MiB.
TEST_F(ExtensionDNSSDTest, ListOfMoreThanFourMebibytesArrives) {
    TodoIPCServer server;
    server.start();
    const auto items = itemsNamed(9'000, "A marker with a text of ordinary length");
    ASSERT_GT(encodeMessage(TodoIPCMessage::todoList(items)).size(), std::size_t{4 * 1024 * 1024});
    server.publish(shared(items));

    ExtensionNetworkClient client;
    client.setDelegate(&received_);
    client.start();
    EXPECT_TRUE(waitForList(items));
}

// A server that is cut off in the middle of a line, then another that sends its list first thing: the
// half line must not be glued to the new connection's first line.
TEST_F(ExtensionDNSSDTest, EachConnectionStartsWithAnEmptyReceiveBuffer) {
    const auto items = itemsNamed(1, "After the cut");
    QTcpServer cut;
    ASSERT_TRUE(cut.listen(QHostAddress::LocalHost));
    auto cutAnnouncement = std::make_unique<platform::ServiceAdvertiser>(
        QStringLiteral("QuilloToDo"), QStringLiteral("_quillotodo._tcp"), cut.serverPort());
    cutAnnouncement->start();

    QTcpServer whole;
    std::unique_ptr<platform::ServiceAdvertiser> wholeAnnouncement;
    QTcpSocket* wholeConnection = nullptr;
    QObject::connect(&cut, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = cut.nextPendingConnection();
        socket->write(R"({"todoList":{"_0":[)");
        socket->disconnectFromHost();
        cut.close();
        cutAnnouncement.reset();
        ASSERT_TRUE(whole.listen(QHostAddress::LocalHost));
        wholeAnnouncement = std::make_unique<platform::ServiceAdvertiser>(
            QStringLiteral("QuilloToDo"), QStringLiteral("_quillotodo._tcp"), whole.serverPort());
        wholeAnnouncement->start();
    });
    QObject::connect(&whole, &QTcpServer::newConnection, [&] {
        wholeConnection = whole.nextPendingConnection();
        wholeConnection->write(QByteArray::fromStdString(encodeMessage(TodoIPCMessage::todoList(items)) + "\n"));
    });

    ExtensionNetworkClient client;
    client.setDelegate(&received_);
    client.start();
    EXPECT_TRUE(waitForList(items));
    // The client introduced itself on the new connection.
    ASSERT_NE(wholeConnection, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wholeConnection->canReadLine(); }, kTimeoutMs));
    EXPECT_EQ(wholeConnection->readLine(), QByteArray(R"({"hello":{"appName":"QuilloToDoFCPExtension"}})"
                                                      "\n"));
}

// The service's name is announced before the records that resolve it exist: the daemon gives up on
// the resolve (after its own timeout), and the browser tries again until the client connects.
TEST_F(ExtensionDNSSDTest, AServiceThatFailedToResolveIsResolvedAgain) {
    TodoIPCServer server(nullptr, TodoIPCServer::Announcement::none);
    server.start();
    const auto items = itemsNamed(1, "Resolved at last");
    server.publish(shared(items));

    // A name of its own: a service that some other program announces as "QuilloToDo" would resolve.
    const std::string name = "QuilloToDo " + platform::UUID::random().uuidString().substr(0, 8);
    const std::string instance = name + "._quillotodo._tcp.local";
    RecordPublisher records;
    ASSERT_TRUE(records.publish({{"_quillotodo._tcp.local", AVAHI_DNS_TYPE_PTR, RecordPublisher::wireName(instance)}}));
    ExtensionNetworkClient client;
    client.setDelegate(&received_);
    client.start();
    // Each browser the client makes is heard.
    QStringList unresolved;
    QSet<const platform::ServiceBrowser*> heard;
    const auto failedToResolveOurs = [&] {
        for (auto* browser : client.findChildren<platform::ServiceBrowser*>()) {
            if (heard.contains(browser)) continue;
            heard.insert(browser);
            QObject::connect(browser, &platform::ServiceBrowser::resolveFailed, browser,
                             [&unresolved](const QString& failed) { unresolved.append(failed); });
        }
        return unresolved.contains(QString::fromStdString(name));
    };
    ASSERT_TRUE(QTest::qWaitFor(failedToResolveOurs, kTimeoutMs));

    // The name stays announced as it was; only the records that resolve it come.
    const quint16 port = server.port();
    const std::string service = {0, 0, 0, 0, static_cast<char>(port >> 8), static_cast<char>(port & 0xFF)};
    ASSERT_TRUE(
        records.publish({{instance, AVAHI_DNS_TYPE_SRV, service + RecordPublisher::wireName(records.hostName())},
                         {instance, AVAHI_DNS_TYPE_TXT, std::string(1, '\0')}}));
    EXPECT_TRUE(waitForList(items));
}

TEST_F(ExtensionDNSSDTest, PanelShowsTheServersListAndItsReleaseClosesTheConnection) {
    TodoIPCServer server;
    server.start();
    const auto items = itemsNamed(3, "On the panel");
    server.publish(shared(items));

    auto panel = std::make_unique<QuilloToDoFCPExtensionViewController>(nullptr, [] {});
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->items() == items; }, kTimeoutMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.connectedExtensionCount() == 1; }, kTimeoutMs));
    panel.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.connectedExtensionCount() == 0; }, kTimeoutMs));
}

// Another user's copy announced first is left alone: the panel shows its own user's list only.
TEST_F(ExtensionDNSSDTest, ClientTakesOnlyAServerOfItsOwnUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root runs a server as another user";
    const auto theirs = itemsNamed(1, "Another user's");
    OtherServer other(encodeMessage(TodoIPCMessage::todoList(theirs)), "65534");
    ExtensionNetworkClient client;
    client.setDelegate(&received_);
    client.start();
    ASSERT_TRUE(seenAndLeftAlone(client, other.port()));
    EXPECT_TRUE(received_.lists.empty());

    TodoIPCServer server;
    server.start();
    const auto ours = itemsNamed(2, "Ours");
    server.publish(shared(ours));
    EXPECT_TRUE(waitForList(ours));
    EXPECT_EQ(std::count(received_.lists.begin(), received_.lists.end(), theirs), 0);
}

// Two copies of this user announced: the panel takes the one of its settings folder, the copy that
// holds its lock (the test process, whose server it is), whichever is found first.
TEST_F(ExtensionDNSSDTest, OfTwoCopiesOfItsUserTheClientTakesTheOneOfItsSettingsFolder) {
    const auto otherCopys = itemsNamed(1, "Another settings folder's");
    OtherServer other(encodeMessage(TodoIPCMessage::todoList(otherCopys)));
    ExtensionNetworkClient client;
    client.setDelegate(&received_);
    client.start();
    ASSERT_TRUE(seenAndLeftAlone(client, other.port()));
    EXPECT_TRUE(received_.lists.empty());

    TodoIPCServer server;
    server.start();
    const auto ours = itemsNamed(2, "Ours");
    server.publish(shared(ours));
    EXPECT_TRUE(waitForList(ours));
    EXPECT_EQ(std::count(received_.lists.begin(), received_.lists.end(), otherCopys), 0);
}

// Announced after the application: another copy of the user, another user's copy and a bare
// announcement. The client chooses from all of them at once and takes the copy holding its lock.
TEST_F(ExtensionDNSSDTest, ClientTakesItsCopyWhateverElseIsAnnouncedAfterIt) {
    const char* otherUser = ::geteuid() == 0 ? "65534" : nullptr;
    TodoIPCServer server;
    server.start();
    const auto ours = itemsNamed(2, "Ours");
    server.publish(shared(ours));
    const SecondCopy second;
    const AvahiPublish stray(strayName(), 9, otherUser);
    std::unique_ptr<OtherServer> theirs;
    if (otherUser) theirs = std::make_unique<OtherServer>("{}", otherUser);
    platform::ServiceBrowser probe(QStringLiteral("_quillotodo._tcp"), QStringLiteral("local."));
    probe.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.results().size() >= (otherUser ? 4 : 3); }, kTimeoutMs));

    ExtensionNetworkClient client;
    client.setDelegate(&received_);
    client.start();
    EXPECT_TRUE(waitForList(ours));
    EXPECT_EQ(received_.lists.size(), 1U);
}

// Two copies of the user, neither holding the panel's lock: the client takes neither, also when one
// is reported before the other; once one goes, it takes the one there is.
TEST_F(ExtensionDNSSDTest, OfSeveralCopiesNoneHoldingItsLockTheClientTakesNone) {
    releaseLock();
    const auto firsts = itemsNamed(1, "First copy's");
    const auto seconds = itemsNamed(1, "Second copy's");
    auto first = std::make_unique<OtherServer>(encodeMessage(TodoIPCMessage::todoList(firsts)));
    const OtherServer second(encodeMessage(TodoIPCMessage::todoList(seconds)));
    const quint16 firstPort = first->port();
    // Both announced before the client starts: a copy announced later is the only one until then.
    platform::ServiceBrowser probe(QStringLiteral("_quillotodo._tcp"), QStringLiteral("local."));
    probe.start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return holdsPort(probe.results(), firstPort) && holdsPort(probe.results(), second.port()); },
        kTimeoutMs));

    ExtensionNetworkClient client;
    client.setDelegate(&received_);
    client.start();
    Reports reports(client);
    const auto both = reports.waitFor(
        [&](const auto& results) { return holdsPort(results, firstPort) && holdsPort(results, second.port()); });
    ASSERT_TRUE(both);
    EXPECT_TRUE(both->connections.isEmpty());
    EXPECT_TRUE(received_.lists.empty());

    first.reset();
    EXPECT_TRUE(waitForList(seconds));
    EXPECT_EQ(std::count(received_.lists.begin(), received_.lists.end(), firsts), 0);
}

// Another user announces and withdraws a service, again and again: the connected client keeps its
// one connection, and the server accepts no other.
TEST_F(ExtensionDNSSDTest, AConnectedClientStaysWhileOthersAnnounceAndWithdraw) {
    TodoIPCServer server;
    server.start();
    const auto ours = itemsNamed(1, "Ours");
    server.publish(shared(ours));
    ExtensionNetworkClient client;
    client.setDelegate(&received_);
    client.start();
    ASSERT_TRUE(waitForList(ours));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.connectedExtensionCount() == 1; }, kTimeoutMs));
    const QList<QTcpSocket*> connection = client.findChildren<QTcpSocket*>();
    ASSERT_EQ(connection.size(), 1);
    int countChanges = 0;
    QObject::connect(&server, &TodoIPCServer::connectedExtensionCountChanged, [&] { ++countChanges; });

    Reports reports(client);
    for (int round = 0; round < 8; ++round) {
        const QString name = strayName();
        auto stray = std::make_unique<AvahiPublish>(name, server.port(), ::geteuid() == 0 ? "65534" : nullptr);
        const auto announced = reports.waitFor([&](const auto& results) { return holdsName(results, name); });
        ASSERT_TRUE(announced);
        EXPECT_EQ(announced->connections, connection);
        stray.reset();
        const auto withdrawn = reports.waitFor([&](const auto& results) { return !holdsName(results, name); });
        ASSERT_TRUE(withdrawn);
        EXPECT_EQ(withdrawn->connections, connection);
    }
    EXPECT_EQ(countChanges, 0);
    EXPECT_EQ(received_.lists.size(), 1U);
}

// A server that accepts late: its end has no owner to tell until then (older kernels say uid 0),
// so the client checks it once the server's first line has come, and keeps the connection.
TEST_F(ExtensionDNSSDTest, ClientTakesAServerThatAcceptsLate) {
    releaseLock();
    const auto late = itemsNamed(1, "Accepted late");
    OtherServer server(encodeMessage(TodoIPCMessage::todoList(late)), nullptr, true);
    ExtensionNetworkClient client;
    client.setDelegate(&received_);
    client.start();
    QTcpSocket* connection = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto sockets = client.findChildren<QTcpSocket*>();
            connection = sockets.size() == 1 ? sockets.first() : nullptr;
            return connection && connection->state() == QAbstractSocket::ConnectedState;
        },
        kTimeoutMs));
    const auto notAccepted = platform::sockettable::otherEnd(static_cast<int>(connection->socketDescriptor()));
    ASSERT_TRUE(notAccepted);
    EXPECT_EQ(notAccepted->inode, 0U);

    server.accept();
    EXPECT_TRUE(waitForList(late));
    EXPECT_EQ(client.findChildren<QTcpSocket*>(), QList<QTcpSocket*>{connection});
}

}  // namespace
}  // namespace quillo
