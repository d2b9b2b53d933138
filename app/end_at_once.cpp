#include "app/end_at_once.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAVO_CHECKED_RUN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TAVO_CHECKED_RUN 1
#endif
#endif

#ifndef TAVO_CHECKED_RUN
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>

namespace {

std::atomic<bool> keeper_ready{false};
// The keeper's stack; it calls nothing but a few system calls.
alignas(64) char keeper_stack[64 * 1024];

// Closes every descriptor from 0: the program's files, pipes and its display
// connection must end with the program, not with the keeper.
void close_all() {
#ifdef SYS_close_range
    if (syscall(SYS_close_range, 0U, ~0U, 0U) == 0) return;
#endif
    rlimit limit{};
    const rlim_t last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                            ? limit.rlim_cur
                            : 65536;
    for (rlim_t fd = 0; fd < last; ++fd) syscall(SYS_close, static_cast<int>(fd));
}

// In the keeper: with the memory of the program, nothing else. Signals are
// all blocked (from before the clone), so no handler of the program runs
// here; SIGKILL comes when the thread that started it ends, which waits
// until the death signal is set.
int keep(void*) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close_all();
    keeper_ready.store(true, std::memory_order_release);
    for (;;) pause();
}

} // namespace

void end_at_once(int code) {
    sigset_t all, before;
    sigfillset(&all);
    if (sigprocmask(SIG_BLOCK, &all, &before) != 0) return;
    // A process of its own (no CLONE_THREAD), so that the program's end does
    // not wait for it; its own copy of the descriptors, which it closes.
    const pid_t keeper = clone(keep, keeper_stack + sizeof keeper_stack, CLONE_VM, nullptr);
    if (keeper < 0) {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return;
    }
    // Until it has closed the program's descriptors: a few microseconds.
    while (!keeper_ready.load(std::memory_order_acquire)) sched_yield();
    _exit(code);
}
#else
void end_at_once(int) {
    // The checker looks at what is left when the program ends the usual way.
}
#endif
