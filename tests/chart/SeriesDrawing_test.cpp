#include "chart/SeriesDrawing.h"

#include "chart/scale.h"
#include "data/Samples.h"
#include "items/raster.h"
#include "support/surfaces.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr Uint32 ink = 0x7C48E8;
const float missing = std::numeric_limits<float>::quiet_NaN();

// The plain rule with missing values: every join between two consecutive
// samples that are both there, and the last sample of each unbroken line.
Surface plain_lines(const std::vector<double>& t, const std::vector<float>& v, const View& view) {
    Surface s = make_surface(view.width(), view.height());
    std::size_t i = 0;
    while (i < t.size()) {
        if (v[i] != v[i]) {
            ++i;
            continue;
        }
        Vertex p = sample_point(view, t[i], v[i]);
        for (++i; i < t.size() && v[i] == v[i]; ++i) {
            const Vertex q = sample_point(view, t[i], v[i]);
            draw_line(s.get(), p.x, p.y, q.x, q.y, ink);
            p = q;
        }
        put_pixel(s.get(), p.x, p.y, ink);
    }
    return s;
}

// Missing values break a series' line, on both ways of drawing it, and
// nothing else changes: against the plain rule on random samples and views.
TEST(SeriesDrawing, MissingValuesBreakTheLineOnBothPaths) {
    std::mt19937 rng(9);
    auto real = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    for (int round = 0; round < 400; ++round) {
        const std::size_t n = 2 + rng() % (round % 5 ? 300 : 30000);
        std::vector<double> t(n);
        std::vector<float> v(n);
        double time = 0;
        for (std::size_t i = 0; i < n; ++i) {
            time += round % 3 ? real(0, 1) : std::floor(real(0, 3)); // steps, also of 0
            t[i] = time;
            v[i] = float(std::sin(i * 0.05) * 10 + real(-1, 1));
        }
        // Missing values alone, in runs, at the ends.
        const int gaps = 1 + int(rng() % 8);
        for (int g = 0; g < gaps; ++g) {
            const std::size_t at = rng() % n, length = 1 + rng() % 4;
            for (std::size_t k = at; k < std::min(n, at + length); ++k) v[k] = missing;
        }
        if (round % 7 == 0) v[0] = missing;
        if (round % 11 == 0) v[n - 1] = missing;
        std::vector<std::size_t> where;
        for (std::size_t i = 0; i < n; ++i)
            if (v[i] != v[i]) where.push_back(i);

        Samples store(n);
        ASSERT_TRUE(store.append(t.data(), v.data(), v.data(), n));
        const double span = t.back() - t.front();
        const Span time_span =
            round % 2 ? Span{t.front(), t.back()}
                      : Span{t.front() + real(0, 0.5) * span, t.front() + real(0.5, 1.0) * span};
        const int w = 20 + int(rng() % 300), h = 10 + int(rng() % 200);
        const View view(w, h, drawable(time_span, w), {-12, 12});
        for (bool sorted : {true, false}) {
            Channel c{store.times(), store.first(), n, sorted, &store.first_index(), 1,
                      where.data(),  where.size()};
            Surface got = make_surface(w, h);
            SeriesDrawing drawing;
            drawing.draw(got.get(), c, view, ink);
            const Surface want = plain_lines(t, v, view);
            ASSERT_EQ(pixels_not(got.get()), pixels_not(want.get()))
                << "round " << round << (sorted ? ", by columns" : ", every sample");
        }
    }
}

} // namespace

namespace {

// A stop ends a drawing on every path at the next look at the flag, however
// much is left, and says that it is unfinished: before a piece of samples
// or a band of rows to clear, after each join.
TEST(SeriesDrawing, AStopEndsEveryPathUnfinished) {
    // A zigzag over the whole surface: 200 joins, each across it.
    const std::size_t n = 201;
    std::vector<double> t(n);
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        t[i] = double(i);
        v[i] = i % 2 ? 1.0f : -1.0f;
    }
    Samples store(n);
    ASSERT_TRUE(store.append(t.data(), v.data(), v.data(), n));
    const View view(400, 300, {0, 200}, {-1, 1});
    constexpr Uint32 before = 0x010203;
    const struct {
        const char* name;
        bool sorted, clear;
        std::size_t most_set; // pixels of ink at most, after the stop
    } cases[] = {
        {"clearing: nothing cleared", true, true, 0},
        {"by columns: one join drawn", true, false, 300},
        {"every sample: no piece begun", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Channel channel{store.times(), store.first(), n, c.sorted, &store.first_index(), 1};
        Surface whole = make_surface(400, 300, before);
        SeriesDrawing drawing;
        ASSERT_TRUE(drawing.draw(whole.get(), channel, view, ink, nullptr, nullptr, c.clear));
        Surface stopped = make_surface(400, 300, before);
        const std::atomic<bool> stop{true};
        EXPECT_FALSE(drawing.draw(stopped.get(), channel, view, ink, nullptr, &stop, c.clear));
        std::size_t set = 0, other = 0;
        for (const auto& [x, y] : pixels_not(stopped.get(), before)) {
            set += pixel_at(stopped.get(), x, y) == ink;
            other += pixel_at(stopped.get(), x, y) != ink;
            EXPECT_EQ(pixel_at(whole.get(), x, y), ink) << "a pixel of the whole drawing";
        }
        EXPECT_LE(set, c.most_set);
        EXPECT_EQ(other, 0u);
        EXPECT_GT(pixels_not(whole.get(), before).size(), 10 * (c.most_set + 1));
    }
}

} // namespace
