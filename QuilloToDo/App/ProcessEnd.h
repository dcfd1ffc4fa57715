#pragma once

namespace quillo {

// Ends the program without waiting for reads of libraries that stopped answering, nor for anything
// else left on Qt's global thread pool (an lsof run or a look at a folder on such a share): the
// application object's end would wait for that pool, and a thread blocked in the kernel on a share
// that hangs can neither be joined nor interrupted. Such threads may also wake while the process
// tears down its globals (the crypto and Qt libraries' among them) under them. Declared right after
// the application object in main, so that it goes just before it: after the rest of the main
// thread's teardown (the settings written, the windows and controllers gone, the lock of the
// settings folder let go, so that a launch made meanwhile takes over), the process ends at once with
// the status main returns while any such work is left; else the application object ends as usual.
// Either way the private copies of event databases go with it, those being made too.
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
