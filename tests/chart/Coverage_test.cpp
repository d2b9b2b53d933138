#include "chart/Coverage.h"

#include "chart/Plot.h"
#include "chart/polyline.h"
#include "data/Snapshot.h"
#include "items/raster.h"
#include "support/surfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

TEST(Coverage, CoversBoxesWhosePixelsAreAllSet) {
    Surface s = make_surface(6, 10);
    // Columns 0..5: rows set 2..7, 0..9, 3..5 and 7..9, none, 0..9, 1..8.
    // Column 3 is all set in another colour.
    const struct {
        int x, from, to;
    } runs[] = {{0, 2, 7}, {1, 0, 9}, {2, 3, 5}, {2, 7, 9}, {4, 0, 9}, {5, 1, 8}};
    for (const auto& r : runs)
        for (int y = r.from; y <= r.to; ++y) put_pixel(s.get(), r.x, y, 0x123456);
    // Another series' colour is not this one's drawing.
    for (int y = 0; y < 10; ++y) put_pixel(s.get(), 3, y, 0x654321);
    Coverage c;
    c.reset(6, 10);
    EXPECT_FALSE(c.covers(1, 1, 1, 1)) << "nothing is known before learning";
    EXPECT_TRUE(c.covers(-5, -5, -1, 20)) << "a box off the surface is covered";
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(c.learn(s.get(), 0x123456, &stop)) << "stopped";
    EXPECT_FALSE(c.covers(1, 0, 1, 9)) << "nothing is known after a stopped learning";
    ASSERT_TRUE(c.learn(s.get(), 0x123456));
    const struct {
        int x0, y0, x1, y1;
        bool covered;
    } cases[] = {
        {1, 0, 1, 9, true},
        {0, 2, 1, 7, true},
        {1, 7, 0, 2, true}, // any order
        {0, 1, 1, 7, false},
        {2, 3, 2, 5, true},
        {2, 7, 2, 9, true}, // every run
        {2, 5, 2, 7, false},
        {0, 3, 2, 5, true},
        {0, 3, 3, 5, false},
        {4, 0, 5, 8, false},
        {4, 1, 5, 8, true},
        {4, -3, 5, 8, false},
        {4, 1, 9, 8, true}, // off the right edge: only
                            // what is on it counts
        {1, -3, 1, 40, true},
        {3, 0, 3, 0, false},
    };
    for (const auto& b : cases)
        EXPECT_EQ(c.covers(b.x0, b.y0, b.x1, b.y1), b.covered)
            << b.x0 << ", " << b.y0 << " to " << b.x1 << ", " << b.y1;
    // Columns 4 and 5 alone: boxes left of them are covered (not theirs to
    // draw), those within as before.
    ASSERT_TRUE(c.learn(s.get(), 0x123456, nullptr, 4, 6));
    const struct {
        int x0, y0, x1, y1;
        bool covered;
    } band[] = {{0, 0, 3, 9, true}, {3, 0, 5, 8, false}, {3, 1, 5, 8, true},
                {4, 0, 4, 9, true}, {5, 0, 5, 9, false}, {6, 0, 9, 9, true}};
    for (const auto& b : band)
        EXPECT_EQ(c.covers(b.x0, b.y0, b.x1, b.y1), b.covered)
            << "columns 4 and 5: " << b.x0 << ", " << b.y0 << " to " << b.x1 << ", " << b.y1;
    c.reset(6, 10);
    EXPECT_FALSE(c.covers(1, 1, 1, 1)) << "a cleared surface covers nothing";
}

// On a huge surface the table holds tiles of several pixels: a box is
// covered only where every tile it touches is wholly set, never more.
TEST(Coverage, OnLargeSurfacesTilesAreCoveredWholeOrNot) {
    const int w = 1024, h = 640; // a window: more entries than the table holds, tiles of 2 × 2
    Surface s = make_surface(w, h);
    constexpr Uint32 ink = 0x123456;
    // Rows 100..199 set in columns 10..19; row 99 only in column 10.
    for (int x = 10; x < 20; ++x)
        for (int y = 100; y < 200; ++y) put_pixel(s.get(), x, y, ink);
    put_pixel(s.get(), 10, 99, ink);
    Coverage c;
    ASSERT_TRUE(c.learn(s.get(), ink));
    EXPECT_TRUE(c.covers(10, 100, 19, 199));
    EXPECT_FALSE(c.covers(10, 99, 10, 99)) << "its tile is not wholly set";
    EXPECT_FALSE(c.covers(9, 100, 19, 199));
    EXPECT_FALSE(c.covers(10, 100, 20, 199));
    EXPECT_FALSE(c.covers(10, 100, 19, 200));
}

