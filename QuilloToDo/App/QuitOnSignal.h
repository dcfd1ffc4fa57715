#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace quillo {

// SIGTERM, SIGHUP and SIGINT (a logout, `systemctl --user stop`, Ctrl+C in a terminal) end the program
// as Quit does, so that what the settings hold in memory is saved and the socket is removed: the
// handler only writes to a pipe, which the main thread's event loop watches and answers with `quit`.
// The first signal of each kind is handled so; a second one, while a quit does not end, ends the
// process as it would have without this object. One per process, on the main thread.
class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignal(std::function<void()> quit, QObject* parent = nullptr);
    ~QuitOnSignal() override;
    QuitOnSignal(const QuitOnSignal&) = delete;
    QuitOnSignal& operator=(const QuitOnSignal&) = delete;

private:
    std::function<void()> quit_;
    int readEnd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace quillo
