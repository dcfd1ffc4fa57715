#include "QuilloToDo/IPC/TodoIPCServer.h"

#include "QuilloToDo/IPC/LoopbackConnection.h"
#include "QuilloToDo/IPC/LoopbackListener.h"

#include "QuilloToDoKit/QuilloToDoModel/TodoIPCMessage.h"
#include "QuilloToDoKit/QuilloToDoModel/tests/ModelTestSupport.h"

#include "Platform/SocketTable/SocketTable.h"
#include "Platform/SystemLog/SystemLog.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillo {
namespace {

using namespace std::chrono_literals;

constexpr int kTimeoutMs = 20'000;

std::string line(const TodoIPCMessage& message) { return encodeMessage(message); }

std::vector<TodoItem> twoItems() {
    TodoItem second = test::bareChapter();
    second.id = *platform::UUID::parse("0D5F4D2B-8F8B-4C55-9E0B-1B2C3D4E5F60");
    return {test::plausibleItem(), second};
}

// A plain socket connected to the server, for peers that must not read (or must not make a descriptor
// while connecting): `fd` made beforehand, or a new one.
// A socket whose receive buffer is small: what a peer does not read soon fills it.
int socketThatTakesLittle() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_GE(fd, 0);
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    return fd;
}

int connectRaw(quint16 port, int fd = ::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return fd;
}

// The next line that is not empty (the panel skips empty ones) on a plain socket, read without
// blocking the event loop the server runs on.
std::string readLine(int fd) {
    std::string text;
    const bool arrived = QTest::qWaitFor(
        [&] {
            char c = 0;
            while (::recv(fd, &c, 1, MSG_DONTWAIT) == 1) {
                if (c == '\n' && !text.empty()) return true;
                if (c != '\n') text += c;
            }
            return false;
        },
        kTimeoutMs);
    EXPECT_TRUE(arrived) << "no line arrived";
    return text;
}

// The next `count` bytes on a plain socket, read without blocking the event loop.
std::string readBytes(int fd, std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t got = 0;
    const bool arrived = QTest::qWaitFor(
        [&] {
            const ssize_t read = ::recv(fd, bytes.data() + got, count - got, MSG_DONTWAIT);
            if (read > 0) got += static_cast<std::size_t>(read);
            return got == count;
        },
        kTimeoutMs);
    EXPECT_TRUE(arrived) << got << " of " << count << " bytes arrived";
    return bytes;
}

// Reads and drops what arrives on a plain socket until the server closes it.
bool waitForClose(int fd) {
    return QTest::qWaitFor(
        [&] {
            std::array<char, 65'536> chunk;
            for (;;) {
                const ssize_t got = ::recv(fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
                if (got == 0 || (got < 0 && errno != EAGAIN)) return true;
                if (got < 0) return false;
            }
        },
        kTimeoutMs);
}

// One extension's side of a connection: a real socket that collects whole lines.
class Client {
public:
    explicit Client(quint16 port) {
        socket_.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(socket_.waitForConnected(kTimeoutMs));
    }

    void write(const QByteArray& bytes) {
        socket_.write(bytes);
        socket_.flush();
    }

    // The next line, without its line feed; fails the test after the timeout.
    std::string nextLine() {
        const bool arrived = QTest::qWaitFor([&] { return socket_.canReadLine(); }, kTimeoutMs);
        EXPECT_TRUE(arrived) << "no line arrived";
        if (!arrived) return {};
        QByteArray text = socket_.readLine();
        text.chop(1);
        return text.toStdString();
    }

    bool waitForDisconnect() {
        return QTest::qWaitFor([&] { return socket_.state() == QAbstractSocket::UnconnectedState; }, kTimeoutMs);
    }

    QTcpSocket& socket() { return socket_; }

private:
    QTcpSocket socket_;
};

class TodoIPCServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_.start();
        ASSERT_NE(server_.port(), 0);
    }

    std::unique_ptr<Client> connectClient() {
        const int before = server_.connectedExtensionCount();
        auto client = std::make_unique<Client>(server_.port());
        EXPECT_TRUE(QTest::qWaitFor([&] { return server_.connectedExtensionCount() == before + 1; }, kTimeoutMs));
        return client;
    }

    void publish(std::vector<TodoItem> items) {
        server_.publish(std::make_shared<const std::vector<TodoItem>>(std::move(items)));
    }
    // Publishes and waits until the list is stored and sent.
    bool publishAndWait(std::vector<TodoItem> items) {
        QSignalSpy published(&server_, &TodoIPCServer::listPublished);
        publish(std::move(items));
        return QTest::qWaitFor([&] { return published.count() == 1; }, kTimeoutMs);
    }

    bool waitForCount(int count) {
        return QTest::qWaitFor([&] { return server_.connectedExtensionCount() == count; }, kTimeoutMs);
    }

    std::vector<std::string> logged_;
    platform::systemlog::Capture capture_{[this](std::string_view text) { logged_.emplace_back(text); }};
    // How long a connection has been idle is read from this clock, which only the test moves.
    std::chrono::steady_clock::time_point now_ = std::chrono::steady_clock::now();
    TodoIPCServer server_{nullptr, TodoIPCServer::Announcement::none, [this] { return now_; }};
};

