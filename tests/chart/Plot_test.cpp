#include "chart/Plot.h"

#include "chart/ColumnSpans.h"
#include "chart/View.h"
#include "chart/scale.h"
#include "data/Samples.h"
#include "items/raster.h"
#include "support/surfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pixels = std::set<std::pair<int, int>>;
constexpr Uint32 ink = 0x7C48E8;
constexpr float fmax = std::numeric_limits<float>::max();

struct Sample {
    double t;
    float v;
};

// How a series draws samples whose times never go back: per column through
// the index, or over every sample as it must for times that go back.
enum class Path { by_columns, every_sample };
const char* name_of(Path p) {
    return p == Path::by_columns ? "by columns" : "every sample";
}

// One series as the chart draws it: its samples in a store (both channels
// alike), a view w × h, the column spans the chart shares between series.
struct Series {
    Samples store{1 << 16};
    View view;
    ColumnSpans columns;
    Plot plot;
    Path path;

    Series(const std::vector<Sample>& samples, Span time, Span value, int w, int h,
           Path path = Path::by_columns)
        : view(w, h, time, value), path(path) {
        append(samples);
        plot.set_view(&view, &columns);
        plot.set_rect({0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)});
        plot.set_color(ink);
    }

    // More samples after those there: the channel grows, its arrays stay.
    void append(const std::vector<Sample>& samples) {
        std::vector<double> t;
        std::vector<float> v;
        for (const Sample& s : samples) {
            t.push_back(s.t);
            v.push_back(s.v);
        }
        EXPECT_TRUE(store.append(t.data(), v.data(), v.data(), t.size()));
        const bool sorted = store.summary().times_sorted && path == Path::by_columns;
        plot.set_channel({store.times(), store.first(), store.size(), sorted, &store.first_index(),
                          store.generation()});
    }

    SDL_Surface* surface() const { return plot.get_surface(); }

    // Draws and returns what the series wrote on standard output (its start).
    std::string draw() {
        testing::internal::CaptureStdout();
        plot.draw();
        const std::string out = testing::internal::GetCapturedStdout();
        return out.size() > 200 ? out.substr(0, 200) + "..." : out;
    }
};

// Three samples on the whole 1024 × 640 window: t 0..1 over columns 0..1023,
// values -1.25..1.5 over rows 0..639.
TEST(Plot, WorkedExample) {
    struct Case {
        std::vector<Sample> samples;
        std::pair<int, int> first, middle, last;
    };
    const Case cases[] = {
        {{{0.0, 0.5f}, {0.5, 0.75f}, {1.0, 1.5f}}, {0, 406}, {511, 464}, {1023, 639}},
        {{{0.0, -1.25f}, {0.5, -1.0f}, {1.0, -0.5f}}, {0, 0}, {511, 58}, {1023, 174}},
    };
    for (const auto& c : cases) {
        for (Path path : {Path::by_columns, Path::every_sample}) {
            SCOPED_TRACE(name_of(path));
            Series series(c.samples, {0.0, 1.0}, {-1.25, 1.5}, 1024, 640, path);
            EXPECT_EQ(series.draw(), "");
            const Pixels set = pixels_not(series.surface());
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
            for (const auto& p : set) EXPECT_EQ(pixel_at(series.surface(), p.first, p.second), ink);
        }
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
        {"one sample: a square around it",
         {{3, 5}},
         {{2, 4}, {3, 4}, {4, 4}, {2, 5}, {3, 5}, {4, 5}, {2, 6}, {3, 6}, {4, 6}}},
        {"one sample in a corner: what of its square lies inside",
         {{0, 7}},
         {{0, 7}, {1, 7}, {0, 6}, {1, 6}}},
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
        for (Path path : {Path::by_columns, Path::every_sample}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << name_of(path));
            Series series(c.samples, {0, 9}, {0, 7}, 10, 8, path);
            EXPECT_EQ(series.draw(), "");
            EXPECT_EQ(pixels_not(series.surface()), c.expected);
        }
    }
}

// Joins that leave the surface are clipped to it (by draw_line), silently.
TEST(Plot, ClipsJoinsThatLeaveTheSurface) {
    struct Case {
        const char* name;
        std::vector<Sample> samples;
        Pixels expected;
    };
    const Case cases[] = {
        {"from left to right of it",
         {{-3, 2}, {12, 2}},
         {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}}},
        {"last sample right of it", {{7, 3}, {10, 3}}, {{7, 3}, {8, 3}, {9, 3}}},
        {"last sample above it", {{3, 5}, {3, 9}}, {{3, 5}, {3, 6}, {3, 7}}},
        {"from below to above it",
         {{2, -4}, {2, 30}},
         {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7}}},
        {"wholly left of it", {{-9, 0}, {-5, 7}, {-1, 3}}, {}},
        {"far out on both sides",
         {{-1e5, 3}, {1e5, 3}},
         {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 3}}},
    };
    for (const auto& c : cases) {
        for (Path path : {Path::by_columns, Path::every_sample}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << name_of(path));
            Series series(c.samples, {0, 9}, {0, 7}, 10, 8, path);
            EXPECT_EQ(series.draw(), "");
            EXPECT_EQ(pixels_not(series.surface()), c.expected);
        }
    }
}

