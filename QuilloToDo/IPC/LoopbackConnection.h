#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <cstddef>
#include <string_view>

namespace quillo {

// One accepted TCP connection on a plain socket. Qt's socket closes both directions as soon as the
// peer ends its stream, and what it had still to send is lost; here the end of the peer's stream
// ends only the reading, and the connection serves until writing to it fails. Lives on its creating
// thread.
class LoopbackConnection : public QObject {
    Q_OBJECT

public:
    // Takes over `descriptor`, a connected non-blocking stream socket.
    explicit LoopbackConnection(int descriptor, QObject* parent = nullptr);
    ~LoopbackConnection() override;

    // Up to `size` bytes that have arrived; 0 when none wait now, or none will come any more.
    std::size_t read(char* data, std::size_t size);
    // Hands as much of `bytes` to the system as it takes now, up to a megabyte, and says how much.
    // Less than all (maybe nothing), and `writable` follows once it takes more, or `failed`.
    std::size_t write(std::string_view bytes);
    // Bytes the system took from write() that the peer's system has not taken yet.
    std::size_t unsentBySystem() const;
    // -1 once closed.
    int descriptor() const noexcept { return fd_; }
    // Closes at once; what the system has still to send goes after the peer. Reports nothing after.
    void close();

signals:
    // Bytes, or the end of the stream, wait to be read.
    void readable();
    // The peer ended its stream: nothing more arrives. Writing goes on.
    void readEnded();
    // After a write that fell short, the system takes bytes again.
    void writable();
    // Reset by the peer, say. Reported from the event loop, never from within read() or write().
    void failed(const QString& reason);

private:
    void fail(int error);
    void tellReadEnded();
    void tellFailed();
    void exceptionSignalled();

    int fd_;
    bool readEnded_ = false;
    bool failing_ = false;
    QString failure_;
    // Members, as in LoopbackListener. After the end of the stream the read notifier would fire
    // without end; the exception notifier hears the reset a send to a closed peer brings back.
    QSocketNotifier reading_{QSocketNotifier::Read};
    QSocketNotifier writing_{QSocketNotifier::Write};
    QSocketNotifier breaking_{QSocketNotifier::Exception};
};

}  // namespace quillo