const std::string kHello = R"({"hello":{"appName":"QuilloToDo"}})";
const std::string kEmptyList = R"({"todoList":{"_0":[]}})";
const QByteArray kRefresh = R"({"requestRefresh":{}})"
                            "\n";

TEST_F(TodoIPCServerTest, GreetsWithHelloAloneWhileNothingIsPublishedAndWithTheLastListAfterwards) {
    auto early = connectClient();
    EXPECT_EQ(early->nextLine(), kHello);
    // The next line answers the refresh: no list came between.
    early->write(kRefresh);
    EXPECT_EQ(early->nextLine(), kEmptyList);

    publish(twoItems());
    EXPECT_EQ(early->nextLine(), line(TodoIPCMessage::todoList(twoItems())));

    auto late = connectClient();
    EXPECT_EQ(late->nextLine(), kHello);
    const TodoIPCMessage received = decodeMessage(late->nextLine());
    EXPECT_EQ(std::get<TodoIPCMessage::TodoList>(received.payload()).items, twoItems());
}

TEST_F(TodoIPCServerTest, SecondStartKeepsTheListener) {
    const quint16 port = server_.port();
    server_.start();
    EXPECT_EQ(server_.port(), port);
}

TEST_F(TodoIPCServerTest, EveryConnectionReceivesTheSameBytesOfEachPublishAndOfEachRefresh) {
    auto first = connectClient();
    auto second = connectClient();
    EXPECT_EQ(first->nextLine(), kHello);
    EXPECT_EQ(second->nextLine(), kHello);

    publish(twoItems());
    const std::string expected = line(TodoIPCMessage::todoList(twoItems()));
    EXPECT_EQ(first->nextLine(), expected);
    EXPECT_EQ(second->nextLine(), expected);

    // One asks; both receive.
    first->write(kRefresh);
    EXPECT_EQ(first->nextLine(), expected);
    EXPECT_EQ(second->nextLine(), expected);
}

TEST_F(TodoIPCServerTest, LinesAreSplitAcrossReadsMergedWithinOneAndEmptyOrInvalidOnesSkipped) {
    auto client = connectClient();
    EXPECT_EQ(client->nextLine(), kHello);

    client->write(R"({"requestRe)");
    QTest::qWait(50);  // a separate read on the server, whatever the timing: the result is the same
    client->write(
        "fresh\":{}}\n\nnot json\n"
        R"({"jumpTo":{"timelineID":"t","seconds":1}})"
        "\n"
        R"({"setCompleted":{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","completed":true}})"
        "\n" +
        kRefresh + R"({"requestRefresh":{}})");
    // Requests read at once get one answer.
    EXPECT_EQ(client->nextLine(), kEmptyList);
    // The tail waits for its line feed; the connection stayed open through the bad line.
    client->write("\n");
    EXPECT_EQ(client->nextLine(), kEmptyList);
    publish(twoItems());  // nothing else came before it
    EXPECT_EQ(client->nextLine(), line(TodoIPCMessage::todoList(twoItems())));
    EXPECT_EQ(server_.connectedExtensionCount(), 1);
    EXPECT_TRUE(logged_.empty());
}