TEST(Plot, DrawsNothingWithoutAUsableScale) {
    struct Case {
        const char* name;
        std::vector<Sample> samples;
        Span time, value;
        int w, h;
    };
    const Case cases[] = {
        {"empty, spans of no width", {}, {0, 0}, {0, 0}, 10, 8},
        {"empty, usable spans", {}, {0, 9}, {0, 7}, 10, 8},
        {"one sample, spans of no width", {{2, 3}}, {2, 2}, {3, 3}, 10, 8},
        {"no value range", {{0, 1}, {9, 1}}, {0, 9}, {1, 1}, 10, 8},
        {"no time span", {{4, 0}, {4, 7}}, {4, 4}, {0, 7}, 10, 8},
        {"reversed range", {{0, 0}, {9, 7}}, {0, 9}, {7, 0}, 10, 8},
        {"range too small for a float scale", {{0, 0}, {9, 1e-45f}}, {0, 9}, {0, 1e-44}, 10, 8},
        {"one column", {{0, 0}, {9, 7}}, {0, 9}, {0, 7}, 1, 8},
        {"no surface to speak of", {{0, 0}, {9, 7}}, {0, 9}, {0, 7}, 0, 0},
    };
    for (const auto& c : cases) {
        for (Path path : {Path::by_columns, Path::every_sample}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << name_of(path));
            Series series(c.samples, c.time, c.value, c.w, c.h, path);
            EXPECT_EQ(series.draw(), "");
            if (SDL_Surface* s = series.surface(); s && s->w > 0 && s->h > 0) {
                EXPECT_TRUE(pixels_not(s).empty());
            }
        }
    }
    // Without a view.
    Series series({{0, 0}, {9, 7}}, {0, 9}, {0, 7}, 10, 8);
    series.plot.set_view(nullptr, nullptr);
    EXPECT_EQ(series.draw(), "");
    EXPECT_TRUE(pixels_not(series.surface()).empty());
}

TEST(Plot, ClearsTheSurfaceBeforeEveryDraw) {
    Series series({{0, 0}, {9, 7}}, {0, 9}, {0, 7}, 10, 8);
    series.draw();
    ASSERT_FALSE(pixels_not(series.surface()).empty());
    series.view = series.view.with(Dimension::value, {0, 0}); // no value range left
    EXPECT_EQ(series.draw(), "");
    EXPECT_TRUE(pixels_not(series.surface()).empty());
    series.view = series.view.with(Dimension::value, {0, 7});
    series.view = series.view.with(Dimension::time, {0, 18}); // half the width now
    series.draw();
    EXPECT_EQ(box_not(series.surface()).x1, 4);
}

// The drawing stays while nothing it shows changes, and only then: a pixel
// written over it survives a draw until the samples, the view, the colour or
// the size change.
TEST(Plot, KeepsTheDrawingWhileNothingChanges) {
    for (Path path : {Path::by_columns, Path::every_sample}) {
        SCOPED_TRACE(name_of(path));
        Series series({{0, 0}, {4, 2}}, {0, 9}, {0, 7}, 10, 8, path);
        const Pixels line{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}};
        constexpr Uint32 mark = 0x00FF00;
        auto scribble = [&] { put_pixel(series.surface(), 9, 7, mark); };
        series.draw();
        ASSERT_EQ(pixels_not(series.surface()), line);

        scribble();
        EXPECT_EQ(series.draw(), "");
        EXPECT_EQ(pixel_at(series.surface(), 9, 7), mark) << "redrawn with nothing changed";
        series.view = series.view.with(Dimension::value, {0, 7}); // set again, the same
        series.draw();
        EXPECT_EQ(pixel_at(series.surface(), 9, 7), mark) << "redrawn for the same view";

        // Another time span.
        series.view = series.view.with(Dimension::time, {0, 18});
        series.draw();
        EXPECT_EQ(pixels_not(series.surface()), (Pixels{{0, 0}, {1, 1}, {2, 2}}));
        series.view = series.view.with(Dimension::time, {0, 9});
        series.draw();
        EXPECT_EQ(pixels_not(series.surface()), line);

        // Another value range.
        scribble();
        series.view = series.view.with(Dimension::value, {0, 14});
        series.draw();
        EXPECT_EQ(pixels_not(series.surface()), (Pixels{{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}));
        series.view = series.view.with(Dimension::value, {0, 7});
        series.draw();
        EXPECT_EQ(pixels_not(series.surface()), line);

        // More samples in the same store.
        scribble();
        series.append({{4, 5}});
        EXPECT_EQ(series.draw(), "");
        EXPECT_EQ(pixels_not(series.surface()),
                  (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}}));

        // The same arrays and count in another generation: what a store read
        // again at the freed address of the last one would look like.
        scribble();
        Channel again = series.plot.get_channel();
        again.generation += 1000;
        series.plot.set_channel(again);
        series.draw();
        EXPECT_EQ(pixel_at(series.surface(), 9, 7), 0u) << "drawn anew for the new generation";

        // Another colour.
        scribble();
        series.plot.set_color(0x123456);
        series.draw();
        EXPECT_EQ(pixel_at(series.surface(), 9, 7), 0u);
        EXPECT_EQ(pixel_at(series.surface(), 4, 5), 0x123456u);

        // Another size: a surface of the new size, drawn.
        series.view = series.view.resized(20, 16);
        series.plot.set_rect({0, 0, 20, 16});
        series.draw();
        ASSERT_EQ(series.surface()->w, 20);
        ASSERT_EQ(series.surface()->h, 16);
        EXPECT_EQ(pixel_at(series.surface(), 8, 10), 0x123456u); // the last sample, (4, 5)
    }
}

