#pragma once

#include "chart/BackgroundWork.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Work on a BackgroundWork as its owner sees it: what it is for (`Key`,
// compared with ==) and what it makes (`Result`). One task counts at a time:
// starting another stops the one before, whose result is then never given
// out, and so does stop(). Owner's thread only.
template <class Key, class Result> class Task {
public:
    // How the task started last ended.
    struct Ended {
        Key key;
        std::optional<Result> result; // none where the work gave none
        bool failed = false;          // it threw (memory ran short): no new try would mend it
    };

    Task() = default;
    // Stops the task; where it still runs, waits for it to end (within 50 ms).
    ~Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Runs `work` for `key` on `on`, stopping the task before. `work` is
    // called on that thread as work(stop), with stop a const
    // std::atomic<bool>& that it reads in every long loop; it returns an
    // std::optional<Result>: none where it ended early.
    template <class Work> void start(BackgroundWork& on, Key key, Work work);
    // Whether the task started last is for `key` and has not ended.
    [[nodiscard]] bool running_for(const Key& key) const {
        return current && !current->ended() && current->key == key;
    }
    // Whether a task runs or waits to run.
    [[nodiscard]] bool running() const { return current && !current->ended(); }
    // How the task started last ended, once; none while it runs, or after
    // stop().
    [[nodiscard]] std::optional<Ended> take();
    // Asks the task to end early; its result is never given out.
    void stop();

private:
    struct State : BackgroundWork::Job {
        explicit State(Key k) : key(std::move(k)) {}
        const Key key;
        std::optional<Result> result; // written by the work until ended()
        bool failed = false;          // likewise
    };
    template <class Work> struct Running final : State {
        Running(Key k, Work w) : State(std::move(k)), work(std::move(w)) {}
        void run() override {
            try {
                std::optional<Result> made = work(this->stop_asked);
                if (made) this->result.emplace(std::move(*made));
            } catch (...) {
                // On the thread: a failed task, not the end of the program.
                this->failed = true;
            }
        }
        Work work; // released with the task, on the owner's thread
    };
    // Lets go of stopped tasks that have ended.
    void prune();

    std::shared_ptr<State> current;              // started last, until taken or stopped
    std::vector<std::shared_ptr<State>> stopped; // kept until they end: released here
};

template <class Key, class Result> Task<Key, Result>::~Task() {
    stop();
    for (const auto& job : stopped)
        if (!job->ended() && !job->withdraw()) job->wait();
}

template <class Key, class Result>
template <class Work>
void Task<Key, Result>::start(BackgroundWork& work_on, Key key, Work work) {
    stop();
    current = std::make_shared<Running<Work>>(std::move(key), std::move(work));
    work_on.submit(current);
}

template <class Key, class Result>
std::optional<typename Task<Key, Result>::Ended> Task<Key, Result>::take() {
    prune();
    if (!current || !current->ended()) return std::nullopt;
    const std::shared_ptr<State> job = std::move(current);
    return Ended{job->key, std::move(job->result), job->failed};
}

template <class Key, class Result> void Task<Key, Result>::stop() {
    prune();
    if (!current) return;
    current->stop();
    // One that waits goes at once; one that runs is kept until it ends.
    if (!current->ended() && !current->withdraw()) stopped.push_back(current);
    current.reset();
}

template <class Key, class Result> void Task<Key, Result>::prune() {
    stopped.erase(std::remove_if(stopped.begin(), stopped.end(),
                                 [](const std::shared_ptr<State>& job) { return job->ended(); }),
                  stopped.end());
}
