/*
 * Runs submitted jobs one at a time, in the order they came, on a single thread. One mutex guards
 * the queue, the running job and the closing flag, so a job's state changes as one step for
 * submit(), withdraw(), wait() and close(). Jobs run with the mutex released, so the owner can
 * queue or withdraw others meanwhile.
 */
#include "chart/BackgroundWork.h"

BackgroundWork::BackgroundWork(std::function<void()> w)
    : wake(std::move(w)), thread(&BackgroundWork::serve, this) {}

BackgroundWork::~BackgroundWork() {
    close();
}

void BackgroundWork::close() {
    if (!thread.joinable()) return;
    std::deque<std::shared_ptr<Job>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex);
        closing = true;
        if (running) running->stop();
        for (const auto& job : queue) job->finished.store(true, std::memory_order_release);
        // Swapped out so that these references are released after the join, outside the lock.
        dropped.swap(queue);
    }
    waiting.notify_all();
    thread.join();
}

void BackgroundWork::submit(const std::shared_ptr<Job>& job) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        job->on = this;
        if (closing) {
            // Nobody would run it: it ends unrun.
            job->finished.store(true, std::memory_order_release);
            return;
        }
        queue.push_back(job);
    }
    waiting.notify_all();
}

bool BackgroundWork::Job::withdraw() {
    if (ended()) return true;
    std::lock_guard<std::mutex> lock(on->mutex);
    if (on->running == this) return false;
    for (auto it = on->queue.begin(); it != on->queue.end(); ++it) {
        if (it->get() != this) continue;
        on->queue.erase(it);
        break;
    }
    // Not queued any more also counts: the job ended between the first check and the lock.
    return true;
}

void BackgroundWork::Job::wait() {
    if (ended()) return;
    std::unique_lock<std::mutex> lock(on->mutex);
    // A job still queued is not running, so this returns at once for it.
    on->ended_one.wait(lock, [this] { return on->running != this; });
}

void BackgroundWork::serve() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        waiting.wait(lock, [this] { return closing || !queue.empty(); });
        if (closing) return;
        std::shared_ptr<Job> job = std::move(queue.front());
        queue.pop_front();
        Job* const ran = job.get();
        // Set under the lock that popped the job, so withdraw() never finds it in neither place.
        running = ran;
        lock.unlock();
        if (!ran->stop_asked.load(std::memory_order_relaxed)) ran->run();
        // Its owner holds it until it has seen it end, and lets go of it there.
        job.reset();
        lock.lock();
        running = nullptr;
        ran->finished.store(true, std::memory_order_release);
        ended_one.notify_all();
        if (!wake) continue;
        // Unlocked so that the wake-up may itself call submit().
        lock.unlock();
        wake();
        lock.lock();
    }
}
