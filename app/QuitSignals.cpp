#include "app/QuitSignals.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

std::atomic<bool> got_one{false};

sigset_t quit_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

void QuitSignals::block() {
    const sigset_t set = quit_signals();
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
    const sigset_t set = quit_signals();
    signals_fd = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    stop_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (signals_fd >= 0 && stop_fd >= 0) thread = std::thread(&QuitSignals::run, this);
}

QuitSignals::~QuitSignals() {
    const std::uint64_t one = 1;
    if (thread.joinable()) {
        [[maybe_unused]] const ssize_t ignored = write(stop_fd, &one, sizeof one);
        thread.join();
    }
    if (signals_fd >= 0) close(signals_fd);
    if (stop_fd >= 0) close(stop_fd);
}

void QuitSignals::run() {
    for (;;) {
        pollfd fds[2] = {{signals_fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue; // interrupted
        if (fds[1].revents) return;
        signalfd_siginfo info;
        while (read(signals_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            got_one = true;
            on_signal(static_cast<int>(info.ssi_signo));
        }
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