// The list is encoded off the main thread. Meanwhile a connection is greeted and a refresh answered
// with the last list ready; a list still encoding when a newer one is published is never sent, and
// the server keeps nothing of the items it was given.
TEST_F(TodoIPCServerTest, ListsAreSentInTheOrderPublishedAndTheLastReadyOneMeanwhile) {
    auto early = connectClient();
    EXPECT_EQ(early->nextLine(), kHello);
    ASSERT_TRUE(publishAndWait(twoItems()));
    const std::string two = line(TodoIPCMessage::todoList(twoItems()));
    EXPECT_EQ(early->nextLine(), two);

    auto* encoder = server_.findChild<QThreadPool*>();
    ASSERT_NE(encoder, nullptr);
    QSemaphore held;
    const auto releaseAtEnd = qScopeGuard([&held] { held.release(); });  // the server waits for it when it goes
    encoder->start([&held] { held.acquire(); });
    QSignalSpy published(&server_, &TodoIPCServer::listPublished);
    publish({test::plausibleItem()});
    auto newest = std::make_shared<const std::vector<TodoItem>>(std::vector{test::bareChapter()});
    const std::weak_ptr<const std::vector<TodoItem>> given = newest;
    server_.publish(std::move(newest));

    auto late = connectClient();
    EXPECT_EQ(late->nextLine(), kHello);
    EXPECT_EQ(late->nextLine(), two);
    early->write(kRefresh);
    EXPECT_EQ(early->nextLine(), two);
    EXPECT_EQ(late->nextLine(), two);

    held.release();
    const std::string newestLine = line(TodoIPCMessage::todoList({test::bareChapter()}));
    EXPECT_EQ(early->nextLine(), newestLine);
    EXPECT_EQ(late->nextLine(), newestLine);
    EXPECT_EQ(published.count(), 1);
    EXPECT_TRUE(given.expired());
    // Nothing came after it: the next line answers this refresh.
    late->write(kRefresh);
    EXPECT_EQ(early->nextLine(), newestLine);
    EXPECT_EQ(late->nextLine(), newestLine);
}

// Published with no connection open, a list does not wait beside the last one: a connection accepted
// while it is encoded is greeted with `hello` alone, its refresh goes unanswered until then, and the
// new list is the first it receives.
TEST_F(TodoIPCServerTest, WithNobodyConnectedTheLastListGoesWhenTheNextIsPublished) {
    ASSERT_TRUE(publishAndWait(twoItems()));
    auto* encoder = server_.findChild<QThreadPool*>();
    ASSERT_NE(encoder, nullptr);
    QSemaphore held;
    const auto releaseAtEnd = qScopeGuard([&held] { held.release(); });
    encoder->start([&held] { held.acquire(); });
    QSignalSpy published(&server_, &TodoIPCServer::listPublished);
    publish({test::bareChapter()});

    auto late = connectClient();
    EXPECT_EQ(late->nextLine(), kHello);
    late->write(kRefresh);
    QTest::qWait(100);  // a line sent now would be there by the time the new list is
    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return published.count() == 1; }, kTimeoutMs));
    EXPECT_EQ(late->nextLine(), line(TodoIPCMessage::todoList({test::bareChapter()})));
    // The next line answers this refresh.
    late->write(kRefresh);
    EXPECT_EQ(late->nextLine(), line(TodoIPCMessage::todoList({test::bareChapter()})));
}

// A server that goes while a list is encoded lets go of the list and sends nothing after it is gone.
TEST_F(TodoIPCServerTest, AServerGoesWhileItEncodesAList) {
    auto items = std::make_shared<std::vector<TodoItem>>(40, test::plausibleItem());
    for (TodoItem& item : *items) item.text = std::string(1024 * 1024, 'a');
    const std::weak_ptr<const std::vector<TodoItem>> given = items;
    auto going = std::make_unique<TodoIPCServer>(nullptr, TodoIPCServer::Announcement::none);
    going->publish(std::move(items));
    going.reset();
    QCoreApplication::processEvents();  // what it left behind, if anything
    EXPECT_TRUE(given.expired());
}

// The limit applies to everything held after a read, before lines are split off: a line and its line
// feed fit when together they are at most the limit.
TEST_F(TodoIPCServerTest, InputOfTheLimitIsReadAndOneByteMoreDropsTheConnection) {
    const QByteArray atLimit = QByteArray(TodoIPCServer::kReceiveLimit - kRefresh.size() - 1, 'x') + "\n" + kRefresh;
    ASSERT_EQ(atLimit.size(), TodoIPCServer::kReceiveLimit);

    auto patient = connectClient();
    EXPECT_EQ(patient->nextLine(), kHello);
    patient->write(atLimit);
    EXPECT_EQ(patient->nextLine(), kEmptyList);
    EXPECT_TRUE(logged_.empty());

    auto flooding = connectClient();
    EXPECT_EQ(flooding->nextLine(), kHello);
    flooding->write("x" + atLimit);
    EXPECT_TRUE(flooding->waitForDisconnect());
    EXPECT_TRUE(waitForCount(1));
    EXPECT_EQ(logged_, std::vector<std::string>{
                           "[TodoIPCServer] Dropping connection: unterminated message exceeds 1048576 bytes"});
}

