#include "QuilloToDo/App/QuitOnSignal.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace quillo {

namespace {

constexpr std::array kSignals{SIGTERM, SIGHUP, SIGINT};
// Written by the handler, which may do nothing but async-signal-safe calls.
volatile std::sig_atomic_t writeEnd = -1;

void onSignal(int number) {
    const int saved = errno;
    const char byte = static_cast<char>(number);
    // The pipe never blocks: when it is full, a quit is on its way already.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = saved;
}

}  // namespace

QuitOnSignal::QuitOnSignal(std::function<void()> quit, QObject* parent) : QObject(parent), quit_(std::move(quit)) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        // The signals then end the program as they would anyway.
        std::fprintf(stderr, "QuilloToDo: cannot watch for signals: %s\n", std::strerror(errno));
        return;
    }
    readEnd_ = ends[0];
    writeEnd = ends[1];
    notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(readEnd_, bytes, sizeof bytes) > 0) {
        }
        quit_();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Once per kind: a second signal finds the default action back.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int number : kSignals) {
        struct sigaction before {};
        // A signal ignored from the start (nohup's SIGHUP, a background job's SIGINT) stays ignored.
        if (::sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(number, &action, nullptr);
    }
}

QuitOnSignal::~QuitOnSignal() {
    if (readEnd_ < 0) return;
    for (const int number : kSignals) {
        struct sigaction now {};
        if (::sigaction(number, nullptr, &now) != 0 || now.sa_handler != onSignal) continue;
        now.sa_handler = SIG_DFL;
        now.sa_flags = 0;
        ::sigaction(number, &now, nullptr);
    }
    delete notifier_;
    ::close(writeEnd);
    writeEnd = -1;
    ::close(readEnd_);
}

}  // namespace quillo
