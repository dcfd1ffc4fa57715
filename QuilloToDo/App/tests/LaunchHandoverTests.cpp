#include "QuilloToDo/App/LaunchHandover.h"

#include "Platform/QtBridge/QtText.h"
#include "QuilloToDo/App/PrivateFolder.h"
#include "QuilloToDo/Controllers/LibraryController.h"
#include "testing/LibraryBuilder.h"
#include "testing/TemporaryDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFuture>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quillo {
namespace {

namespace fs = std::filesystem;
using Outcome = LaunchHandover::Outcome;
constexpr int kLimitMs = 60'000;  // generous: a busy machine starts a program slowly

QString qPath(const fs::path& path) { return platform::toQString(path); }

void makePrivate(const fs::path& folder) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
}

// True while some process holds the lock file's flock().
bool lockHeld(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// Connections waiting in the accept queue of the sockets process `pid` listens on, as the kernel
// reports them to ss.
int waitingConnections(qint64 pid) {
    QProcess ss;
    ss.start(QStringLiteral("ss"), {QStringLiteral("-xlpH")});
    if (!ss.waitForFinished(kLimitMs)) return 0;
    int waiting = 0;
    for (const QString& line : QString::fromLocal8Bit(ss.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("pid=%1,").arg(pid)))
            waiting += line.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(2).toInt();
    }
    return waiting;
}

// A socket at `path` that nobody listens on: connecting to it is refused.
bool leaveDeadSocket(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    return bound;
}

// Counts the reads of a file (inotify's IN_ACCESS) from now on; reads close together may count once.
class ReadsOf {
public:
    explicit ReadsOf(const QString& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(::inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_ACCESS), 0);
    }
    ~ReadsOf() { ::close(fd_); }
    ReadsOf(const ReadsOf&) = delete;
    ReadsOf& operator=(const ReadsOf&) = delete;

    int count() {
        alignas(inotify_event) char events[4096];
        for (ssize_t size; (size = ::read(fd_, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < size;
                 at +=
                 static_cast<ssize_t>(sizeof(inotify_event) + reinterpret_cast<inotify_event*>(events + at)->len)) {
                ++count_;
            }
        }
        return count_;
    }

private:
    int fd_;
    int count_ = 0;
};

// True when a connection to the socket at `path` is accepted: someone listens there now, not only
// named it once.
bool answers(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool accepted = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    return accepted;
}

// True once process `pid` is stopped (also under a tracer such as strace: "t") or has ended, as /proc
// reports it.
bool stoppedOrEnded(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype afterName = line.lastIndexOf(") ");
    if (afterName < 0 || afterName + 2 >= line.size()) return true;
    const char state = line[afterName + 2];
    return state == 'T' || state == 't' || state == 'Z' || state == 'X';
}

// True once `copy` has ended. A wait that ran the event loop (QTest::qWaitFor) may already have seen
// it end, and QProcess::waitForFinished() is false for a process it knows has ended.
bool ended(QProcess& copy) { return copy.state() == QProcess::NotRunning || copy.waitForFinished(kLimitMs); }

