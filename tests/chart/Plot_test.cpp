#include "chart/Plot.h"

#include "chart/scale.h"
#include "items/raster.h"
#include "support/surfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pixels = std::set<std::pair<int, int>>;
constexpr Uint32 ink = 0x7C48E8;
constexpr float fmax = std::numeric_limits<float>::max();

struct Ranges {
    float t_start, t_end, min, max;
};

struct Sample {
    float t, v;
};

void load(Plot& plot, const std::vector<Sample>& samples, Ranges r, int w, int h) {
    for (const auto& s : samples) plot.add_point(s.t, s.v);
    plot.set_t_start(r.t_start);
    plot.set_t_end(r.t_end);
    plot.set_min(r.min);
    plot.set_max(r.max);
    plot.set_rect({0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)});
    plot.set_color(ink);
}

// Draws and returns what the series wrote on standard output.
std::string draw(Plot& plot) {
    testing::internal::CaptureStdout();
    plot.draw();
    return testing::internal::GetCapturedStdout();
}

TEST(Plot, AddPointAppendsTimesAndValuesInOrder) {
    Plot plot;
    EXPECT_EQ(plot.get_count(), 0);
    EXPECT_LT(plot.get_color(), 0xFFFFFFu);
    plot.add_point(1.0f, -2.0f);
    plot.add_point(0.5f, 3.0f);
    EXPECT_EQ(plot.get_count(), 2);
    EXPECT_EQ(plot.get_times(), (std::vector<float>{1.0f, 0.5f}));
    EXPECT_EQ(plot.get_values(), (std::vector<float>{-2.0f, 3.0f}));
}

TEST(Plot, SetPointsDrawsWhatAddPointDraws) {
    const std::vector<float> times{0.0f, 0.25f, 0.5f, 1.0f};
    const std::vector<float> values{1.0f, -2.0f, 3.0f, 0.5f};
    Plot added;
    for (std::size_t i = 0; i < times.size(); ++i) added.add_point(times[i], values[i]);
    Plot taken;
    taken.add_point(0.75f, 2.0f); // drawn once, then replaced
    for (Plot* p : {&added, &taken}) {
        p->set_rect({0, 0, 64, 48});
        p->set_color(ink);
        p->set_t_start(0.0f);
        p->set_t_end(1.0f);
        p->set_min(-2.0f);
        p->set_max(3.0f);
    }
    taken.draw();
    taken.set_points(times, values);
    EXPECT_EQ(taken.get_times(), added.get_times());
    EXPECT_EQ(taken.get_values(), added.get_values());
    EXPECT_EQ(taken.get_count(), 4);
    added.draw();
    taken.draw();
    EXPECT_EQ(pixels_not(taken.get_surface()), pixels_not(added.get_surface()));
}

TEST(Plot, MaxAndMinValue) {
    struct Case {
        std::vector<float> values;
        float max, min;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {{}, 0.0f, 0.0f},
        {{3.5f}, 3.5f, 3.5f},
        {{1.0f, -2.0f, 5.0f, 5.0f, -2.0f}, 5.0f, -2.0f},
        {{-7.0f, -3.0f, -9.0f}, -3.0f, -9.0f},
        {{0.0f, inf, -inf, 1e-45f}, inf, -inf},
    };
    for (const auto& c : cases) {
        Plot plot;
        for (float v : c.values) plot.add_point(0.0f, v);
        EXPECT_EQ(plot.max_value(), c.max) << testing::PrintToString(c.values);
        EXPECT_EQ(plot.min_value(), c.min) << testing::PrintToString(c.values);
    }
}

