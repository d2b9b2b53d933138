#include "app/QuitSignals.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace {

std::atomic<bool> got_one{false};
std::mutex pushing; // held while a quit event is pushed
bool sdl_there = false; // guarded by `pushing`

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
    {
        std::lock_guard<std::mutex> lock(pushing);
        sdl_there = true;
    }
    std::thread([] {
        const sigset_t set = quit_signals();
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) continue;
            got_one = true;
            std::lock_guard<std::mutex> lock(pushing);
            if (!sdl_there) continue;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            // From this thread, as SDL allows; the window thread says goodbye.
            SDL_PushEvent(&quit);
        }
    }).detach();
}

void QuitSignals::unwatch() {
    std::lock_guard<std::mutex> lock(pushing);
    sdl_there = false;
}

bool QuitSignals::received() {
    return got_one.load();
}
