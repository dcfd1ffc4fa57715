#include "QuilloToDo/IPC/LoopbackConnection.h"

#include <QMetaObject>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace quillo {

namespace {

// The most one write hands over: the system copies it at once to a peer that reads, and a whole list
// of many megabytes would hold up the event loop meanwhile.
constexpr std::size_t kMostAtOnce = 1'048'576;

}  // namespace

LoopbackConnection::LoopbackConnection(int descriptor, QObject* parent) : QObject(parent), fd_(descriptor) {
    reading_.setSocket(fd_);
    writing_.setSocket(fd_);
    breaking_.setSocket(fd_);
    connect(&reading_, &QSocketNotifier::activated, this, &LoopbackConnection::readable);
    connect(&writing_, &QSocketNotifier::activated, this, [this] {
        writing_.setEnabled(false);
        emit writable();
    });
    connect(&breaking_, &QSocketNotifier::activated, this, &LoopbackConnection::exceptionSignalled);
    reading_.setEnabled(true);
}

LoopbackConnection::~LoopbackConnection() { close(); }

std::size_t LoopbackConnection::read(char* data, std::size_t size) {
    if (fd_ < 0 || failing_ || readEnded_ || size == 0) return 0;
    for (;;) {
        const ssize_t got = ::recv(fd_, data, size, MSG_DONTWAIT);
        if (got > 0) return static_cast<std::size_t>(got);
        if (got == 0) {
            readEnded_ = true;
            reading_.setEnabled(false);
            breaking_.setEnabled(true);
            QMetaObject::invokeMethod(this, &LoopbackConnection::tellReadEnded, Qt::QueuedConnection);
            return 0;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) fail(errno);
        return 0;
    }
}

std::size_t LoopbackConnection::write(std::string_view bytes) {
    if (fd_ < 0 || failing_ || bytes.empty()) return 0;
    for (;;) {
        const ssize_t sent =
            ::send(fd_, bytes.data(), std::min(bytes.size(), kMostAtOnce), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent >= 0) {
            if (static_cast<std::size_t>(sent) < bytes.size()) writing_.setEnabled(true);
            return static_cast<std::size_t>(sent);
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            writing_.setEnabled(true);
        } else {
            fail(errno);
        }
        return 0;
    }
}

std::size_t LoopbackConnection::unsentBySystem() const {
    int queued = 0;
    if (fd_ < 0 || ::ioctl(fd_, SIOCOUTQ, &queued) != 0 || queued < 0) return 0;
    return static_cast<std::size_t>(queued);
}

void LoopbackConnection::close() {
    if (fd_ < 0) return;
    // Before the descriptor goes: a number the system hands out again must not reach them.
    reading_.setEnabled(false);
    writing_.setEnabled(false);
    breaking_.setEnabled(false);
    ::close(std::exchange(fd_, -1));
}

// What read() and write() find is told from the event loop, once their caller is done.
void LoopbackConnection::fail(int error) {
    if (std::exchange(failing_, true)) return;
    failure_ = QString::fromLocal8Bit(std::strerror(error));
    reading_.setEnabled(false);
    writing_.setEnabled(false);
    breaking_.setEnabled(false);
    QMetaObject::invokeMethod(this, &LoopbackConnection::tellFailed, Qt::QueuedConnection);
}

void LoopbackConnection::tellReadEnded() {
    if (fd_ >= 0 && !failing_) emit readEnded();
}

void LoopbackConnection::tellFailed() {
    if (fd_ >= 0) emit failed(failure_);
}

void LoopbackConnection::exceptionSignalled() {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0) {
        fail(error);
        return;
    }
    // Urgent data, which nothing on this link sends, would wake it again and again: taken out of the
    // way. Should that fail, the next write tells whether the connection broke.
    char urgent = 0;
    if (::recv(fd_, &urgent, 1, MSG_OOB | MSG_DONTWAIT) < 0) breaking_.setEnabled(false);
}

}  // namespace quillo
