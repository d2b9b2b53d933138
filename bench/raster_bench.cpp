#include "items/Surface.h"
#include "items/raster.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// The chart's drawing area: 1024 × 640, 32 bits per pixel, in memory, as
// items make theirs.
Surface chart_surface() {
    return Surface::drawing_area(1024, 640);
}

struct Segment {
    int x0, y0, x1, y1;
};

// A zoomed-in series: a join from a billion pixels left of the surface to a
// billion right of it, crossing the middle. Shallow (arg 0) crosses every
// column and 205 rows; steep (arg 1) crosses every row and 128 columns.
void BM_draw_line_far_across(benchmark::State& state) {
    Surface s = chart_surface();
    const Segment shallow{-1'000'000'000, -200'000'000, 1'000'000'000, 200'000'640};
    const Segment steep{-200'000'000, -1'000'000'000, 200'001'024, 1'000'000'000};
    const Segment l = state.range(0) ? steep : shallow;
    for (auto _ : state) {
        draw_line(s.get(), l.x0, l.y0, l.x1, l.y1, 0xFFFFFF);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_draw_line_far_across)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// A line wholly inside across the surface, as axes and long joins are drawn:
// shallow (arg 0) from the left to the right edge, steep (arg 1) from the
// bottom to the top.
void BM_draw_line_long_inside(benchmark::State& state) {
    Surface s = chart_surface();
    const Segment l = state.range(0) ? Segment{300, 0, 700, 639} : Segment{0, 200, 1023, 500};
    for (auto _ : state) {
        draw_line(s.get(), l.x0, l.y0, l.x1, l.y1, 0xFFFFFF);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_draw_line_long_inside)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// Typical series joins: a few pixels each way, anywhere on the surface, in
// all directions. Time per line.
void BM_draw_line_short_inside(benchmark::State& state) {
    Surface s = chart_surface();
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(8, 1015), y(8, 631), d(-8, 8);
    std::vector<Segment> lines(4096);
    for (auto& l : lines) {
        l.x0 = x(rng);
        l.y0 = y(rng);
        l.x1 = l.x0 + d(rng);
        l.y1 = l.y0 + d(rng);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const Segment& l = lines[i];
        i = (i + 1) % lines.size();
        draw_line(s.get(), l.x0, l.y0, l.x1, l.y1, 0xFFFFFF);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_draw_line_short_inside)->Unit(benchmark::kNanosecond);

} // namespace
