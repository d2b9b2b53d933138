/*
 * Runs queued tasks in order on one thread, which sleeps until run() adds a task or the destructor
 * sets closing.
 */
#include "chart/Painter.h"

#include <utility>

Painter::Painter(std::function<void()> w) : wake(std::move(w)), thread(&Painter::work, this) {}

Painter::~Painter() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        closing = true;
        tasks.clear();
    }
    waiting.notify_all();
    thread.join();
}

void Painter::run(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        tasks.push_back(std::move(task));
    }
    waiting.notify_all();
}

void Painter::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(mutex);
            waiting.wait(lock, [this] { return closing || !tasks.empty(); });
            if (closing) return;
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        // The lock is released by now, so run() can queue further tasks, even from the wake-up,
        // while this one is worked on.
        task();
        if (wake) wake();
    }
}
