#pragma once

#include <chrono>
#include <filesystem>

namespace quillo::testing {

// A file that no process can open until release(): a write lease held on it makes every open() of
// it wait in the kernel, as opening a file on a share that stopped answering does, and an open that
// may not wait (O_NONBLOCK) fail with EWOULDBLOCK. The kernel breaks the lease by itself after
// /proc/sys/fs/lease-break-time (45 s by default). The lease's notices come as SIGURG, which is
// ignored unless a handler is set.
class LeaseGate {
public:
    // The file must exist and be open nowhere, also not in this process.
    explicit LeaseGate(const std::filesystem::path& file);
    ~LeaseGate();  // releases
    LeaseGate(const LeaseGate&) = delete;
    LeaseGate& operator=(const LeaseGate&) = delete;

    // Until something has tried to open the file since the gate closed; false after `limit`.
    bool awaitOpenAttempt(std::chrono::milliseconds limit = std::chrono::seconds(40)) const;
    // Lets every waiting and later open() through.
    void release();

private:
    int fd_ = -1;
};

}  // namespace quillo::testing
