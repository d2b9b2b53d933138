#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// One thread beside the window for everything that would hold it up: series
// drawings of many samples or many pixels, the time order of samples whose
// times go back. Work comes in through a Task (chart/Task.h), which says what its
// result is for; tasks run one after another, and after each one that ran
// the wake-up given at the start is called, on this thread, so that the
// window takes what was made.
//
// Cancelling is cooperative: work looks at its stop flag in every long loop,
// often enough (per piece of samples, per band of rows) to end within 50 ms
// of the flag being set, at any window size.
//
// Threads: but for the work and the wake-up, everything runs on the owner's
// thread (the window's, the one that calls SDL), and so does the release of
// every task, its work and its result, which may hold SDL surfaces: the
// thread lets go of a task before it says that the task ended.
class BackgroundWork {
public:
    explicit BackgroundWork(std::function<void()> wake);
    // Stops the task that runs and waits for it (so within 50 ms), and drops
    // the tasks that wait, which then count as ended without a result.
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;
    // What the destructor does, ahead of it: the thread is stopped and
    // joined, and nothing submitted afterwards runs. Frees no task: their
    // owners hold what they made. Idempotent.
    void close();

    // What a Task shares with the thread.
    class Job {
    public:
        virtual ~Job() = default;
        void stop() { stop_asked.store(true, std::memory_order_relaxed); }
        // Ran to its end, or was dropped unrun; its result may then be read.
        bool ended() const { return finished.load(std::memory_order_acquire); }
        // Takes it out of the queue where it waits: true, also where it has
        // ended; false while it runs.
        bool withdraw();
        // Waits until it ends, where it runs: stop it first.
        void wait();

    protected:
        // The work, on the thread; not called for a job stopped before it starts.
        virtual void run() = 0;
        std::atomic<bool> stop_asked{false};

    private:
        friend class BackgroundWork;
        std::atomic<bool> finished{false};
        BackgroundWork* on = nullptr; // where it waits or runs; unused once ended
    };

private:
    template <class, class> friend class Task;
    // Queues `job` after those before it; the caller keeps it until it
    // has ended, or has withdrawn it.
    void submit(const std::shared_ptr<Job>& job);
    void serve();

    std::function<void()> wake;
    std::mutex mutex;
    std::condition_variable waiting;        // for a job to run, or the end
    std::condition_variable ended_one;      // a job ended
    std::deque<std::shared_ptr<Job>> queue; // guarded by `mutex`
    Job* running = nullptr;                 // guarded by `mutex`
    bool closing = false;                   // guarded by `mutex`
    std::thread thread;                     // last: starts once the rest is ready
};
