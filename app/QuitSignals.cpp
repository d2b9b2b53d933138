#include "app/QuitSignals.h"

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <utility>

#include <pthread.h>

namespace {

// Never reset: reading a signal from the descriptor removes it from the pending set, so sigpending
// alone would miss one already taken.
std::atomic<bool> got_one{false};

// Wakes the taking thread when it is to stop: a real-time signal, blocked
// with the others, so that taking them needs no descriptor (a process at its
// limit of open files still ends on SIGTERM).
int stop_signal() {
    return SIGRTMIN;
}

sigset_t quit_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

sigset_t taken_signals() {
    sigset_t set = quit_signals();
    sigaddset(&set, stop_signal());
    return set;
}

} // namespace

void QuitSignals::block() {
    const sigset_t set = taken_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool QuitSignals::received() {
    if (got_one.load()) return true;
    sigset_t waiting;
    sigemptyset(&waiting);
    return sigpending(&waiting) == 0 &&
           (sigismember(&waiting, SIGINT) == 1 || sigismember(&waiting, SIGTERM) == 1);
}

QuitSignals::QuitSignals(std::function<void(int)> f) : on_signal(std::move(f)) {
    // The thread starts with the signals blocked, whatever the caller did.
    block();
    // A small stack: a thread's stack counts whole against a data limit
    // (ulimit -d), and this one only waits and calls on_signal.
    constexpr std::size_t stack_bytes = std::size_t{256} << 10;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) == 0) {
        pthread_attr_setstacksize(&attributes, stack_bytes);
        started = pthread_create(&thread, &attributes, &QuitSignals::run, this) == 0;
        pthread_attr_destroy(&attributes);
    }
    if (!started) {
        // No thread to take them (the system gave none): the signals act on
        // the calling thread as if the program did not take them, rather than
        // wait unseen.
        const sigset_t set = quit_signals();
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
}

QuitSignals::~QuitSignals() {
    if (!started) return;
    stopping = true;
    pthread_kill(thread, stop_signal());
    pthread_join(thread, nullptr);
}

void* QuitSignals::run(void* self) {
    auto& me = *static_cast<QuitSignals*>(self);
    const sigset_t set = taken_signals();
    for (;;) {
        int number = 0;
        if (sigwait(&set, &number) != 0) continue;
        if (number == stop_signal()) {
            if (me.stopping) return nullptr;
            continue;
        }
        got_one = true;
        me.on_signal(number);
    }
}

void QuitSignals::end_by(int number) {
    std::signal(number, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, number);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(number); // delivered to this thread before raise returns
    std::_Exit(128 + number);
}
