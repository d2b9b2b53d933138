// How soon work beside the window ends once it is stopped: a chart of 10M
// samples is drawn on a BackgroundWork, at the window's usual size and at the
// largest (16383 × 16383), and stopped a while after it began (from 20 ms to
// 2.5 s, so that the stop meets every stage: the time order of times that go
// back and forth, which comes first, then clearing, the joins and learning
// the coverage); the time is from the stop until the thread beside is free
// for the next task. `worst_ms` is the longest of a repetition's stops.
#include "chart/Chart.h"
#include "chart/Task.h"
#include "data/Samples.h"
#include "data/Snapshot.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// 10M samples at 10 kHz of a 50 Hz sine with noise, times in order or
// jumping across the whole span at every sample; made once.
Snapshot measurement(bool back_and_forth) {
    static std::shared_ptr<Samples> kept[2];
    std::shared_ptr<Samples>& store = kept[back_and_forth];
    if (!store) {
        const std::size_t n = 10'000'000;
        store = std::make_shared<Samples>(n);
        std::mt19937 rng(1);
        std::normal_distribution<float> noise(0.0f, 0.05f);
        Samples::Room room = store->room(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t row = back_and_forth ? (i % 2 ? n - 1 - i / 2 : i / 2) : i;
            const double t = static_cast<double>(row) * 1e-4;
            room.times[i] = t;
            room.first[i] =
                static_cast<float>(2.5 * std::sin(2 * 3.14159265358979 * 50 * t)) + noise(rng);
            room.second[i] = -room.first[i];
        }
        if (!store->add(n)) std::abort();
    }
    return Snapshot::of(store);
}

void start_sdl() {
    static const bool started = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        return SDL_Init(SDL_INIT_VIDEO) == 0 && TTF_Init() == 0;
    }();
    if (!started) std::abort();
}

// Args: width, height, times back and forth (1) or in order (0).
void BM_stop_drawing(benchmark::State& state) {
    start_sdl();
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const Snapshot data = measurement(state.range(2) != 0);
    BackgroundWork work(nullptr);
    Chart chart(w, h);
    chart.set_data(data);
    chart.prepare_texts();
    double worst = 0;
    long i = 0;
    for (auto _ : state) {
        // Another view each time, so that nothing drawn before serves.
        chart.navigator().zoom(Dimension::time, w / 2, i % 2 ? 2.0 : 0.5);
        if (chart.draw_with(work)) {
            state.SkipWithError("drawn at once, not beside");
            break;
        }
        constexpr int after_ms[] = {20, 150, 400, 800, 1200, 1600, 2000, 2500};
        std::this_thread::sleep_for(std::chrono::milliseconds(after_ms[i++ % 8]));
        const auto stop = Clock::now();
        chart.stop_drawing();
        // Free once a task after it runs.
        std::mutex m;
        std::condition_variable ran;
        bool free = false;
        Task<int, int> probe;
        probe.start(work, 0, [&](const std::atomic<bool>&) -> std::optional<int> {
            std::lock_guard<std::mutex> lock(m);
            free = true;
            ran.notify_all();
            return 0;
        });
        std::unique_lock<std::mutex> lock(m);
        ran.wait(lock, [&] { return free; });
        const double seconds = std::chrono::duration<double>(Clock::now() - stop).count();
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds * 1e3);
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_stop_drawing)
    ->Args({1024, 640, 1})
    ->Args({16383, 16383, 1})
    ->Args({16383, 16383, 0})
    ->Iterations(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