TEST_F(TodoIPCServerTest, CountFollowsConnectionsOpenedClosedAndAborted) {
    QSignalSpy changes(&server_, &TodoIPCServer::connectedExtensionCountChanged);
    auto first = connectClient();
    auto second = connectClient();
    auto third = connectClient();
    EXPECT_EQ(server_.connectedExtensionCount(), 3);

    first->socket().abort();
    EXPECT_TRUE(waitForCount(2));
    second->socket().disconnectFromHost();
    EXPECT_TRUE(waitForCount(1));
    third.reset();
    EXPECT_TRUE(waitForCount(0));

    std::vector<int> reported;
    for (const auto& change : changes) reported.push_back(change.at(0).toInt());
    EXPECT_EQ(reported, (std::vector<int>{1, 2, 3, 2, 1, 0}));
}

// The end of the peer's stream ends only the reading: the peer still gets the list and every later
// one until a send to it fails. Once it is owed nothing it is no longer counted (a closed panel is
// counted off at once, not when the reset that the probe brings back arrives).
TEST_F(TodoIPCServerTest, APeerThatEndsItsStreamIsServedUntilASendFailsAndCountedOffOnceOwedNothing) {
    ASSERT_TRUE(publishAndWait(twoItems()));
    QSignalSpy changes(&server_, &TodoIPCServer::connectedExtensionCountChanged);
    const int fd = connectRaw(server_.port());
    const std::string hello = line(TodoIPCMessage::hello("QuilloToDoFCPExtension")) + "\n";
    ASSERT_EQ(::write(fd, hello.data(), hello.size()), static_cast<ssize_t>(hello.size()));
    ASSERT_EQ(::shutdown(fd, SHUT_WR), 0);
    EXPECT_EQ(readLine(fd), kHello);
    EXPECT_EQ(readLine(fd), line(TodoIPCMessage::todoList(twoItems())));
    // Once the server has seen the end of the stream, an empty line (from a peer that has gone it
    // brings back a reset).
    EXPECT_EQ(readBytes(fd, 1), "\n");
    EXPECT_TRUE(waitForCount(0));

    publish({test::bareChapter()});
    EXPECT_EQ(readLine(fd), line(TodoIPCMessage::todoList({test::bareChapter()})));

    // Closed with nothing unread, the peer tells nothing: the next send finds it gone.
    ::close(fd);
    publish(twoItems());
    EXPECT_TRUE(QTest::qWaitFor([&] { return server_.findChildren<LoopbackConnection*>().empty(); }, kTimeoutMs));
    std::vector<int> reported;
    for (const auto& change : changes) reported.push_back(change.at(0).toInt());
    EXPECT_EQ(reported, (std::vector<int>{1, 0}));
    EXPECT_TRUE(logged_.empty());
}

// A peer that never reads holds the list under way and the newest one; held output above the cap
// (two lists of more than half of it) drops it.
TEST_F(TodoIPCServerTest, ConnectionThatStopsReadingIsDroppedOnceItsUnsentOutputExceedsTheCap) {
    TodoItem large = test::plausibleItem();
    large.text = std::string(TodoIPCServer::kUnsentOutputLimit / 2 + 1024 * 1024, 'a');

    const int fd = connectRaw(server_.port(), socketThatTakesLittle());
    ASSERT_TRUE(waitForCount(1));
    ASSERT_TRUE(publishAndWait({large}));
    EXPECT_EQ(server_.connectedExtensionCount(), 1);
    EXPECT_TRUE(logged_.empty());
    large.text.back() = 'b';
    ASSERT_TRUE(publishAndWait({large}));
    EXPECT_TRUE(waitForCount(0));
    ::close(fd);
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_EQ(logged_[0],
              "[TodoIPCServer] Send error: the extension is not reading; unsent output exceeds "
              "268435456 bytes");
}