// Real launches of build/bin/QuilloToDo on the offscreen platform over folders of the test's own,
// with one watched library (the first refresh, after which --screenshot writes the window, needs
// one). They cannot reach a DNS-SD daemon: no other test's panel finds them.
class LaunchTest : public ::testing::Test {
protected:
    LaunchTest() {
        for (const char* folder : {"config/QuilloToDo", "data", "tmp", "reminders"}) {
            fs::create_directories(root / folder);
        }
        makePrivate(runtime);
        quillo::testing::LibraryBuilder library(root, "Cut");
        library.event("Day 1");
        QSettings settings(qPath(root / "config/QuilloToDo/QuilloToDo.conf"), QSettings::IniFormat);
        LibraryController libraries(settings);
        libraries.addLibrary(QUrl::fromLocalFile(qPath(library.finish())));
        const QFuture<void> stored = libraries.bookmarksStored();
        while (!stored.isFinished()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    ~LaunchTest() override {
        for (const auto& copy : copies) {
            if (copy->state() == QProcess::NotRunning) continue;
            ::kill(static_cast<pid_t>(copy->processId()), SIGCONT);
            copy->kill();
            copy->waitForFinished(kLimitMs);
        }
        // A test may leave folders read-only that the temporary folder's removal must empty.
        std::error_code ignored;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::permissions(root / "config/QuilloToDo", fs::perms::owner_all, fs::perm_options::add, ignored);
    }

    QProcess& launch(const QStringList& arguments, std::optional<fs::path> runtimeFolder) {
        auto environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, folder] : {std::pair{"XDG_CONFIG_HOME", configFolder},
                                           {"XDG_DATA_HOME", "data"},
                                           {"TMPDIR", "tmp"},
                                           {"QUILLOTODO_REMINDERS_DIR", "reminders"}}) {
            environment.insert(QString::fromLatin1(name), qPath(root / folder));
        }
        if (temporaryFolder) environment.insert(QStringLiteral("TMPDIR"), qPath(*temporaryFolder));
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        if (runtimeFolder) environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), qPath(*runtimeFolder));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        environment.insert(QStringLiteral("QUILLOTODO_UPDATE_FEED_URL"), QStringLiteral("http://127.0.0.1:9/feed.xml"));
        environment.remove(QStringLiteral("QUILLOTODO_FEEDBACK_URL"));
        auto& copy = *copies.emplace_back(std::make_unique<QProcess>());
        copy.setProcessEnvironment(environment);
        copy.setChildProcessModifier(childSetup);
        copy.start(QStringLiteral(QUILLOTODO_PROGRAM), arguments);
        EXPECT_TRUE(copy.waitForStarted(kLimitMs));
        return copy;
    }
    QProcess& launch() { return launch({}, runtime); }
    // A launch that writes its window to `shot` once it runs as the one copy, then quits.
    QProcess& launchShowing(const QString& shot, std::optional<fs::path> runtimeFolder) {
        return launch({QStringLiteral("--screenshot"), shot}, runtimeFolder);
    }
    QString shot(const char* name) const { return qPath(root / name); }

    QString lockFile() const { return qPath(root / "config/QuilloToDo" / LaunchHandover::kLockFileName); }
    // A lock file that names `path`, as a copy listening there leaves it.
    void nameInLockFile(const QString& path) const {
        QFile lock(lockFile());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(QFile::encodeName(path) + '\n');
    }
    // Where the lock file says the running copy listens. Until the claiming copy listens, the lock
    // file may still name the socket of the copy before it.
    QString socket() const {
        QFile lock(lockFile());
        return lock.open(QIODevice::ReadOnly) ? QFile::decodeName(lock.readLine().trimmed()) : QString();
    }
    // The lock is held and the socket it names is a live one of this user's.
    bool listening() const {
        const QString path = socket();
        return lockHeld(lockFile()) && isPrivateSocket(path) && answers(path);
    }

    static void expectRanAsTheOneCopy(QProcess& copy, const QString& shot) {
        ASSERT_TRUE(ended(copy));
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();
        EXPECT_TRUE(QFileInfo::exists(shot)) << "no window: " << shot.toStdString();
    }

    quillo::testing::TemporaryDirectory directory;
    const fs::path root = directory.path();
    const fs::path runtime = root / "runtime";
    std::function<void()> childSetup;
    // $XDG_CONFIG_HOME of the launches, under root.
    const char* configFolder = "config";
    // $TMPDIR of the launches when not root/tmp.
    std::optional<fs::path> temporaryFolder;
    std::vector<std::unique_ptr<QProcess>> copies;
};

// The holder killed at each point of a later launch's handover: while its socket is missing (as
// before it listens), while connecting is refused, and while the later launch waits for an answer on
// a connection the stopped holder has not accepted: the later launch takes the claim and runs as the
// one copy.
TEST_F(LaunchTest, AHolderKilledDuringALaterLaunchsHandOverLeavesThatLaunchAsTheOneCopy) {
    enum class Point { unreachable, refused, unanswered };
    for (const Point point : {Point::unreachable, Point::refused, Point::unanswered}) {
        const char* name = point == Point::unreachable ? "unreachable"
                           : point == Point::refused   ? "refused"
                                                       : "unanswered";
        SCOPED_TRACE(name);
        QProcess& holder = launch();
        ASSERT_TRUE(QTest::qWaitFor([&] { return listening(); }, kLimitMs));
        const auto holderId = static_cast<pid_t>(holder.processId());
        const QString listensOn = socket();
        if (point == Point::unanswered) {
            ::kill(holderId, SIGSTOP);
        } else {
            ASSERT_TRUE(QFile::remove(listensOn));
            if (point == Point::refused) {
                ASSERT_TRUE(leaveDeadSocket(listensOn));
            }
        }
        // The later launch reads the lock file before each attempt: a second read follows a first
        // attempt that came to nothing.
        ReadsOf reads(lockFile());
        const QString window = shot((name + QStringLiteral(".png")).toUtf8().constData());
        QProcess& later = launchShowing(window, runtime);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return point == Point::unanswered ? waitingConnections(holderId) > 0 : reads.count() >= 2; },
            kLimitMs));
        EXPECT_EQ(later.state(), QProcess::Running);
        ::kill(holderId, SIGKILL);
        ASSERT_TRUE(ended(holder));
        expectRanAsTheOneCopy(later, window);
    }
}

