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
// samples that are both there, and the last sample of each unbroken line; a
// line of one sample is a square of 3 × 3 pixels around it.
Surface plain_lines(const std::vector<double>& t, const std::vector<float>& v, const View& view) {
    Surface s = make_surface(view.width(), view.height());
    std::size_t i = 0;
    while (i < t.size()) {
        if (v[i] != v[i]) {
            ++i;
            continue;
        }
        const std::size_t first = i;
        Vertex p = sample_point(view, t[i], v[i]);
        for (++i; i < t.size() && v[i] == v[i]; ++i) {
            const Vertex q = sample_point(view, t[i], v[i]);
            draw_line(s.get(), p.x, p.y, q.x, q.y, ink);
            p = q;
        }
        put_pixel(s.get(), p.x, p.y, ink);
        if (i - first == 1)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) put_pixel(s.get(), p.x + dx, p.y + dy, ink);
    }
    return s;
}

// How many pixels of two surfaces of one size differ.
std::size_t different_pixels(SDL_Surface* a, SDL_Surface* b) {
    std::size_t n = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) n += pixel_at(a, x, y) != pixel_at(b, x, y);
    return n;
}

// Positions of the missing values, as the store keeps them.
std::vector<std::size_t> missing_of(const std::vector<float>& v) {
    std::vector<std::size_t> where;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] != v[i]) where.push_back(i);
    return where;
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
        const std::vector<std::size_t> where = missing_of(v);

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

namespace {

// Times in any order give the picture of the plain polyline, on one thread
// and on several (pieces of the samples), whatever the order: in order, in sweeps
// across the span, rows that each jump across it, at random, and in steps
// back by a little; with and without missing values, on views of the whole
// and of a part, at sizes up to a window's.
TEST(SeriesDrawing, AnyOrderOfTimesGivesThePlainPicture) {
    enum class Order { sorted, sweeps, jumping, random, steps_back };
    enum class Values { smooth, few_levels };
    const struct {
        const char* name;
        Order order;
        std::size_t n;
        int gaps; // runs of missing values
        // few_levels: values on a handful of rows, so that most joins repeat
        // one drawn before
        Values values = Values::smooth;
    } cases[] = {
        {"in order", Order::sorted, 40000, 0},
        {"in order, gaps", Order::sorted, 40000, 40},
        {"sweeps", Order::sweeps, 60000, 0},
        {"sweeps, gaps", Order::sweeps, 60000, 300},
        {"jumping rows", Order::jumping, 20000, 0},
        {"jumping rows, gaps", Order::jumping, 20000, 300},
        {"jumping rows, repeated joins", Order::jumping, 20000, 0, Values::few_levels},
        {"jumping rows, repeated joins, gaps", Order::jumping, 20000, 300, Values::few_levels},
        {"random", Order::random, 10000, 0},
        {"random, gaps", Order::random, 10000, 1000},
        {"steps back", Order::steps_back, 100000, 50},
    };
    const struct {
        int w, h;
        bool part; // a view of a part of the span, samples left and right of it
    } sizes[] = {{1024, 640, false}, {1024, 640, true}, {333, 97, true}, {64, 700, false}};
    std::mt19937 rng(21);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> t(c.n);
        std::vector<float> v(c.n);
        const std::size_t sweep = 1000;
        for (std::size_t i = 0; i < c.n; ++i) {
            std::size_t row = i;
            if (c.order == Order::sweeps) row = (i % sweep) * (c.n / sweep) + i / sweep;
            if (c.order == Order::jumping) row = i % 2 ? c.n - 1 - i / 2 : i / 2;
            if (c.order == Order::random) row = rng() % c.n;
            if (c.order == Order::steps_back) row = i - (i % 700 == 699 ? 350 : 0);
            t[i] = double(row) * 1e-4;
            v[i] = float(2.5 * std::sin(double(row) * 0.0031) +
                         std::normal_distribution<double>(0, 0.05)(rng));
            if (c.values == Values::few_levels) v[i] = float(rng() % 4) - 1.5f;
        }
        for (int g = 0; g < c.gaps; ++g) {
            const std::size_t at = rng() % c.n, length = 1 + rng() % 3;
            for (std::size_t k = at; k < std::min(c.n, at + length); ++k) v[k] = missing;
        }
        const std::vector<std::size_t> where = missing_of(v);
        Samples store(c.n);
        ASSERT_TRUE(store.append(t.data(), v.data(), v.data(), c.n));
        const Span all{*std::min_element(t.begin(), t.end()),
                       *std::max_element(t.begin(), t.end())};
        const bool sorted = c.order == Order::sorted;
        const Channel channel{store.times(), store.first(), c.n, sorted, &store.first_index(), 1,
                              where.data(),  where.size()};
        for (const auto& size : sizes) {
            const double length = all.high - all.low;
            const Span time =
                size.part ? Span{all.low + 0.3 * length, all.low + 0.55 * length} : all;
            const View view(size.w, size.h, drawable(time, size.w), {-2.7, 2.7});
            const Surface want = plain_lines(t, v, view);
            for (unsigned threads : {1u, 2u, 5u}) {
                // Scratch in the ink everywhere: what was there before must
                // not show.
                std::vector<Surface> scratch;
                for (unsigned k = 1; k < threads; ++k)
                    scratch.push_back(make_surface(size.w, size.h, ink));
                // Twice by the same drawing: what it remembers of the first
                // (joins drawn, coverage) must not leave pixels out of the
                // second, on a surface of its own.
                SeriesDrawing drawing;
                for (int again = 0; again < 2; ++again) {
                    Surface got = make_surface(size.w, size.h);
                    ASSERT_TRUE(drawing.draw(got.get(), channel, view, ink, nullptr, nullptr, true,
                                             &scratch));
                    ASSERT_EQ(different_pixels(got.get(), want.get()), 0u)
                        << size.w << " x " << size.h << (size.part ? ", a part" : ", the whole")
                        << ", " << threads << " threads, drawing " << again + 1;
                }
            }
        }
    }
}

} // namespace