// The panel's end of a plain socket, read at the test's pace without blocking the server's event loop.
class SlowReader {
public:
    explicit SlowReader(int fd) : fd_(fd) {}

    // Reads until `done()`, splitting what arrives into lines; fails the test after the timeout.
    template <class Done>
    void readUntil(Done done) {
        std::vector<char> chunk(65'536);
        const bool arrived = QTest::qWaitFor(
            [&] {
                while (!done() && !ended_) {
                    const ssize_t got = ::recv(fd_, chunk.data(), chunk.size(), MSG_DONTWAIT);
                    if (got < 0) break;  // nothing more yet
                    ended_ = got == 0;
                    taken += static_cast<std::size_t>(got);
                    for (const char c : std::string_view(chunk.data(), static_cast<std::size_t>(got))) {
                        if (c != '\n') {
                            partial_ += c;
                        } else {
                            lines.push_back(std::exchange(partial_, {}));
                        }
                    }
                }
                return done() || ended_;
            },
            kTimeoutMs);
        EXPECT_TRUE(arrived && done()) << "read " << taken << " bytes, " << lines.size() << " lines"
                                       << (ended_ ? ", then the server closed the connection" : "");
    }

    std::vector<std::string> lines;
    std::size_t taken = 0;

private:
    int fd_;
    std::string partial_;
    bool ended_ = false;
};

// A panel that reads nothing while ten lists of about 30 MiB are published (busy with the one before,
// say): together more than the output cap, but only the list under way and the newest were given to
// it. The list under way finishes, then the newest follows; the ones between give way.
TEST_F(TodoIPCServerTest, APanelThatReadsSlowlyGetsTheListUnderWayThenTheNewestAndStaysConnected) {
    const auto list = [](int number) {
        std::vector<TodoItem> items(28 + number, test::plausibleItem());
        for (TodoItem& item : items) item.text = std::string(1024 * 1024, 'a');
        return items;
    };
    const int fd = connectRaw(server_.port(), socketThatTakesLittle());
    ASSERT_TRUE(waitForCount(1));

    SlowReader panel(fd);
    std::size_t firstSize = 0;
    std::size_t published = 0;
    for (int i = 0; i < 10; ++i) {
        const std::vector<TodoItem> items = list(i);
        const std::size_t size = line(TodoIPCMessage::todoList(items)).size();
        if (i == 0) firstSize = size;
        published += size;
        ASSERT_TRUE(publishAndWait(items));  // each one reaches the connection
        // The system's buffers fill with the first: it takes nothing more while the panel is busy.
        if (i == 0) QTest::qWait(500);
    }
    ASSERT_GT(static_cast<qint64>(published), TodoIPCServer::kUnsentOutputLimit);
    panel.readUntil([&] { return panel.lines.size() >= 3; });
    ASSERT_EQ(panel.lines.size(), 3u);
    EXPECT_EQ(panel.lines[0], kHello);
    EXPECT_EQ(panel.lines[1].size(), firstSize);
    EXPECT_TRUE(panel.lines[2] == line(TodoIPCMessage::todoList(list(9))))
        << "another list came last, of " << panel.lines[2].size() << " bytes";
    EXPECT_EQ(server_.connectedExtensionCount(), 1);
    EXPECT_TRUE(logged_.empty());
    ::close(fd);
}

// Eight requests in one packet from a peer that reads nothing, beside a panel that reads everything:
// a list large enough that eight copies of it exceed the cap, as the 80,000-marker one does.
TEST_F(TodoIPCServerTest, ABurstOfRefreshRequestsIsAnsweredOnceAndEveryPanelStaysConnected) {
    std::vector<TodoItem> large(40, test::plausibleItem());
    for (TodoItem& item : large) item.text = std::string(1024 * 1024, 'a');
    const std::string expected = line(TodoIPCMessage::todoList(large));
    ASSERT_GT(8 * static_cast<qint64>(expected.size()), TodoIPCServer::kUnsentOutputLimit);
    publish(large);

    auto reader = connectClient();
    EXPECT_EQ(reader->nextLine(), kHello);
    EXPECT_EQ(reader->nextLine(), expected);

    const int burster = connectRaw(server_.port());
    ASSERT_TRUE(waitForCount(2));
    std::string burst;
    for (int i = 0; i < 8; ++i) burst += kRefresh.toStdString();
    ASSERT_EQ(::write(burster, burst.data(), burst.size()), static_cast<ssize_t>(burst.size()));

    // The reader had nothing queued: one answer. The burster still has its first list queued: none.
    EXPECT_EQ(reader->nextLine(), expected);
    publish(twoItems());
    EXPECT_EQ(reader->nextLine(), line(TodoIPCMessage::todoList(twoItems())));
    EXPECT_EQ(server_.connectedExtensionCount(), 2);
    EXPECT_TRUE(logged_.empty());
    ::close(burster);
}

// While the process has no file descriptor left, the listener cannot accept: it tries again and again,
// says so once, and accepts the waiting connection, and the ones after it, once descriptors are free.
TEST_F(TodoIPCServerTest, ListenerAcceptsAgainAfterRunningOutOfFileDescriptors) {
    auto earlier = connectClient();
    EXPECT_EQ(earlier->nextLine(), kHello);
    auto* listener = server_.findChild<LoopbackListener*>();
    ASSERT_NE(listener, nullptr);
    int failures = 0;  // no QSignalSpy: with no descriptor left, a sanitizer cannot check its calls
    QObject::connect(listener, &LoopbackListener::acceptFailed, [&failures] { ++failures; });
    const int waiting = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(waiting, 0);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowestFree = ::dup(waiting);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit exhausted = saved;
    exhausted.rlim_cur = static_cast<rlim_t>(lowestFree);  // no new descriptor from here on
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &exhausted), 0);
    connectRaw(server_.port(), waiting);
    const bool triedAgain = QTest::qWaitFor([&] { return failures >= 2; }, kTimeoutMs);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_TRUE(triedAgain);
    EXPECT_EQ(server_.connectedExtensionCount(), 1);

    EXPECT_TRUE(waitForCount(2));
    EXPECT_EQ(readLine(waiting), kHello);
    auto next = connectClient();
    auto last = connectClient();
    EXPECT_EQ(last->nextLine(), kHello);
    publish(twoItems());
    EXPECT_EQ(earlier->nextLine(), line(TodoIPCMessage::todoList(twoItems())));
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_TRUE(logged_[0].starts_with("[TodoIPCServer] Failed to accept a connection: ")) << logged_[0];
    ::close(waiting);
}

