#pragma once

#include <atomic>
#include <functional>

#include <pthread.h>

// SIGINT and SIGTERM as a request to end: a thread of its own takes them (with
// sigwait, which needs no descriptor) and calls the function it was given. The window's asks the
// window to quit, so that it ends the program as usual ("Goodbye!", exit code 0), also while the
// file is still being read; --png's removes the picture's temporary file and
// ends the program by the signal.
class QuitSignals {
public:
    // Blocks both signals (and the real-time signal that stops the taking
    // thread, SIGRTMIN) in the calling thread and in every thread it starts
    // from now on; until a QuitSignals takes them they wait. Call before any
    // thread is started.
    static void block();
    // Whether one came, taken or still waiting: then nobody sits at the
    // console to be asked for a key.
    static bool received();
    // Ends the program by the signal `number` as if nothing had caught it:
    // its default action, which for SIGINT and SIGTERM ends the process.
    [[noreturn]] static void end_by(int number);

    // Takes the signals from now on, calling `on_signal` on its thread for
    // each, with its number. The destructor stops the thread and waits for
    // it; signals that come later wait, unseen.
    explicit QuitSignals(std::function<void(int signal)> on_signal);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    static void* run(void* self);

    std::function<void(int signal)> on_signal;
    std::atomic<bool> stopping{false};
    bool started = false;
    pthread_t thread{};
};
