#include "chart/Plot.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// A loaded series as the chart window holds it: samples at 10 kHz of a 50 Hz
// sine of 2.5 V with Gaussian noise, ranges from the data, whole window.
Plot& noisy_series(int samples) {
    static Plot plot;
    static int loaded = -1;
    if (loaded == samples) return plot;
    plot = Plot();
    std::mt19937 rng(1);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    for (int i = 0; i < samples; ++i) {
        const double t = i * 1e-4;
        plot.add_point(static_cast<float>(t),
                       static_cast<float>(2.5 * std::sin(2 * 3.14159265358979 * 50 * t)) +
                           noise(rng));
    }
    plot.set_min(plot.min_value());
    plot.set_max(plot.max_value());
    plot.set_t_start(plot.get_times().front());
    plot.set_t_end(plot.get_times().back());
    SDL_Rect whole{0, 0, 1024, 640};
    plot.set_rect(whole);
    loaded = samples;
    return plot;
}

// Cold: the bottom of the value range moves by one float step every iteration,
// so the reduced polyline is recomputed from all samples each time.
void BM_PlotDrawCold(benchmark::State& state) {
    Plot& plot = noisy_series(static_cast<int>(state.range(0)));
    const float low = plot.get_min();
    const float lower = std::nextafter(low, -std::numeric_limits<float>::infinity());
    bool flip = false;
    for (auto _ : state) {
        plot.set_min((flip = !flip) ? lower : low);
        plot.draw();
        benchmark::DoNotOptimize(plot.get_surface()->pixels);
    }
    plot.set_min(low);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Warm: a redraw with nothing changed, as after a key press.
void BM_PlotDrawWarm(benchmark::State& state) {
    Plot& plot = noisy_series(static_cast<int>(state.range(0)));
    plot.draw();
    for (auto _ : state) {
        plot.draw();
        benchmark::DoNotOptimize(plot.get_surface()->pixels);
    }
}

// Times that jump back and forth across the whole span at every sample, as in
// interleaved or scrambled data: every join crosses the window and the
// reduction by column cannot shorten the polyline.
void BM_PlotDrawBackAndForth(benchmark::State& state) {
    Plot plot;
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int i = 0; i < state.range(0); ++i) plot.add_point(static_cast<float>(i % 2), value(rng));
    plot.set_min(-1.0f);
    plot.set_max(1.0f);
    plot.set_t_start(0.0f);
    plot.set_t_end(1.0f);
    plot.set_rect({0, 0, 1024, 640});
    for (auto _ : state) {
        plot.draw();
        benchmark::DoNotOptimize(plot.get_surface()->pixels);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlotDrawBackAndForth)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_PlotDrawCold)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotDrawWarm)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

} // namespace
