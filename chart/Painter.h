#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <cstddef>

// Pictures of more pixels than this are drawn on a Painter's thread, whatever
// they show: clearing and composing them alone takes longer than a frame.
inline constexpr std::size_t quick_area = std::size_t{4096} * 2160;

// A thread of its own for drawing that would hold up the window: tasks run one
// after another, and after each one the wake-up given at the start is called
// (from the painter's thread), so that the window takes what was drawn. A task
// that may run long looks at a stop flag of its own, which its owner sets to
// have it end early; the painter knows nothing of them.
class Painter {
public:
    explicit Painter(std::function<void()> wake);
    // Drops the tasks that wait and waits for the one that runs: set its stop
    // flag first.
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Runs `task` after those before it.
    void run(std::function<void()> task);

private:
    void work();

    std::function<void()> wake;
    std::mutex mutex;
    std::condition_variable waiting;
    std::deque<std::function<void()>> tasks; // guarded by `mutex`
    bool closing = false;                    // guarded by `mutex`
    std::thread thread;                      // last: starts once the rest is ready
};