// Three samples on the whole 1024 × 640 window: t 0..1 over columns 0..1023,
// values -1.25..1.5 over rows 0..639.
TEST(Plot, WorkedExample) {
    const Ranges r{0.0f, 1.0f, -1.25f, 1.5f};
    struct Case {
        std::vector<Sample> samples;
        std::pair<int, int> first, middle, last;
    };
    const Case cases[] = {
        {{{0.0f, 0.5f}, {0.5f, 0.75f}, {1.0f, 1.5f}}, {0, 406}, {511, 464}, {1023, 639}},
        {{{0.0f, -1.25f}, {0.5f, -1.0f}, {1.0f, -0.5f}}, {0, 0}, {511, 58}, {1023, 174}},
    };
    for (const auto& c : cases) {
        Plot plot;
        load(plot, c.samples, r, 1024, 640);
        EXPECT_EQ(draw(plot), "");
        const Pixels set = pixels_not(plot.get_surface());
        // Both joins are shallow: one pixel in every column, from the first
        // sample's pixel through the middle one to the last one's.
        EXPECT_EQ(set.size(), 1024u);
        for (int x = 0; x < 1024; ++x) {
            auto it = set.lower_bound({x, 0});
            ASSERT_TRUE(it != set.end() && it->first == x) << "column " << x;
        }
        EXPECT_TRUE(set.count(c.first));
        EXPECT_TRUE(set.count(c.middle));
        EXPECT_TRUE(set.count(c.last));
        for (const auto& p : set) EXPECT_EQ(pixel_at(plot.get_surface(), p.first, p.second), ink);
        EXPECT_EQ(plot.zero_y(), 290);
        EXPECT_EQ(plot.zero_x(), 0);
    }
}

