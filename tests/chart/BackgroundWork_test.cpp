#include "chart/BackgroundWork.h"

#include "chart/Task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Waits that fail a test rather than hang it: far longer than anything here takes.
constexpr auto hang = 60s;

// Counts the wake-ups and notes the threads they come from.
struct Wakes {
    std::mutex m;
    std::condition_variable woken;
    int count = 0;
    std::vector<std::thread::id> threads;

    std::function<void()> call() {
        return [this] {
            std::lock_guard<std::mutex> lock(m);
            ++count;
            threads.push_back(std::this_thread::get_id());
            woken.notify_all();
        };
    }
    // Whether `n` wake-ups came in all.
    bool until(int n) {
        std::unique_lock<std::mutex> lock(m);
        return woken.wait_for(lock, hang, [&] { return count >= n; });
    }
};

// A flag that one thread raises and another waits for.
struct Signal {
    std::mutex m;
    std::condition_variable raised;
    bool up = false;
    void raise() {
        std::lock_guard<std::mutex> lock(m);
        up = true;
        raised.notify_all();
    }
    bool wait() {
        std::unique_lock<std::mutex> lock(m);
        return raised.wait_for(lock, hang, [&] { return up; });
    }
};

// Work that never ends by itself: it runs until it is stopped, and says
// when it began and when it ended.
struct Endless {
    Signal began;
    std::atomic<bool> ended{false};
    auto work() {
        return [this](const std::atomic<bool>& stop) -> std::optional<int> {
            began.raise();
            while (!stop.load(std::memory_order_relaxed)) std::this_thread::yield();
            ended = true;
            return std::nullopt;
        };
    }
};

TEST(BackgroundWork, GivesTheResultOnceItIsDoneAndNoneWhileItRuns) {
    Wakes wakes;
    BackgroundWork work(wakes.call());
    Task<std::string, int> task;
    Signal go;
    task.start(work, "seven", [&](const std::atomic<bool>&) -> std::optional<int> {
        go.wait();
        return 7;
    });
    EXPECT_TRUE(task.running());
    EXPECT_TRUE(task.running_for("seven"));
    EXPECT_FALSE(task.running_for("eight"));
    EXPECT_FALSE(task.take()) << "none while it runs";
    go.raise();
    ASSERT_TRUE(wakes.until(1));
    EXPECT_FALSE(task.running());
    const auto ended = task.take();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->key, "seven");
    EXPECT_EQ(ended->result, 7);
    EXPECT_FALSE(ended->failed);
    EXPECT_FALSE(task.take()) << "once";
    // The wake-up comes from the thread beside, not the owner's.
    std::lock_guard<std::mutex> lock(wakes.m);
    ASSERT_EQ(wakes.threads.size(), 1u);
    EXPECT_NE(wakes.threads[0], std::this_thread::get_id());
}

// However it is ended, work that never ends by itself ends when it is
// stopped, and what waits for it returns.
TEST(BackgroundWork, AJobThatNeverEndsByItselfEndsWhenStopped) {
    enum class By { stop, newer_task, task_goes, work_goes, work_closes };
    const struct {
        const char* name;
        By by;
    } cases[] = {
        {"Task::stop", By::stop},
        {"a newer task", By::newer_task},
        {"the Task goes", By::task_goes},
        {"the BackgroundWork goes", By::work_goes},
        {"the BackgroundWork is closed", By::work_closes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What the work reads is made before the work and goes after it.
        Endless endless;
        std::atomic<bool> behind_ran{false};
        Wakes wakes;
        auto work = std::make_unique<BackgroundWork>(wakes.call());
        auto task = std::make_unique<Task<int, int>>();
        task->start(*work, 1, endless.work());
        ASSERT_TRUE(endless.began.wait());
        // A task of another owner waits behind it.
        Task<int, int> behind;
        behind.start(*work, 2, [&](const std::atomic<bool>&) -> std::optional<int> {
            behind_ran = true;
            return 2;
        });
        switch (c.by) {
        case By::stop:
            task->stop();
            EXPECT_FALSE(task->running());
            EXPECT_FALSE(task->take()) << "a stopped task gives nothing";
            break;
        case By::newer_task:
            task->start(*work, 3, [](const std::atomic<bool>&) { return std::optional<int>(3); });
            EXPECT_FALSE(task->running_for(1));
            break;
        case By::task_goes:
            task.reset(); // waits for the work to end
            EXPECT_TRUE(endless.ended);
            break;
        case By::work_goes:
        case By::work_closes:
            // Stops it, waits for it, drops the task behind it.
            if (c.by == By::work_goes)
                work.reset();
            else
                work->close();
            EXPECT_TRUE(endless.ended);
            EXPECT_FALSE(behind_ran) << "dropped unrun";
            const auto dropped = behind.take();
            ASSERT_TRUE(dropped) << "a dropped task counts as ended";
            EXPECT_FALSE(dropped->result);
            const auto stopped = task->take();
            ASSERT_TRUE(stopped);
            EXPECT_EQ(stopped->key, 1);
            EXPECT_FALSE(stopped->result);
            if (c.by == By::work_closes) {
                // Nothing runs any more: what is started ends unrun, and
                // nothing waits for it.
                std::atomic<bool> late_ran{false};
                task->start(*work, 4, [&](const std::atomic<bool>&) -> std::optional<int> {
                    late_ran = true;
                    return 4;
                });
                EXPECT_FALSE(task->running());
                const auto late = task->take();
                ASSERT_TRUE(late) << "ended unrun";
                EXPECT_FALSE(late->result);
                EXPECT_FALSE(late_ran);
                work->close(); // again: nothing to do
            }
            continue;
        }
        // The thread is free again: the tasks behind it run.
        ASSERT_TRUE(wakes.until(c.by == By::newer_task ? 3 : 2));
        EXPECT_TRUE(endless.ended);
        const auto after = behind.take();
        ASSERT_TRUE(after);
        EXPECT_EQ(after->result, 2);
        if (c.by == By::newer_task) {
            const auto newer = task->take();
            ASSERT_TRUE(newer);
            EXPECT_EQ(newer->key, 3);
            EXPECT_EQ(newer->result, 3);
        }
    }
}

// Only the task started last gives its result: one that was replaced or
// stopped while it waited never runs, and one that ran is never given out.
TEST(BackgroundWork, OnlyTheTaskStartedLastGivesItsResult) {
    Wakes wakes;
    BackgroundWork work(wakes.call());
    Task<int, int> task;
    Signal began, go;
    std::atomic<int> ran{0};
    // Whole, though they may have been stopped: not given out all the same.
    auto gated = [&](int value) {
        return [&, value](const std::atomic<bool>&) -> std::optional<int> {
            began.raise();
            go.wait();
            ++ran;
            return value;
        };
    };
    task.start(work, 1, gated(1));
    ASSERT_TRUE(began.wait());     // runs, waiting for `go`
    task.start(work, 2, gated(2)); // waits, replaced before it runs
    task.start(work, 3, gated(3));
    EXPECT_TRUE(task.running_for(3));
    EXPECT_FALSE(task.take());
    go.raise();
    ASSERT_TRUE(wakes.until(2));
    const auto ended = task.take();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->key, 3);
    EXPECT_EQ(ended->result, 3);
    EXPECT_EQ(ran, 2) << "the one replaced while it waited never ran";

    // Stopped while it runs: it runs to its end, and gives nothing.
    Signal began_again, go_again;
    task.start(work, 4, [&](const std::atomic<bool>&) -> std::optional<int> {
        began_again.raise();
        go_again.wait();
        return 4;
    });
    ASSERT_TRUE(began_again.wait());
    task.stop();
    go_again.raise();
    ASSERT_TRUE(wakes.until(3));
    EXPECT_FALSE(task.take());
}