// Quitting, a copy stops listening before it tears anything down and holds the lock until it ends:
// a launch meanwhile waits, then runs as the next copy. The copy is stopped (SIGSTOP) as its socket
// goes; its teardown takes milliseconds, which a busy machine may let pass unseen, so it is tried
// a few times. A copy that let go of its socket only as it ends is never caught holding the lock.
TEST_F(LaunchTest, ALaunchWhileTheRunningCopyQuitsRunsAsTheNextCopy) {
    QProcess* quitting = nullptr;
    for (int attempt = 0; attempt < 5 && !quitting; ++attempt) {
        QProcess& copy = launchShowing(shot("first.png"), runtime);
        ASSERT_TRUE(QTest::qWaitFor([&] { return listening(); }, kLimitMs));
        const QByteArray listensOn = QFile::encodeName(socket());
        const auto copyId = static_cast<pid_t>(copy.processId());
        // Until the socket goes or the copy ends, however long its window takes on a busy machine.
        struct stat status {};
        for (unsigned spin = 1; ::lstat(listensOn.constData(), &status) == 0; ++spin) {
            if (spin % 4096 == 0 && stoppedOrEnded(copyId)) break;
        }
        ::kill(copyId, SIGSTOP);
        ASSERT_TRUE(QTest::qWaitFor([&] { return stoppedOrEnded(copyId); }, kLimitMs));
        if (lockHeld(lockFile())) {
            quitting = &copy;
        } else {
            ::kill(copyId, SIGCONT);
            ASSERT_TRUE(ended(copy));
        }
    }
    ASSERT_NE(quitting, nullptr) << "never caught between letting go of its socket and ending";
    EXPECT_FALSE(QFileInfo::exists(socket()));

    ReadsOf reads(lockFile());
    QProcess& later = launchShowing(shot("next.png"), runtime);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads.count() >= 2; }, kLimitMs));
    EXPECT_EQ(later.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(quitting->processId()), SIGCONT);
    ASSERT_TRUE(ended(*quitting));
    EXPECT_EQ(quitting->exitCode(), 0);
    expectRanAsTheOneCopy(later, shot("next.png"));
}

// The lock lives with the settings: launches that see another private runtime folder, one others
// can enter, or none all meet the running copy. Where its runtime folder is not private the copy
// listens in a private folder of its own; the next copy to claim the settings clears away what a
// killed one left.
TEST_F(LaunchTest, OneSettingsFolderIsOneCopyWhateverRuntimeFolderEachLaunchSees) {
    const fs::path other = root / "other-runtime";
    makePrivate(other);
    const fs::path shared = root / "shared";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    const auto laterLaunchesHandOver = [&] {
        for (const std::optional<fs::path>& runtimeFolder :
             {std::optional(runtime), std::optional(other), std::optional(shared), std::optional<fs::path>()}) {
            SCOPED_TRACE(runtimeFolder ? runtimeFolder->string() : "no runtime folder");
            QProcess& later = launch({}, runtimeFolder);
            ASSERT_TRUE(ended(later));
            EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
        }
    };

    QProcess& first = launch({}, runtime);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listening(); }, kLimitMs));
    const QString inRuntime = socket();
    EXPECT_EQ(QFileInfo(inRuntime).path(), qPath(runtime));
    laterLaunchesHandOver();
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill();
    ASSERT_TRUE(ended(first));
    ASSERT_TRUE(QFileInfo::exists(inRuntime));
    // Until the claiming copy listens, the lock file still names the killed one's socket.
    QProcess& second = launch({}, shared);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listening() && socket() != inRuntime; }, kLimitMs));
    const QString listensIn = QFileInfo(socket()).path();
    EXPECT_EQ(QFileInfo(listensIn).path(), qPath(root / "tmp"));
    EXPECT_TRUE(QFileInfo(listensIn).fileName().startsWith("QuilloToDo-"));
    EXPECT_TRUE(fs::is_empty(shared));
    EXPECT_FALSE(QFileInfo::exists(inRuntime));
    laterLaunchesHandOver();
    EXPECT_EQ(second.state(), QProcess::Running);

    second.kill();
    ASSERT_TRUE(ended(second));
    ASSERT_TRUE(QFileInfo::exists(listensIn));
    const QString left = socket();
    launch({}, runtime);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listening() && socket() != left; }, kLimitMs));
    EXPECT_FALSE(QFileInfo::exists(listensIn));
}

