#include "QuilloToDo/App/LaunchHandover.h"

#include "QuilloToDo/App/PrivateFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quillo {

namespace {

constexpr QByteArrayView kShowRequest = "show\n";
constexpr QByteArrayView kShownAnswer = "shown\n";
// A request longer than this without a line end is no request of ours.
constexpr qsizetype kMaxRequestBytes = 64;
// How soon a later launch tries again while the running copy does not answer yet.
constexpr std::chrono::milliseconds kRetryInterval{100};
// The lock file holds the socket's path and a line end; anything longer is none of ours.
constexpr std::size_t kMaxLockContentBytes = 4096;
// The private folders made for a socket: the prefix and mkdtemp()'s six random letters.
constexpr QLatin1String kPrivateFolderPrefix{"QuilloToDo-"};
constexpr qsizetype kRandomLetters = 6;
// Where a private folder goes when the temporary folder's path is too long.
constexpr QLatin1String kShortTemporaryFolder{"/tmp"};

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Socket paths are short: a digest names the settings folder. Its path with the symbolic links
// resolved: a launch that reaches the folder by another spelling meets the copy that holds it.
QString socketNameFor(const QString& settingsFolder) {
    QByteArray path = QFile::encodeName(settingsFolder);
    if (char* resolved = ::realpath(path.constData(), nullptr)) {
        path = resolved;
        std::free(resolved);
    }
    const QByteArray digest = QCryptographicHash::hash(path, QCryptographicHash::Sha256).left(16);
    return QStringLiteral("QuilloToDo-") + QString::fromLatin1(digest.toHex()) + QStringLiteral(".socket");
}

bool isMadeFolderName(const QString& name) {
    return name.size() == kPrivateFolderPrefix.size() + kRandomLetters && name.startsWith(kPrivateFolderPrefix);
}

// Whether `path` and its terminating zero fit in a socket address.
bool fitsSocketAddress(const QString& path) {
    return static_cast<std::size_t>(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path);
}

// True when connecting to the socket at `path` is refused: whoever listened on it has ended. A full
// queue, a connection or any other error leaves the socket to its holder.
bool nobodyListensOn(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool refused =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno == ECONNREFUSED;
    ::close(fd);
    return refused;
}

}  // namespace

LaunchHandover::LaunchHandover(const QString& settingsFolder, QObject* parent)
    : QObject(parent),
      settingsFolder_(QDir::cleanPath(QFileInfo(settingsFolder).absoluteFilePath())),
      lockPath_(settingsFolder_ + QLatin1Char('/') + QLatin1String(kLockFileName)) {
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryInterval);
    connect(&retry_, &QTimer::timeout, this, &LaunchHandover::tryHandOver);
    limit_.setSingleShot(true);
    limit_.setInterval(kHandOverLimit);
    connect(&limit_, &QTimer::timeout, this, [this] {
        errorString_ = QStringLiteral("a running copy holds %1 but does not answer").arg(settingsFolder_);
        finish(Outcome::failed);
    });
}

LaunchHandover::~LaunchHandover() {
    stopListening();  // the socket goes before the lock that guards it
    if (lockFd_ >= 0) ::close(lockFd_);
}

LaunchHandover::Outcome LaunchHandover::claim() {
    if (holding_) return Outcome::claimed;
    if (lockFd_ < 0 && !openLock()) return Outcome::failed;
    int locked = 0;
    do {
        locked = ::flock(lockFd_, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        if (errno == EWOULDBLOCK) return Outcome::held;
        errorString_ = QStringLiteral("cannot lock %1: %2").arg(lockPath_, errnoText());
        return Outcome::failed;
    }
    holding_ = true;
    if (!listen()) {
        giveBack();
        return Outcome::failed;
    }
    return Outcome::claimed;
}

bool LaunchHandover::openLock() {
    if (!QDir().mkpath(settingsFolder_)) {
        errorString_ = QStringLiteral("cannot make the lock file %1: its folder cannot be made").arg(lockPath_);
        return false;
    }
    // Never inherited by a child process: a child outliving this one would keep the claim.
    const int fd = ::open(QFile::encodeName(lockPath_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        errorString_ = QStringLiteral("cannot make the lock file %1: %2").arg(lockPath_, errnoText());
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        ::close(fd);
        errorString_ = QStringLiteral("the lock file %1 is not this user's own file").arg(lockPath_);
        return false;
    }
    lockFd_ = fd;
    socketName_ = socketNameFor(settingsFolder_);  // once the folder exists
    return true;
}

std::optional<QString> LaunchHandover::socketPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime)) {
        const QString path = runtime + QLatin1Char('/') + socketName_;
        if (fitsSocketAddress(path)) return path;
    }
    // Else a private folder of its own: in the temporary folder, or in /tmp where that one's path
    // leaves no room for the socket's name or it cannot be written.
    QStringList parents{temporaryFolder()};
    if (parents.front() != kShortTemporaryFolder) parents.append(kShortTemporaryFolder);
    errorString_ = QStringLiteral("cannot listen for later launches: the paths of %1 are too long for a socket")
                       .arg(parents.join(QLatin1String(" and ")));
    for (const QString& parent : parents) {
        if (!fitsSocketAddress(parent + QLatin1Char('/') + kPrivateFolderPrefix + QStringLiteral("XXXXXX/") +
                               socketName_))
            continue;
        if (const auto made = makePrivateFolder(parent, kPrivateFolderPrefix, errorString_)) {
            madeFolder_ = *made;
            return *made + QLatin1Char('/') + socketName_;
        }
    }
    return std::nullopt;
}