// Work that throws (memory running out) is a failed task: no result, and
// the thread goes on with the next.
TEST(BackgroundWork, AFailedTaskSaysSoAndTheThreadGoesOn) {
    Wakes wakes;
    BackgroundWork work(wakes.call());
    Task<int, std::vector<int>> task;
    task.start(work, 1, [](const std::atomic<bool>&) -> std::optional<std::vector<int>> {
        throw std::bad_alloc();
    });
    ASSERT_TRUE(wakes.until(1));
    const auto failed = task.take();
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->failed);
    EXPECT_FALSE(failed->result);
    task.start(work, 2, [](const std::atomic<bool>&) {
        return std::optional<std::vector<int>>(std::vector<int>{1, 2});
    });
    ASSERT_TRUE(wakes.until(2));
    const auto next = task.take();
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->failed);
    EXPECT_EQ(next->result, (std::vector<int>{1, 2}));
}

// Results and work may hold SDL surfaces, which only the owner's thread may
// free: whatever becomes of a task, they are released there.
TEST(BackgroundWork, ResultsAndWorkAreReleasedOnTheOwnersThread) {
    struct Releases {
        std::mutex m;
        std::vector<std::thread::id> threads;
    } releases;
    // Notes the thread that lets it go.
    struct Held {
        Releases* to = nullptr;
        explicit Held(Releases* r) : to(r) {}
        Held(Held&& o) noexcept : to(std::exchange(o.to, nullptr)) {}
        Held& operator=(Held&&) = delete;
        ~Held() {
            if (!to) return;
            std::lock_guard<std::mutex> lock(to->m);
            to->threads.push_back(std::this_thread::get_id());
        }
    };
    auto make = [&](bool endless) {
        return [held = std::make_shared<Held>(&releases), to = &releases,
                endless](const std::atomic<bool>& stop) -> std::optional<Held> {
            while (endless && !stop.load(std::memory_order_relaxed)) std::this_thread::yield();
            return Held(to);
        };
    };
    {
        Wakes wakes;
        auto work = std::make_unique<BackgroundWork>(wakes.call());
        Task<int, Held> taken, replaced, stopped, dropped;
        auto going = std::make_unique<Task<int, Held>>();
        taken.start(*work, 1, make(false));
        replaced.start(*work, 1, make(false));
        replaced.start(*work, 2, make(false));
        ASSERT_TRUE(wakes.until(2));
        { [[maybe_unused]] const auto result = taken.take(); }
        stopped.start(*work, 1, make(true));
        stopped.stop();
        going->start(*work, 1, make(true));
        dropped.start(*work, 1, make(false)); // behind the endless one
        going.reset();                        // stops it and waits
        dropped.start(*work, 2, make(true));
        work.reset(); // stops the endless one
    }
    std::lock_guard<std::mutex> lock(releases.m);
    // Each task's work holds one, and each that ran made one.
    EXPECT_GE(releases.threads.size(), 9u);
    for (const std::thread::id& id : releases.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

} // namespace