// XDG_CONFIG_HOME spelt through a symbolic link names the same settings folder: a launch by either
// spelling hands over to the copy that runs under the other.
TEST_F(LaunchTest, ASettingsFolderReachedThroughASymbolicLinkHasOneCopy) {
    fs::create_directory_symlink(root / "config", root / "link");
    for (const auto& [running, later] : {std::pair{"config", "link"}, {"link", "config"}}) {
        SCOPED_TRACE(running);
        configFolder = running;
        QProcess& first = launch();
        ASSERT_TRUE(QTest::qWaitFor([&] { return listening(); }, kLimitMs));
        configFolder = later;
        QProcess& second = launch();
        ASSERT_TRUE(ended(second));
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
        EXPECT_EQ(first.state(), QProcess::Running);
        first.kill();
        ASSERT_TRUE(ended(first));
    }
}

// The lock file may name what is not the running copy's: another socket of this user (as the session
// bus), or, in a copy of a running copy's settings folder, that copy's socket. A launch clears away
// only a socket of its own folder's name where nobody listens: a copy whose lock file was removed
// meanwhile keeps its socket, and the launch that cannot listen beside it says so.
TEST_F(LaunchTest, ALaunchRemovesOnlyASocketOfItsOwnFolderWhoseHolderEnded) {
    const QString bus = qPath(runtime / "bus");
    ASSERT_TRUE(leaveDeadSocket(bus));
    nameInLockFile(bus);
    QProcess& first = launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listening() && socket() != bus; }, kLimitMs));
    EXPECT_TRUE(QFileInfo(bus).exists());
    const QString firstListensOn = socket();

    // The settings and the lock file: Qt's lock of the settings file, copied while held, would hold
    // the copy's settings for as long as the first copy runs.
    fs::create_directories(root / "copy/QuilloToDo");
    for (const char* file : {"QuilloToDo.conf", LaunchHandover::kLockFileName})
        fs::copy_file(root / "config/QuilloToDo" / file, root / "copy/QuilloToDo" / file);
    configFolder = "copy";
    QProcess& second = launch();
    const QString copiedLock = qPath(root / "copy/QuilloToDo" / LaunchHandover::kLockFileName);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile lock(copiedLock);
            return lock.open(QIODevice::ReadOnly) && lockHeld(copiedLock) &&
                   isPrivateSocket(QFile::decodeName(lock.readLine().trimmed()));
        },
        kLimitMs));
    EXPECT_TRUE(isPrivateSocket(firstListensOn));
    for (const char* folder : {"config", "copy"}) {
        SCOPED_TRACE(folder);
        configFolder = folder;
        QProcess& later = launch();
        ASSERT_TRUE(ended(later));
        EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
    }
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(second.state(), QProcess::Running);

    configFolder = "config";
    ASSERT_TRUE(QFile::remove(lockFile()));
    QProcess& beside = launch();
    ASSERT_TRUE(ended(beside));
    EXPECT_EQ(beside.exitCode(), 1);
    EXPECT_TRUE(beside.readAllStandardError().contains("QuilloToDo: cannot listen for later launches on " +
                                                       QFile::encodeName(firstListensOn) + ": it is in use\n"));
    QLocalSocket toFirst;
    toFirst.connectToServer(firstListensOn);
    EXPECT_TRUE(toFirst.waitForConnected(kLimitMs));
}