// On 10 × 8 pixels with t 0..9 and values 0..7 a sample lies on (t, v).
TEST(Plot, JoinsEverySampleAndSetsTheLastPixel) {
    struct Case {
        const char* name;
        std::vector<Sample> samples;
        Pixels expected;
    };
    const Case cases[] = {
        {"one sample", {{3, 5}}, {{3, 5}}},
        {"two samples, the first in column 0",
         {{0, 0}, {4, 2}},
         {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"time going back", {{6, 1}, {2, 1}}, {{6, 1}, {5, 1}, {4, 1}, {3, 1}, {2, 1}}},
        {"up and down one column", {{3, 1}, {3, 4}, {3, 2}}, {{3, 1}, {3, 2}, {3, 3}, {3, 4}}},
        {"repeated sample", {{1, 1}, {1, 1}, {2, 1}, {2, 1}}, {{1, 1}, {2, 1}}},
        {"corners",
         {{0, 0}, {9, 7}, {9, 0}},
         {{0, 0},
          {1, 1},
          {2, 2},
          {3, 2},
          {4, 3},
          {5, 4},
          {6, 5},
          {7, 5},
          {8, 6},
          {9, 7},
          {9, 6},
          {9, 5},
          {9, 4},
          {9, 3},
          {9, 2},
          {9, 1},
          {9, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Plot plot;
        load(plot, c.samples, {0, 9, 0, 7}, 10, 8);
        EXPECT_EQ(draw(plot), "");
        EXPECT_EQ(pixels_not(plot.get_surface()), c.expected);
    }
}

TEST(Plot, DrawsNothingWithoutAUsableScale) {
    struct Case {
        const char* name;
        std::vector<Sample> samples;
        Ranges ranges;
        int w, h;
    };
    const Case cases[] = {
        {"empty, ranges as loaded", {}, {0, 0, 0, 0}, 10, 8},
        {"one sample, ranges as loaded", {{2, 3}}, {2, 2, 3, 3}, 10, 8},
        {"no value range", {{0, 1}, {9, 1}}, {0, 9, 1, 1}, 10, 8},
        {"no time span", {{4, 0}, {4, 7}}, {4, 4, 0, 7}, 10, 8},
        {"reversed range", {{0, 0}, {9, 7}}, {0, 9, 7, 0}, 10, 8},
        {"range too small for a float scale", {{0, 0}, {9, 1e-45f}}, {0, 9, 0, 1e-44f}, 10, 8},
        {"one column", {{0, 0}, {9, 7}}, {0, 9, 0, 7}, 1, 8},
        {"no surface to speak of", {{0, 0}, {9, 7}}, {0, 9, 0, 7}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Plot plot;
        load(plot, c.samples, c.ranges, c.w, c.h);
        EXPECT_EQ(draw(plot), "");
        if (SDL_Surface* s = plot.get_surface(); s && s->w > 0 && s->h > 0) {
            EXPECT_TRUE(pixels_not(s).empty());
        }
        EXPECT_EQ(plot.zero_x(), 0);
        EXPECT_EQ(plot.zero_y(), 0);
    }
}

TEST(Plot, ClearsTheSurfaceBeforeEveryDraw) {
    Plot plot;
    load(plot, {{0, 0}, {9, 7}}, {0, 9, 0, 7}, 10, 8);
    plot.draw();
    ASSERT_FALSE(pixels_not(plot.get_surface()).empty());
    plot.set_max(0.0f); // no value range left
    EXPECT_EQ(draw(plot), "");
    EXPECT_TRUE(pixels_not(plot.get_surface()).empty());
    plot.set_max(7.0f);
    plot.set_t_end(18.0f); // half the width now
    plot.draw();
    EXPECT_EQ(box_not(plot.get_surface()).x1, 4);
}

TEST(Plot, DrawsWhenHiddenAndNeverOntoItsTarget) {
    Surface target = make_surface(10, 8, 0x202020);
    Plot plot;
    load(plot, {{0, 0}, {9, 7}}, {0, 9, 0, 7}, 10, 8);
    plot.set_target(target.get());
    plot.toggle_visible();
    plot.draw();
    EXPECT_EQ(pixels_not(plot.get_surface()).size(), 10u);
    EXPECT_TRUE(pixels_not(target.get(), 0x202020).empty());
}

TEST(Plot, ZeroXIsTheColumnOfTimeZero) {
    // Values 1, -1, 1, -1 at times -1, 0, 1, 2: the sample at time 0 is the
    // only one on the bottom row.
    Plot plot;
    load(plot, {{-1, 1}, {0, -1}, {1, 1}, {2, -1}}, {-1, 2, -1, 1}, 1024, 640);
    EXPECT_EQ(draw(plot), "");
    EXPECT_EQ(plot.zero_x(), 341);
    EXPECT_EQ(pixel_at(plot.get_surface(), 341, 0), ink);
    int on_bottom_row = 0;
    for (int x = 0; x < 1024; ++x) on_bottom_row += pixel_at(plot.get_surface(), x, 0) == ink;
    EXPECT_EQ(on_bottom_row, 2); // time 0, and the last sample at time 2
}

TEST(Plot, ZeroYMayLieOutsideTheRectangle) {
    Plot plot;
    load(plot, {}, {0, 1, 2, 5}, 1024, 640);
    EXPECT_EQ(plot.zero_y(), -426);
    plot.set_min(-5.0f);
    plot.set_max(-2.0f);
    EXPECT_EQ(plot.zero_y(), 1065); // 5 × 213
    plot.set_min(1.0f);
    plot.set_max(std::nextafter(1.0f, 2.0f)); // zero lies billions of rows below: clamped
    EXPECT_EQ(plot.zero_y(), -pixel_limit);
}

TEST(Plot, ExtremeValuesWithinTheRanges) {
    const float tiny = 1e-45f; // the smallest denormal
    struct Case {
        const char* name;
        std::vector<Sample> samples;
        Ranges ranges;
        Pixels must_set;
    };
    const Case cases[] = {
        {"the whole float range",
         {{-fmax, -fmax}, {0, tiny}, {tiny, -tiny}, {-1e30f, 1e30f}, {fmax, fmax}},
         {-fmax, fmax, -fmax, fmax},
         {{0, 0}, {511, 319}, {1023, 639}}},
        {"huge span, small values",
         {{0, -1}, {1e37f, 1}, {1e38f, tiny}},
         {0, 1e38f, -1, 1},
         {{0, 0}, {102, 639}, {1023, 319}}},
        {"tiny values in a tiny range",
         {{0, 1e-30f}, {1, 2e-30f}},
         {0, 1, 1e-30f, 2e-30f},
         {{0, 0}, {1023, 639}}},
        {"values of a single float step",
         {{0, 1.0f}, {1, std::nextafter(1.0f, 2.0f)}},
         {0, 1, 1.0f, std::nextafter(1.0f, 2.0f)},
         {{0, 0}, {1023, 639}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Plot plot;
        load(plot, c.samples, c.ranges, 1024, 640);
        EXPECT_EQ(draw(plot), "");
        for (const auto& [x, y] : c.must_set)
            EXPECT_EQ(pixel_at(plot.get_surface(), x, y), ink) << x << ", " << y;
        const int zx = plot.zero_x(), zy = plot.zero_y();
        EXPECT_LE(std::abs(zx), pixel_limit);
        EXPECT_LE(std::abs(zy), pixel_limit);
    }
}

} // namespace