bool LaunchHandover::listen() {
    const std::optional<QString> path = socketPath();
    if (!path) return false;
    // Whoever holds the lock owns a socket of this folder's name that nobody listens on any more: a
    // killed copy's, with the private folder made for it. Nothing else is removed: a lock file
    // copied with its settings folder names the other folder's socket, one written by hand anything.
    if (const QString left = runningCopysSocket(); !left.isEmpty() && left != *path && nobodyListensOn(left)) {
        QFile::remove(left);
        const QFileInfo folder(QFileInfo(left).path());
        if (isMadeFolderName(folder.fileName())) QDir().rmdir(folder.filePath());
    }
    // Listening replaces whatever is at the path: only a socket left by a killed copy may go.
    if (const QFileInfo there(*path); there.exists() || there.isSymLink()) {
        if (!isPrivateSocket(*path) || !nobodyListensOn(*path) || !QFile::remove(*path)) {
            errorString_ = QStringLiteral("cannot listen for later launches on %1: it is in use").arg(*path);
            return false;
        }
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(*path)) {
        errorString_ = QStringLiteral("cannot listen for later launches on %1: %2").arg(*path, server_->errorString());
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) serve(socket);
    });
    if (!writeLockFile(QFile::encodeName(*path) + '\n')) {
        errorString_ = QStringLiteral("cannot write the lock file %1: %2").arg(lockPath_, errnoText());
        return false;
    }
    return true;
}

bool LaunchHandover::writeLockFile(const QByteArray& content) {
    // A copy for the same folder and runtime folder listens where the one before did: nothing to write.
    if (readLockFile() == content) return true;
    // Later launches read the file at any moment: it is written whole over the old content and cut
    // to length after, never emptied first.
    const auto size = static_cast<std::size_t>(content.size());
    return ::pwrite(lockFd_, content.constData(), size, 0) == content.size() &&
           ::ftruncate(lockFd_, static_cast<off_t>(size)) == 0;
}

QByteArray LaunchHandover::readLockFile() const {
    char content[kMaxLockContentBytes];
    const ssize_t size = ::pread(lockFd_, content, sizeof content, 0);
    return size > 0 ? QByteArray(content, size) : QByteArray();
}

void LaunchHandover::giveBack() {
    stopListening();
    ::close(lockFd_);  // the only descriptor of the lock: closing it unlocks
    lockFd_ = -1;
    holding_ = false;
}

void LaunchHandover::stopListening() {
    // The connections it accepted go with it: their launches try again.
    delete server_;
    server_ = nullptr;
    if (!madeFolder_.isEmpty()) QDir().rmdir(madeFolder_);
    madeFolder_.clear();
}

void LaunchHandover::serve(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kMaxRequestBytes) socket->abort();
            return;
        }
        if (socket->readLine(kMaxRequestBytes + 1) == kShowRequest) {
            Q_EMIT showRequested();
            socket->write(kShownAnswer.data(), kShownAnswer.size());
        }
        socket->disconnectFromServer();
    });
}

QString LaunchHandover::runningCopysSocket() const {
    const QByteArray content = readLockFile();
    // No line end yet: the holder has not written it.
    const qsizetype end = content.indexOf('\n');
    if (end < 1) return {};
    const QString path = QFile::decodeName(content.left(end));
    return QFileInfo(path).fileName() == socketName_ && isPrivateSocket(path) ? path : QString();
}

void LaunchHandover::handOver() {
    limit_.start();
    QTimer::singleShot(0, this, &LaunchHandover::tryHandOver);
}

void LaunchHandover::tryHandOver() {
    if (handOverFinished_) return;
    // A holder that ended since has let go of the lock.
    if (const Outcome now = claim(); now != Outcome::held) {
        finish(now);
        return;
    }
    const QString path = runningCopysSocket();
    if (path.isEmpty()) {
        retry_.start();
        return;
    }
    auto* socket = new QLocalSocket(this);
    client_ = socket;
    // Not listening (yet, or any more), gone before it answered, or answered otherwise: claim or ask
    // again until the limit.
    const auto again = [this, socket] {
        if (client_ != socket) return;
        client_ = nullptr;
        socket->disconnect(this);
        socket->deleteLater();
        retry_.start();
    };
    connect(socket, &QLocalSocket::connected, socket,
            [socket] { socket->write(kShowRequest.data(), kShowRequest.size()); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, again] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kMaxRequestBytes) again();
            return;
        }
        if (socket->readLine(kMaxRequestBytes + 1) == kShownAnswer) {
            finish(Outcome::handedOver);
        } else {
            again();
        }
    });
    connect(socket, &QLocalSocket::errorOccurred, this, again);
    connect(socket, &QLocalSocket::disconnected, this, again);
    socket->connectToServer(path);
}

void LaunchHandover::finish(Outcome outcome) {
    if (handOverFinished_) return;
    handOverFinished_ = true;
    limit_.stop();
    retry_.stop();
    if (client_) {
        QLocalSocket* socket = client_;
        client_ = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    Q_EMIT finished(outcome);
}

}  // namespace quillo
