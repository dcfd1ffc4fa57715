#pragma once

namespace quillo {

// Ends the program without waiting for reads of libraries that stopped answering. Their threads
// may stay blocked in the kernel for good, or wake while the process tears down its globals (the
// crypto and Qt libraries' among them) under them. Declared first in main, so that it goes last:
// after the main thread's own teardown (the settings written, the windows and controllers gone),
// the process ends at once, with the status main returns, while any such read is left.
class ProcessEnd {
public:
    ProcessEnd() = default;
    ~ProcessEnd();
    ProcessEnd(const ProcessEnd&) = delete;
    ProcessEnd& operator=(const ProcessEnd&) = delete;

    // `status`, kept for the end: `return processEnd.exitStatus(QApplication::exec());`.
    int exitStatus(int status) noexcept {
        status_ = status;
        return status;
    }

private:
    int status_ = 0;
};

}  // namespace quillo
