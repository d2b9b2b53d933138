// Drawing one series alone, on its own surface: a view change (cold) per
// iteration over samples in time order, and times that jump back and forth.
#include "chart/ColumnSpans.h"
#include "chart/Plot.h"
#include "chart/View.h"
#include "data/Samples.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

// Samples at 10 kHz of a 50 Hz sine of 2.5 V with Gaussian noise, times in
// order or jumping across the span at every sample.
struct Series {
    Samples samples;
    View whole_file; // the first view, which each benchmark starts from
    View view;
    ColumnSpans columns;
    Plot plot;
    Series(long long n, bool back_and_forth) : samples(static_cast<std::size_t>(n)) {
        std::mt19937 rng(1);
        std::normal_distribution<float> noise(0.0f, 0.05f);
        Samples::Room room = samples.room(static_cast<std::size_t>(n));
        for (long long i = 0; i < n; ++i) {
            const long long row = back_and_forth ? (i % 2 ? n - 1 - i / 2 : i / 2) : i;
            const double t = row * 1e-4;
            room.times[i] = t;
            room.first[i] =
                static_cast<float>(2.5 * std::sin(2 * 3.14159265358979 * 50 * t)) + noise(rng);
            room.second[i] = room.first[i];
        }
        if (!samples.add(static_cast<std::size_t>(n))) std::abort();
        const SampleSummary& s = samples.summary();
        whole_file = View(1024, 640, s.times, {s.values.low, s.values.high});
        view = whole_file;
        plot.set_channel({samples.times(), samples.first(), s.size, s.times_sorted,
                          &samples.first_index(), samples.generation()});
        plot.set_view(&view, &columns);
        plot.set_rect({0, 0, 1024, 640});
    }
};

Series& series(long long n, bool back_and_forth) {
    static std::unique_ptr<Series> kept;
    static long long kept_n = -1;
    static bool kept_back = false;
    if (!kept || kept_n != n || kept_back != back_and_forth) {
        kept.reset();
        kept = std::make_unique<Series>(n, back_and_forth);
        kept_n = n;
        kept_back = back_and_forth;
    }
    return *kept;
}

// A count of draws that goes on from one repetition to the next: a
// repetition that began with the view the last one ended with would find
// its drawing kept.
long draws = 0;

// Every iteration another time span (a tenth of the file moved along), so
// nothing drawn before serves.
void BM_plot_view_change(benchmark::State& state) {
    Series& s = series(state.range(0), false);
    const Span whole = s.whole_file.time().span();
    const double tenth = (whole.high - whole.low) / 10;
    long& i = draws;
    for (auto _ : state) {
        const double low = whole.low + (i++ % 9) * tenth;
        // The whole file, or a hundredth of a tenth more at its start: a
        // scale of its own, so that the drawing kept cannot serve.
        const Span all{whole.low - (i % 2) * tenth / 100, whole.high};
        s.view = s.view.with(Dimension::time, state.range(1) ? Span{low, low + tenth} : all);
        s.plot.draw();
        benchmark::DoNotOptimize(s.plot.get_surface()->pixels);
    }
}
BENCHMARK(BM_plot_view_change)
    ->Args({1'000'000, 0})
    ->Args({10'000'000, 0})
    ->Args({10'000'000, 1})
    ->Unit(benchmark::kMillisecond);

// Every join crosses the window: the plain path over every sample.
void BM_plot_back_and_forth(benchmark::State& state) {
    Series& s = series(state.range(0), true);
    long& i = draws;
    const Span whole = s.whole_file.value().span();
    for (auto _ : state) {
        s.view = s.view.with(Dimension::value, {whole.low, whole.high + (i++ % 2) * 1e-3});
        s.plot.draw();
        benchmark::DoNotOptimize(s.plot.get_surface()->pixels);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_plot_back_and_forth)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond);

} // namespace
