#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <stdexcept>

namespace quillo::testing {

// While it lives, the process can start no thread and no process: each fails with EAGAIN, as at its
// user's process limit (RLIMIT_NPROC, lowered to 0). Root is exempt from that limit, so a process of
// root's becomes nobody's meanwhile (its real and effective user; root stays its saved one, to come
// back to). Threads already running go on, under nobody too: make it while none of them opens files.
class NoNewThreads {
public:
    NoNewThreads() {
        if (::getrlimit(RLIMIT_NPROC, &saved_) != 0) throw std::runtime_error("getrlimit failed");
        asRoot_ = ::geteuid() == 0;
        if (asRoot_ && ::setresuid(kNobody, kNobody, 0) != 0) throw std::runtime_error("cannot become nobody");
        rlimit none = saved_;
        none.rlim_cur = 0;
        if (::setrlimit(RLIMIT_NPROC, &none) != 0) throw std::runtime_error("setrlimit failed");
    }
    ~NoNewThreads() {
        ::setrlimit(RLIMIT_NPROC, &saved_);
        if (asRoot_) (void)::setresuid(0, 0, 0);
    }
    NoNewThreads(const NoNewThreads&) = delete;
    NoNewThreads& operator=(const NoNewThreads&) = delete;

private:
    static constexpr uid_t kNobody = 65534;

    rlimit saved_{};
    bool asRoot_ = false;
};

}  // namespace quillo::testing