// While every place is taken, a new connection takes the place of the oldest one that has sent nothing
// for 5 s or more; one that has spoken keeps its place. With none silent that long the new one is
// refused, logged once until a connection is accepted again. Below the cap nobody is closed.
TEST_F(TodoIPCServerTest, AtTheCapANewConnectionTakesThePlaceOfTheOldestSilentOneOrIsRefused) {
    const auto start = now_;
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < TodoIPCServer::kMaximumConnections; ++i) {
        clients.push_back(connectClient());
        now_ += 1ms;  // each accepted a little after the one before
    }
    // The oldest speaks; the answer shows the server has read it.
    EXPECT_EQ(clients[0]->nextLine(), kHello);
    clients[0]->write(kRefresh);
    EXPECT_EQ(clients[0]->nextLine(), kEmptyList);

    // The second oldest has been silent 1 ms short of the limit: three refusals, one line.
    now_ = start + 1ms + TodoIPCServer::kIdleBeforeEviction - 1ms;
    for (int i = 0; i < 3; ++i) {
        Client refused(server_.port());
        EXPECT_TRUE(refused.waitForDisconnect());
    }
    EXPECT_EQ(server_.connectedExtensionCount(), 64);
    const std::string refusal = "[TodoIPCServer] Refusing connection: 64 connections are open already";
    EXPECT_EQ(logged_, std::vector<std::string>{refusal});

    now_ += 1ms;
    QSignalSpy changes(&server_, &TodoIPCServer::connectedExtensionCountChanged);
    Client newcomer(server_.port());
    EXPECT_EQ(newcomer.nextLine(), kHello);
    EXPECT_TRUE(clients[1]->waitForDisconnect());
    EXPECT_EQ(server_.connectedExtensionCount(), 64);
    EXPECT_EQ(changes.count(), 0);  // a place changed hands; the count did not change
    EXPECT_EQ(clients[0]->socket().state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(clients[2]->socket().state(), QAbstractSocket::ConnectedState);

    // The accept ended the burst: the next refusal is logged again.
    Client refusedAgain(server_.port());
    EXPECT_TRUE(refusedAgain.waitForDisconnect());
    EXPECT_EQ(logged_, (std::vector<std::string>{refusal, refusal}));

    // A place that comes free is taken again, however long the others have been silent.
    clients.back().reset();
    ASSERT_TRUE(waitForCount(63));
    now_ += std::chrono::hours(1);
    Client next(server_.port());
    EXPECT_EQ(next.nextLine(), kHello);
    EXPECT_EQ(server_.connectedExtensionCount(), 64);
    EXPECT_EQ(logged_.size(), 2u);
}