// Where the runtime folder's path leaves no room for the socket's name the copy listens in a private
// folder under the temporary folder; where that path is too long too, or names no folder, under
// /tmp (the last also as another user than root, who cannot make a folder at the top). Later
// launches reach it.
TEST_F(LaunchTest, ASocketPathTooLongOrATemporaryFolderMissingFallsBackToAShortPrivateFolder) {
    const fs::path deep = runtime / std::string(120, 'r');
    makePrivate(deep);
    ASSERT_LT(root.string().size(), 90U);
    const fs::path longTemporary = root / std::string(101 - root.string().size() - 1, 't');
    fs::create_directories(longTemporary);
    struct Case {
        std::optional<fs::path> runtimeFolder;
        std::optional<fs::path> temporary;
        QString parent;
    };
    for (const Case& each : {Case{deep, std::nullopt, qPath(root / "tmp")}, Case{std::nullopt, longTemporary, "/tmp"},
                             Case{std::nullopt, root / "missing", "/tmp"}}) {
        SCOPED_TRACE(each.parent.toStdString());
        temporaryFolder = each.temporary;
        if (each.temporary == root / "missing" && ::geteuid() == 0) {
            for (const auto& entry : fs::recursive_directory_iterator(root))
                ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
            ASSERT_EQ(::chown(root.c_str(), 65534, 65534), 0);
            childSetup = [] {
                constexpr uid_t kNobody = 65534;
                if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(126);
            };
        }
        QProcess& first = launch({}, each.runtimeFolder);
        // The socket may be another user's: only that it is there is asked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return lockHeld(lockFile()) && QFileInfo::exists(socket()); }, kLimitMs))
            << first.readAllStandardError().toStdString();
        const QFileInfo folder(QFileInfo(socket()).path());
        EXPECT_EQ(folder.path(), each.parent);
        EXPECT_TRUE(folder.fileName().startsWith("QuilloToDo-"));
        QProcess& later = launch({}, each.runtimeFolder);
        ASSERT_TRUE(ended(later));
        EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
        first.kill();
        ASSERT_TRUE(ended(first));
        // A killed copy leaves its folder, and may leave Qt's lock of the settings file empty, which
        // Qt takes as held for its first 30 seconds.
        fs::remove_all(platform::toPath(folder.filePath()));
        fs::remove(root / "config/QuilloToDo/QuilloToDo.conf.lock");
    }
}

// A lock file that cannot be written (as on a full disk), one of another user's and a read-only
// settings folder (to root too: the launch runs as nobody then) are errors that say so, and leave no
// claim and no socket behind.
TEST_F(LaunchTest, ALockThatCannotBeMadeOrASocketThatCannotListenEndsTheLaunchWithTheReason) {
    const auto expectRefused = [&](QProcess& copy, const QByteArray& reason) {
        ASSERT_TRUE(ended(copy));
        EXPECT_EQ(copy.exitCode(), 1);
        const QByteArray said = copy.readAllStandardError();
        EXPECT_TRUE(said.contains("QuilloToDo: " + reason)) << said.toStdString();
        EXPECT_FALSE(lockHeld(lockFile()));
        for (const auto& entry : fs::directory_iterator(runtime)) EXPECT_FALSE(entry.is_socket()) << entry.path();
    };
    childSetup = [] {
        ::signal(SIGXFSZ, SIG_IGN);  // kept across exec: writing past the limit fails with EFBIG
        const rlimit nothing{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &nothing);
    };
    expectRefused(launch(), "cannot write the lock file " + QFile::encodeName(lockFile()) + ": File too large\n");
    childSetup = {};

    if (::geteuid() == 0) {  // only root can give a file away
        ASSERT_EQ(::chown(QFile::encodeName(lockFile()).constData(), 65534, 65534), 0);
        expectRefused(launch(), "the lock file " + QFile::encodeName(lockFile()) + " is not this user's own file\n");
    }

    QFile::remove(lockFile());
    fs::permissions(root, fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(root / "config/QuilloToDo",
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
    if (::geteuid() == 0) {
        childSetup = [] {
            constexpr uid_t kNobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(126);
        };
    }
    expectRefused(launch(), "cannot make the lock file " + QFile::encodeName(lockFile()) + ": Permission denied\n");
    EXPECT_FALSE(QFileInfo::exists(lockFile()));
}

// In this process: a later launch for the same folder, however spelled, hands over; another folder
// is a copy of its own; a claim dies with its holder.
TEST(LaunchHandover, ALaterLaunchAsksTheRunningCopyToShowItsWindow) {
    quillo::testing::TemporaryDirectory directory;
    makePrivate(directory.path() / "runtime");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(qPath(directory.path() / "runtime")));
    const QString folder = qPath(directory.path() / "config");
    auto running = std::make_unique<LaunchHandover>(folder);
    ASSERT_EQ(running->claim(), Outcome::claimed);
    QSignalSpy shown(running.get(), &LaunchHandover::showRequested);
    LaunchHandover later(folder + "/../config/");
    ASSERT_EQ(later.claim(), Outcome::held);
    LaunchHandover elsewhere(qPath(directory.path() / "other"));
    EXPECT_EQ(elsewhere.claim(), Outcome::claimed);

    QSignalSpy finished(&later, &LaunchHandover::finished);
    later.handOver();
    EXPECT_EQ(finished.count(), 0);
    ASSERT_TRUE(finished.wait(kLimitMs));
    EXPECT_EQ(finished.front().front().value<Outcome>(), Outcome::handedOver);
    EXPECT_EQ(shown.count(), 1);

    running.reset();
    LaunchHandover next(folder);
    EXPECT_EQ(next.claim(), Outcome::claimed);
    qunsetenv("XDG_RUNTIME_DIR");
}

// A socket in a folder others can enter is not the running copy's to trust: a later launch never
// asks it, and gives up at the limit as with a copy that never answers.
TEST(LaunchHandover, ASocketOthersCanReachIsNeverAsked) {
    quillo::testing::TemporaryDirectory directory;
    const fs::path runtime = directory.path() / "runtime";
    makePrivate(runtime);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(qPath(runtime)));
    const QString folder = qPath(directory.path() / "config");
    LaunchHandover running(folder);
    ASSERT_EQ(running.claim(), Outcome::claimed);
    QSignalSpy shown(&running, &LaunchHandover::showRequested);
    fs::permissions(runtime, fs::perms::others_exec, fs::perm_options::add);

    LaunchHandover later(folder);
    ASSERT_EQ(later.claim(), Outcome::held);
    QSignalSpy finished(&later, &LaunchHandover::finished);
    later.handOver();
    ASSERT_TRUE(finished.wait(kLimitMs));
    EXPECT_EQ(finished.front().front().value<Outcome>(), Outcome::failed);
    EXPECT_EQ(later.errorString(), "a running copy holds " + folder + " but does not answer");
    EXPECT_EQ(shown.count(), 0);
    qunsetenv("XDG_RUNTIME_DIR");
}