TEST(Plot, DrawsWhenHiddenAndNeverOntoItsTarget) {
    Surface target = make_surface(10, 8, 0x202020);
    Series series({{0, 0}, {9, 7}}, {0, 9}, {0, 7}, 10, 8);
    series.plot.set_target(target.get());
    series.plot.toggle_visible();
    series.draw();
    EXPECT_EQ(pixels_not(series.surface()).size(), 10u);
    EXPECT_TRUE(pixels_not(target.get(), 0x202020).empty());
}

TEST(Plot, SampleAtTimeZeroOnItsColumn) {
    // Values 1, -1, 1, -1 at times -1, 0, 1, 2: the sample at time 0 is the
    // only one on the bottom row but the last.
    for (Path path : {Path::by_columns, Path::every_sample}) {
        SCOPED_TRACE(name_of(path));
        Series series({{-1, 1}, {0, -1}, {1, 1}, {2, -1}}, {-1, 2}, {-1, 1}, 1024, 640, path);
        EXPECT_EQ(series.draw(), "");
        ASSERT_EQ(series.view.time().pixel_of(0.0), 341);
        EXPECT_EQ(pixel_at(series.surface(), 341, 0), ink);
        int on_bottom_row = 0;
        for (int x = 0; x < 1024; ++x) on_bottom_row += pixel_at(series.surface(), x, 0) == ink;
        EXPECT_EQ(on_bottom_row, 2); // time 0, and the last sample at time 2
    }
}

TEST(Plot, ExtremeValuesWithinTheRanges) {
    const float tiny = 1e-45f; // the smallest denormal
    struct Case {
        const char* name;
        std::vector<Sample> samples;
        Span time, value;
        Pixels must_set;
    };
    const Case cases[] = {
        {"the whole float range",
         {{-fmax, -fmax}, {0, tiny}, {tiny, -tiny}, {-1e30, 1e30f}, {fmax, fmax}},
         {-fmax, fmax},
         {-fmax, fmax},
         {{0, 0}, {511, 319}, {1023, 639}}},
        {"huge span, small values",
         {{0, -1}, {1e37, 1}, {1e38, tiny}},
         {0, 1e38},
         {-1, 1},
         {{0, 0}, {102, 639}, {1023, 319}}},
        {"tiny values in a tiny range",
         {{0, 1e-30f}, {1, 2e-30f}},
         {0, 1},
         {1e-30f, 2e-30f},
         {{0, 0}, {1023, 639}}},
        {"values of a single float step",
         {{0, 1.0f}, {1, std::nextafter(1.0f, 2.0f)}},
         {0, 1},
         {1.0f, std::nextafter(1.0f, 2.0f)},
         {{0, 0}, {1023, 639}}},
        {"epoch seconds ten apart",
         {{1.7e9, 0}, {1.7e9 + 10, 1}, {1.7e9 + 20, 0}},
         {1.7e9, 1.7e9 + 20},
         {0, 1},
         {{0, 0}, {511, 639}, {1023, 0}}},
    };
    for (const auto& c : cases) {
        for (Path path : {Path::by_columns, Path::every_sample}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << name_of(path));
            Series series(c.samples, c.time, c.value, 1024, 640, path);
            EXPECT_EQ(series.draw(), "");
            for (const auto& [x, y] : c.must_set)
                EXPECT_EQ(pixel_at(series.surface(), x, y), ink) << x << ", " << y;
        }
    }
}

} // namespace