// A program that says `hello` and then reads nothing holds a place as well: while every place is
// taken, a new connection takes the place of the one whose output has waited, none of it taken, for
// 5 s or more. Connections that have spoken and take their output keep theirs.
TEST_F(TodoIPCServerTest, AtTheCapANewConnectionTakesThePlaceOfOneThatTakesNoneOfItsOutput) {
    const auto start = now_;
    const int nonReader = connectRaw(server_.port(), socketThatTakesLittle());
    ASSERT_TRUE(waitForCount(1));
    const std::string greeting = line(TodoIPCMessage::hello("QuilloToDoFCPExtension")) + "\n" + kRefresh.toStdString();
    ASSERT_EQ(::write(nonReader, greeting.data(), greeting.size()), static_cast<ssize_t>(greeting.size()));
    EXPECT_EQ(readLine(nonReader), kHello);
    EXPECT_EQ(readLine(nonReader), kEmptyList);  // heard: its silence does not count from here on

    // More than the system holds for it; the empty list after it greets the others with `hello` alone.
    TodoItem large = test::plausibleItem();
    large.text = std::string(16 * 1024 * 1024, 'a');
    ASSERT_TRUE(publishAndWait({large}));
    ASSERT_TRUE(publishAndWait({}));
    std::vector<std::unique_ptr<Client>> clients;
    while (server_.connectedExtensionCount() < TodoIPCServer::kMaximumConnections) clients.push_back(connectClient());
    for (const auto& client : clients) client->write(kRefresh);
    // Every request read is answered to each of them: as many answers as requests, and all were heard.
    for (const auto& client : clients) {
        EXPECT_EQ(client->nextLine(), kHello);
        for (std::size_t i = 0; i < clients.size(); ++i) ASSERT_EQ(client->nextLine(), kEmptyList);
    }

    now_ = start + TodoIPCServer::kIdleBeforeEviction - 1ms;
    Client refused(server_.port());
    EXPECT_TRUE(refused.waitForDisconnect());
    EXPECT_EQ(logged_,
              std::vector<std::string>{"[TodoIPCServer] Refusing connection: 64 connections are open already"});

    now_ += 1ms;
    Client newcomer(server_.port());
    EXPECT_EQ(newcomer.nextLine(), kHello);
    EXPECT_TRUE(waitForClose(nonReader));
    EXPECT_EQ(server_.connectedExtensionCount(), 64);
    for (const auto& client : clients) EXPECT_EQ(client->socket().state(), QAbstractSocket::ConnectedState);
    ::close(nonReader);
}

// Peers that say `hello` and read nothing hold no place for good, however small the list: the system
// took all of it for them, but it lies unread in their receive queues.
TEST_F(TodoIPCServerTest, AtTheCapPeersThatReadNoneOfASmallListGiveWay) {
    ASSERT_TRUE(publishAndWait(twoItems()));
    const auto start = now_;
    const std::string hello = line(TodoIPCMessage::hello("QuilloToDoFCPExtension")) + "\n";
    std::vector<int> silent;
    for (int i = 0; i < TodoIPCServer::kMaximumConnections; ++i) {
        silent.push_back(connectRaw(server_.port()));
        ASSERT_EQ(::write(silent.back(), hello.data(), hello.size()), static_cast<ssize_t>(hello.size()));
        ASSERT_TRUE(waitForCount(i + 1));
        now_ += 1ms;
    }
    const auto closeAll = qScopeGuard([&] {
        for (const int fd : silent) ::close(fd);
    });
    // Every `hello` read by the server, and all it sent waiting in the peers' receive queues.
    const auto settled = [&] {
        return std::all_of(silent.begin(), silent.end(), [&](int fd) {
            const auto server = platform::sockettable::otherEnd(fd);
            int unread = 0;
            return server && server->unread == 0 && ::ioctl(fd, FIONREAD, &unread) == 0 &&
                   unread > static_cast<int>(kHello.size());
        });
    };
    ASSERT_TRUE(QTest::qWaitFor(settled, kTimeoutMs));

    now_ = start + TodoIPCServer::kIdleBeforeEviction - 1ms;
    Client refused(server_.port());
    EXPECT_TRUE(refused.waitForDisconnect());

    now_ += 1ms;
    Client newcomer(server_.port());
    EXPECT_EQ(newcomer.nextLine(), kHello);
    EXPECT_TRUE(waitForClose(silent[0]));
    EXPECT_EQ(server_.connectedExtensionCount(), TodoIPCServer::kMaximumConnections);
}

