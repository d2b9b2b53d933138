#include "app/QuitSignals.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <thread>

#include <pthread.h>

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

void QuitSignals::watch() {
    std::thread([] {
        const sigset_t set = quit_signals();
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) continue;
            got_one = true;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            // From this thread, as SDL allows; the window thread says goodbye.
            SDL_PushEvent(&quit);
        }
    }).detach();
}

bool QuitSignals::received() {
    return got_one.load();
}