// Learning again finds what was drawn since, whether the tiles were solid,
// partly set or empty before; after a reset, the cleared surface is learnt
// anew.
TEST(Coverage, LearningAgainFindsWhatWasDrawnSince) {
    const int w = 1024, h = 640; // tiles of 2 × 2
    Surface s = make_surface(w, h);
    constexpr Uint32 ink = 0x123456;
    auto fill = [&](int x0, int y0, int x1, int y1) {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y) put_pixel(s.get(), x, y, ink);
    };
    fill(10, 10, 19, 19);
    fill(30, 30, 30, 31); // half a tile
    Coverage c;
    c.reset(w, h);
    ASSERT_TRUE(c.learn(s.get(), ink));
    ASSERT_TRUE(c.covers(10, 10, 19, 19));
    ASSERT_FALSE(c.covers(30, 30, 31, 31));
    fill(31, 30, 31, 31);     // the tile's other half
    fill(100, 100, 101, 103); // tiles that were empty
    ASSERT_TRUE(c.learn(s.get(), ink));
    EXPECT_TRUE(c.covers(10, 10, 19, 19)) << "solid before";
    EXPECT_TRUE(c.covers(30, 30, 31, 31)) << "partly set before";
    EXPECT_TRUE(c.covers(100, 100, 101, 103)) << "empty before";
    EXPECT_FALSE(c.covers(100, 100, 101, 104));
    EXPECT_FALSE(c.learn(s.get(), 0x654321) && c.covers(10, 10, 19, 19))
        << "another colour's tiles are not this one's";
    ASSERT_TRUE(c.learn(s.get(), ink));
    ASSERT_TRUE(c.covers(10, 10, 19, 19));
    SDL_FillRect(s.get(), nullptr, 0);
    c.reset(w, h);
    ASSERT_TRUE(c.learn(s.get(), ink));
    EXPECT_FALSE(c.covers(10, 10, 19, 19)) << "a cleared surface covers nothing";
}

// Times that jump across the span at every sample: the joins soon cover the
// picture, and the series skips what is covered. What it sets is still
// exactly the plain polyline.
TEST(Coverage, ASeriesThatSkipsCoveredJoinsDrawsThePlainPolyline) {
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    for (int round = 0; round < 3; ++round) {
        const std::size_t n = 60000;
        auto store = std::make_shared<Samples>(n);
        std::vector<double> t(n);
        std::vector<float> v(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t row = i % 2 ? n - 1 - i / 2 : i / 2;
            t[i] = row * 1e-3;
            v[i] = round == 0   ? 2.5f * std::sin(0.3f * row) + noise(rng) // a band
                   : round == 1 ? noise(rng) * (1 + row % 7)               // ragged
                                : float(row % 50) + noise(rng);            // stripes
        }
        ASSERT_TRUE(store->append(t.data(), v.data(), v.data(), n));
        const Snapshot data = Snapshot::of(store);
        const SampleSummary& sum = data.summary();
        const View view(300, 200, {sum.times.low, sum.times.high},
                        {sum.values.low, sum.values.high});
        Plot plot;
        plot.set_channel(data.channel(0));
        plot.set_view(&view, nullptr);
        plot.set_rect({0, 0, 300, 200});
        plot.set_color(0x7C48E8);
        plot.draw();

        Surface want = make_surface(300, 200);
        for (std::size_t i = 1; i < n; ++i) {
            const Vertex p = sample_point(view, t[i - 1], v[i - 1]),
                         q = sample_point(view, t[i], v[i]);
            draw_line(want.get(), p.x, p.y, q.x, q.y, 0x7C48E8);
        }
        const Vertex last = sample_point(view, t[n - 1], v[n - 1]);
        put_pixel(want.get(), last.x, last.y, 0x7C48E8);
        ASSERT_EQ(pixels_not(plot.get_surface()), pixels_not(want.get())) << "round " << round;
    }
}

} // namespace