// Another program of this machine: python3 with `script`, its arguments after it, as another user
// when `user` is given; its standard output is read when it ends.
std::unique_ptr<QProcess> startPeer(const char* script, const QStringList& arguments, const char* user = nullptr) {
    auto process = std::make_unique<QProcess>();
    QStringList command;
    if (user)
        command << QStringLiteral("--reuid=%1").arg(user) << QStringLiteral("--regid=%1").arg(user)
                << QStringLiteral("--clear-groups") << QStringLiteral("/usr/bin/python3");
    command << QStringLiteral("-c") << QString::fromUtf8(script) << arguments;
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(user ? QStringLiteral("setpriv") : QStringLiteral("/usr/bin/python3"), command);
    EXPECT_TRUE(process->waitForStarted(kTimeoutMs));
    return process;
}

// A peer that sends lines faster than the server parses them holds up nobody: a new connection is
// greeted while it floods.
TEST_F(TodoIPCServerTest, APeerThatFloodsLinesDoesNotHoldUpANewConnection) {
    const char* flood = R"(
import socket, sys
peer = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
lines = b'{"jumpTo":{"timelineID":"t","seconds":1}}\n\n' * 4096
while True:
    peer.sendall(lines)
)";
    auto flooder = startPeer(flood, {QString::number(server_.port())});
    const auto stop = qScopeGuard([&] {
        flooder->kill();
        flooder->waitForFinished(kTimeoutMs);
    });
    ASSERT_TRUE(waitForCount(1));
    // Until the server has read some of the flood, and more waits in its end's receive queue (the
    // first column ss lists).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QProcess ss;
            ss.start(QStringLiteral("ss"),
                     {QStringLiteral("-Htn"), QStringLiteral("state"), QStringLiteral("established"),
                      QStringLiteral("sport = :%1").arg(server_.port())});
            ss.waitForFinished(kTimeoutMs);
            const QByteArray unread = ss.readAllStandardOutput().simplified().split(' ').value(0);
            return server_.connectedExtensionCount() > 0 && unread.toLongLong() > 65'536;
        },
        kTimeoutMs));

    // The wait is bounded only when the event loop runs: it must not end later than the bound.
    QElapsedTimer waited;
    waited.start();
    Client second(server_.port());
    EXPECT_EQ(second.nextLine(), kHello);
    EXPECT_LT(waited.elapsed(), kTimeoutMs);
    EXPECT_EQ(flooder->state(), QProcess::Running);
}

// A peer of another user is refused before it is sent anything; one of this user is served meanwhile.
TEST_F(TodoIPCServerTest, APeerOfAnotherUserReceivesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root runs a peer as another user";
    ASSERT_TRUE(publishAndWait(twoItems()));
    const char* reader = R"(
import socket, sys
peer = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
peer.sendall(b'{"hello":{"appName":"QuilloToDoFCPExtension"}}\n{"requestRefresh":{}}\n')
received = b""
try:
    while chunk := peer.recv(65536):
        received += chunk
except ConnectionResetError:
    pass
print(len(received))
)";
    auto other = startPeer(reader, {QString::number(server_.port())}, "65534");
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->state() == QProcess::NotRunning; }, kTimeoutMs));
    EXPECT_EQ(other->exitCode(), 0);
    EXPECT_EQ(other->readAllStandardOutput().trimmed(), "0");
    EXPECT_EQ(logged_,
              std::vector<std::string>{"[TodoIPCServer] Refusing connection: its socket belongs to another user"});

    auto own = connectClient();
    EXPECT_EQ(own->nextLine(), kHello);
    EXPECT_EQ(own->nextLine(), line(TodoIPCMessage::todoList(twoItems())));
}

}  // namespace
}  // namespace quillo