TEST(PrivateFolder, OnlyWhatThisUserAloneCanReachIsPrivate) {
    quillo::testing::TemporaryDirectory directory;
    const fs::path mine = directory.path() / "mine";
    makePrivate(mine);
    EXPECT_TRUE(isPrivateFolder(qPath(mine)));
    fs::create_directory_symlink(mine, directory.path() / "link");
    EXPECT_FALSE(isPrivateFolder(qPath(directory.path() / "link")));
    EXPECT_FALSE(isPrivateFolder(qPath(directory.path() / "missing")));

    QLocalServer server;
    ASSERT_TRUE(server.listen(qPath(mine / "socket")));
    EXPECT_TRUE(isPrivateSocket(qPath(mine / "socket")));
    fs::create_symlink(mine / "socket", mine / "socket-link");
    EXPECT_FALSE(isPrivateSocket(qPath(mine / "socket-link")));
    QFile(qPath(mine / "file")).open(QIODevice::WriteOnly);
    EXPECT_FALSE(isPrivateSocket(qPath(mine / "file")));
    if (::geteuid() == 0) {  // only root can give a file away
        ASSERT_EQ(::chown(qPrintable(qPath(mine / "socket")), 65534, 65534), 0);
        EXPECT_FALSE(isPrivateSocket(qPath(mine / "socket")));
        ASSERT_EQ(::chown(qPrintable(qPath(mine / "socket")), 0, 0), 0);
    }
    fs::permissions(mine, fs::perms::group_exec, fs::perm_options::add);
    EXPECT_FALSE(isPrivateFolder(qPath(mine)));
    EXPECT_FALSE(isPrivateSocket(qPath(mine / "socket")));

    qputenv("TMPDIR", QFile::encodeName(qPath(directory.path())));
    EXPECT_EQ(temporaryFolder(), qPath(directory.path()));
    qputenv("TMPDIR", QFile::encodeName(qPath(directory.path() / "missing")));
    EXPECT_EQ(temporaryFolder(), "/tmp");
    qunsetenv("TMPDIR");
    QString error;
    const auto made = makePrivateFolder(qPath(directory.path()), QStringLiteral("QuilloToDo-"), error);
    const auto another = makePrivateFolder(qPath(directory.path()), QStringLiteral("QuilloToDo-"), error);
    ASSERT_TRUE(made && another);
    EXPECT_NE(*made, *another);
    EXPECT_TRUE(isPrivateFolder(*made));
    EXPECT_EQ(QFileInfo(*made).path(), qPath(directory.path()));
}

}  // namespace
}  // namespace quillo
