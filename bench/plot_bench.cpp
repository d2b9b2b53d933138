// Drawing one series alone, on its own surface: a view change (cold) per
// iteration over samples in time order, and times that jump back and forth
// or come in sweeps. Each iteration must draw: one that finds its drawing
// kept ends the benchmark with an error. Drawings of samples whose times go
// back use every core the process may use (taskset sets them).
#include "chart/ColumnSpans.h"
#include "chart/Plot.h"
#include "chart/View.h"
#include "data/Samples.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

namespace {

enum class Order { in_order, back_and_forth, sweeps };

// Samples at 10 kHz of a 50 Hz sine of 2.5 V with Gaussian noise, times in
// order, jumping across the span at every sample, or in sweeps of 1000
// samples each across the whole span (sample i of sweep k at k + 1000 i).
struct Series {
    Samples samples;
    View whole_file; // the first view, which each benchmark starts from
    View view;
    ColumnSpans columns;
    Plot plot;
    Series(long long n, Order order, int w, int h) : samples(static_cast<std::size_t>(n)) {
        std::mt19937 rng(1);
        std::normal_distribution<float> noise(0.0f, 0.05f);
        Samples::Room room = samples.room(static_cast<std::size_t>(n));
        const long long sweeps = std::max(1LL, n / 1000);
        for (long long i = 0; i < n; ++i) {
            long long row = i;
            if (order == Order::back_and_forth) row = i % 2 ? n - 1 - i / 2 : i / 2;
            if (order == Order::sweeps) row = (i % 1000) * sweeps + i / 1000;
            const double t = row * 1e-4;
            room.times[i] = t;
            room.first[i] =
                static_cast<float>(2.5 * std::sin(2 * 3.14159265358979 * 50 * t)) + noise(rng);
            room.second[i] = room.first[i];
        }
        if (!samples.add(static_cast<std::size_t>(n))) std::abort();
        const SampleSummary& s = samples.summary();
        whole_file = View(w, h, s.times, {s.values.low, s.values.high});
        view = whole_file;
        plot.set_channel({samples.times(), samples.first(), s.size, s.times_sorted,
                          &samples.first_index(), samples.generation()});
        plot.set_view(&view, &columns);
        plot.set_rect({0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)});
    }
};

Series& series(long long n, Order order, int w = 1024, int h = 640) {
    static std::unique_ptr<Series> kept;
    static long long kept_n = -1;
    static Order kept_order = Order::in_order;
    static int kept_w = 0, kept_h = 0;
    if (!kept || kept_n != n || kept_order != order || kept_w != w || kept_h != h) {
        kept.reset();
        kept = std::make_unique<Series>(n, order, w, h);
        kept_n = n;
        kept_order = order;
        kept_w = w;
        kept_h = h;
    }
    return *kept;
}

// Draws, and says whether a drawing was made (not found kept).
bool drew(Series& s) {
    const std::uint64_t before = s.plot.drawings();
    s.plot.draw();
    benchmark::DoNotOptimize(s.plot.get_surface()->pixels);
    return s.plot.drawings() != before;
}

// A count of draws that goes on from one repetition to the next: a
// repetition that began with the view the last one ended with would find
// its drawing kept.
long draws = 0;

// Every iteration another time span (a tenth of the file moved along), so
// nothing drawn before serves.
void BM_plot_view_change(benchmark::State& state) {
    Series& s = series(state.range(0), Order::in_order);
    const Span whole = s.whole_file.time().span();
    const double tenth = (whole.high - whole.low) / 10;
    long& i = draws;
    for (auto _ : state) {
        const double low = whole.low + (i++ % 9) * tenth;
        // The whole file, or a hundredth of a tenth more at its start: a
        // scale of its own, so that the drawing kept cannot serve.
        const Span all{whole.low - (i % 2) * tenth / 100, whole.high};
        s.view = s.view.with(Dimension::time, state.range(1) ? Span{low, low + tenth} : all);
        if (!drew(s)) state.SkipWithError("a drawing was found kept");
    }
}
BENCHMARK(BM_plot_view_change)
    ->Args({1'000'000, 0})
    ->Args({10'000'000, 0})
    ->Args({10'000'000, 1})
    ->Unit(benchmark::kMillisecond);

// Times that go back: every iteration another value range (the whole one,
// a thousandth more at its top, and so on, each new), so that the drawing
// kept cannot serve. Args: samples, order, width, height.
void BM_plot_back_and_forth(benchmark::State& state) {
    Series& s = series(state.range(0), static_cast<Order>(state.range(1)),
                       static_cast<int>(state.range(2)), static_cast<int>(state.range(3)));
    long& i = draws;
    const Span whole = s.whole_file.value().span();
    for (auto _ : state) {
        const double more = (whole.high - whole.low) * 1e-3 * double(++i % 64);
        s.view = s.view.with(Dimension::value, {whole.low, whole.high + more});
        if (!drew(s)) state.SkipWithError("a drawing was found kept");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Rows that jump across the window (every join crosses it), in sweeps, and
// the jumping rows on a large window.
BENCHMARK(BM_plot_back_and_forth)
    ->ArgNames({"samples", "order", "w", "h"})
    ->Args({1'000'000, int(Order::back_and_forth), 1024, 640})
    ->Args({10'000'000, int(Order::back_and_forth), 1024, 640})
    ->Args({10'000'000, int(Order::sweeps), 1024, 640})
    ->Args({10'000'000, int(Order::back_and_forth), 4096, 2560})
    ->Args({10'000'000, int(Order::sweeps), 4096, 2560})
    ->Unit(benchmark::kMillisecond);

} // namespace
