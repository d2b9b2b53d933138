/*
 * Checks the arithmetic that carries data to pixels and back: views of two axes, the test of
 * whether a span can be shown, and the functions that zoom, move, confine and cut spans. Fixed
 * cases pin exact pixels and the refusals. Random tests draw showable spans from a seeded
 * generator, build views on them and check properties, such as a pixel's middle mapping back to
 * that pixel. Tolerances combine a part of a pixel, taken from the view's scale, with a few steps
 * between neighbouring doubles.
 */
#include "chart/View.h"

#include "chart/scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double fmax = std::numeric_limits<float>::max();
constexpr double inf = std::numeric_limits<double>::infinity();

// The distance between doubles around `x`.
double ulp(double x) {
    // Taking the magnitude first makes the step lead away from zero for negative numbers too. For
    // 1.7e9 it gives 2^-22, about 2.4e-7.
    const double m = std::fabs(x);
    return std::nextafter(m, inf) - m;
}

// The scale is pixels - 1 over the span's width, so both ends land on pixels of the chart: 1023
// for 0 .. 1 on 1024 columns, where 0.5 goes to 511.5, cut to 511. The value axis has 639 / 2.75,
// about 232.4 rows a unit, which puts 0 at 1.25 × 232.4 = 290.45, row 290.
TEST(View, MapsTheEndsOntoTheFirstAndLastPixels) {
    const View v(1024, 640, {0.0, 1.0}, {-1.25, 1.5});
    ASSERT_TRUE(v.usable());
    EXPECT_EQ(v.width(), 1024);
    EXPECT_EQ(v.height(), 640);
    EXPECT_EQ(v.time().scale(), pixel_scale(1024, 0.0, 1.0));
    EXPECT_EQ(v.value().scale(), pixel_scale(640, -1.25, 1.5));
    EXPECT_EQ(v.time().pixel_of(0.0), 0);
    EXPECT_EQ(v.time().pixel_of(0.5), 511);
    EXPECT_EQ(v.time().pixel_of(1.0), 1023);
    EXPECT_EQ(v.value().pixel_of(-1.25), 0);
    EXPECT_EQ(v.value().pixel_of(0.0), 290);
    EXPECT_EQ(v.value().pixel_of(1.5), 639);
    // The middles of the first columns and rows.
    EXPECT_DOUBLE_EQ(v.time().at(0), 0.5 / 1023);
    EXPECT_DOUBLE_EQ(v.time().at(1023), 1023.5 / 1023);
    EXPECT_DOUBLE_EQ(v.value().at(0), -1.25 + 0.5 / static_cast<double>(v.value().scale()));
}

// Where the zero lines of the chart fall: outside the chart, and clamped far out.
TEST(View, PositionsOutsideTheChartAndClamped) {
    // Positions off the chart are still counted in rows: 639 / 3 = 213 rows a unit puts 0 at -2 ×
    // 213 = -426. The last span is one float step wide, 2^-23, so 0 would lie near row -5.4e9, too
    // far for a 32-bit int.
    const struct {
        Span value;
        int zero_row;
    } cases[] = {
        {{2.0, 5.0}, -426},
        {{-5.0, -2.0}, 1065}, // 5 × 213
        {{1.0, std::nextafter(1.0f, 2.0f)}, -pixel_limit},
    };
    for (const auto& c : cases) {
        const View v(1024, 640, {0.0, 1.0}, c.value);
        EXPECT_EQ(v.value().pixel_of(0.0), c.zero_row) << c.value.low << " .. " << c.value.high;
    }
    // Times -1 .. 2: time 0 on column 341.
    EXPECT_EQ(View(1024, 640, {-1.0, 2.0}, {0.0, 1.0}).time().pixel_of(0.0), 341);
}

TEST(View, UnusableWhenASpanIsEmptyOrTheChartTooSmall) {
    // Each row has one cause for refusal. A single column leaves pixels - 1 = 0 to scale by, and a
    // width of 1e-44 on 640 rows would need about 6.4e46 pixels a unit, more than a float can
    // hold.
    const struct {
        int w, h;
        Span time, value;
    } cases[] = {
        {1024, 640, {1.0, 1.0}, {0.0, 1.0}},
        {1024, 640, {0.0, 1.0}, {2.0, 2.0}},
        {1024, 640, {1.0, 0.0}, {0.0, 1.0}},
        {1, 640, {0.0, 1.0}, {0.0, 1.0}},
        {1024, 0, {0.0, 1.0}, {0.0, 1.0}},
        {1024, 640, {0.0, 1.0}, {0.0, 1e-44}},
        {1024, 640, {0.0, std::nan("")}, {0.0, 1.0}},
    };
    for (const auto& c : cases) {
        const View v(c.w, c.h, c.time, c.value);
        EXPECT_FALSE(v.usable()) << c.w << " x " << c.h << ", " << c.time.low << " .. "
                                 << c.time.high << ", " << c.value.low << " .. " << c.value.high;
    }
}

TEST(View, SettersAndResizeKeepTheScalesInStep) {
    View v(1024, 640, {0.0, 1.0}, {0.0, 1.0});
    v = v.with(Dimension::time, {10.0, 20.0});
    EXPECT_EQ(v.time().span(), (Span{10.0, 20.0}));
    EXPECT_EQ(v.time().scale(), pixel_scale(1024, 10.0, 20.0));
    v = v.with(Dimension::value, {-3.0, 3.0});
    EXPECT_EQ(v.value().span(), (Span{-3.0, 3.0}));
    EXPECT_EQ(v.value().scale(), pixel_scale(640, -3.0, 3.0));
    // Resizing keeps both spans and works the scales out again: 60 / 10 = 6 pixels a unit of time,
    // so 20 falls on column 60, the new last one.
    v = v.resized(61, 47);
    EXPECT_EQ(v.width(), 61);
    EXPECT_EQ(v.height(), 47);
    EXPECT_EQ(v.time().span(), (Span{10.0, 20.0}));
    EXPECT_EQ(v.time().scale(), pixel_scale(61, 10.0, 20.0));
    EXPECT_EQ(v.value().scale(), pixel_scale(47, -3.0, 3.0));
    EXPECT_EQ(v.time().pixel_of(20.0), 60);
    EXPECT_EQ(v.value().pixel_of(3.0), 46);
}

TEST(Showable, NeedsAUsableScaleFloatEndsAndRoomForRounding) {
    // Both ends have to fit in a float, but the width need not: -fmax .. fmax is 2 × fmax wide and
    // passes. Near 0 doubles lie so close that even a microsecond has room.
    const struct {
        const char* name;
        Span span;
        int pixels;
        bool showable;
    } cases[] = {
        {"0..1", {0.0, 1.0}, 1024, true},
        {"empty", {1.0, 1.0}, 1024, false},
        {"reversed", {1.0, 0.0}, 1024, false},
        {"one pixel", {0.0, 1.0}, 1, false},
        {"the whole float range", {-fmax, fmax}, 1024, true},
        {"beyond the float range", {0.0, 2 * fmax}, 1024, false},
        {"infinite", {-inf, 0.0}, 1024, false},
        {"not a number", {0.0, std::nan("")}, 1024, false},
        // 64 × 1024 doubles at 1.7e9 s are 0.0156 s wide.
        {"a hundredth of a second at epoch seconds", {1.7e9, 1.7e9 + 0.01}, 1024, false},
        {"two hundredths of a second at epoch seconds", {1.7e9, 1.7e9 + 0.02}, 1024, true},
        {"a microsecond near 0", {0.0, 1e-6}, 1024, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(showable(Dimension::value, c.span, c.pixels), c.showable) << c.name;
}

// A random showable span: centres near 0, at epoch seconds and across the
// float range, widths from a few times the least showable up to the whole.
struct SpanMaker {
    // The seed is fixed, and every draw advances this one generator. Adding or moving a draw in a
    // test changes the cases after it, while other tests keep theirs because each makes its own
    // SpanMaker.
    std::mt19937 rng{2024};

    Span operator()(int pixels) {
        // Drawn once, outside the loop, so a rejected span is retried within its kind and kinds
        // that fail often keep their share.
        const int kind = std::uniform_int_distribution<int>(0, 3)(rng);
        for (;;) {
            double centre = 0.0, width = 0.0;
            switch (kind) {
            case 0: // around 0
                centre = real(-1e3, 1e3);
                width = std::pow(10.0, real(-8, 4));
                break;
            case 1: // epoch seconds
                centre = 1.7e9 + real(-1e7, 1e7);
                width = std::pow(10.0, real(-1.8, 6));
                break;
            case 2: // anywhere in the float range
                centre = std::copysign(std::pow(10.0, real(-30, 37)), real(-1, 1));
                width = std::fabs(centre) * std::pow(10.0, real(-12, 0.3));
                break;
            default: { // the narrowest showable, up to twice as wide
                centre = std::copysign(std::pow(10.0, real(-5, 12)), real(-1, 1));
                // The factor 1.01 measures the doubles slightly farther out than the centre, so an
                // end just past a power of two, where they lie twice as far apart, still has its
                // 64 a pixel.
                width = 64.0 * pixels * ulp(std::fabs(centre) * 1.01) * real(1.0, 2.0);
            }
            }
            const Span s{centre - width / 2, centre + width / 2};
            // The only way out of the loop, which is why callers may count on a usable axis. They
            // must ask for at least 2 pixels: one is not showable, and the loop would not end.
            if (showable(Dimension::value, s, pixels)) return s;
        }
    }
    double real(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
    int integer(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); }
};

TEST(View, EveryColumnAndRowMiddleMapsBackOntoItself) {
    SpanMaker make;
    for (int n = 0; n < 2000; ++n) {
        const int w = make.integer(2, 2048), h = make.integer(2, 1200);
        // C++ leaves the order of the two make calls open. Each gets the pixel count of its own
        // axis, so either order gives a usable view.
        const View v(w, h, make(w), make(h));
        ASSERT_TRUE(v.usable());
        SCOPED_TRACE(testing::Message()
                     << std::setprecision(17) << v.time().span().low << " .. "
                     << v.time().span().high << " on " << w << "; " << v.value().span().low
                     << " .. " << v.value().span().high << " on " << h);
        // A middle has half a pixel to spare on either side, and a showable span has about 64
        // doubles to the pixel, so rounding there and back does not carry it over an edge.
        for (int c = 0; c < w; ++c) ASSERT_EQ(v.time().pixel_of(v.time().at(c)), c);
        for (int r = 0; r < h; ++r) ASSERT_EQ(v.value().pixel_of(v.value().at(r)), r);
        // Right of the chart too. (Left of it, positions truncate toward 0:
        // the middle of column -3 by time_at lies on column -2.)
        for (int c : {w, w + 5}) ASSERT_EQ(v.time().pixel_of(v.time().at(c)), c);
    }
}

TEST(View, DataToPixelToDataLandsWithinHalfAPixel) {
    SpanMaker make;
    for (int n = 0; n < 2000; ++n) {
        const int w = make.integer(2, 2048);
        const View v(w, 640, make(w), {0.0, 1.0});
        const Span t = v.time().span();
        // Half a pixel in data units. The bound can be reached: on 0 .. 1 with 1024 columns, time
        // 0 goes to pixel 0 and comes back as 0.5 / 1023.
        const double half = 0.5 / static_cast<double>(v.time().scale());
        // Allowance for the rounding of the sums, in doubles around the span.
        const double slack = 4 * ulp(std::max(std::fabs(t.low), std::fabs(t.high)));
        for (int k = 0; k < 200; ++k) {
            const double time = t.low + (t.high - t.low) * make.real(0.0, 1.0);
            const double back = v.time().at(v.time().pixel_of(time));
            ASSERT_LE(std::fabs(back - time), half + slack)
                << std::setprecision(17) << time << " in " << t.low << " .. " << t.high << " on "
                << w;
        }
    }
}

TEST(ZoomAbout, KeepsTheDataAtThePointersPixelInThatPixel) {
    SpanMaker make;
    int zoomed = 0;
    for (int n = 0; n < 5000; ++n) {
        const int pixels = make.integer(2, 2048);
        const Span span = make(pixels);
        const int pixel = make.integer(0, pixels - 1);
        const View before(pixels, 2, span, {0.0, 1.0});
        const double anchor = before.time().at(pixel);
        for (double factor : {0.5, 2.0}) {
            const Span z = zoom_about(span, pixels, pixel, factor);
            SCOPED_TRACE(testing::Message()
                         << std::setprecision(17) << span.low << " .. " << span.high << " on "
                         << pixels << ", pixel " << pixel << ", factor " << factor);
            if (z == span || !showable(Dimension::value, z, pixels)) {
                // Not to be shown: only where the result would be too narrow
                // for the doubles there (allowing a factor 2 for where it
                // lies), or reach beyond the float range.
                const double magnitude = std::max(std::fabs(span.low), std::fabs(span.high));
                const double width = factor * (span.high - span.low);
                // The second condition is for tiny widths near 0, where doubles are dense enough
                // but the scale outgrows a float: 1e-36 on 2048 pixels would need about 2e39.
                ASSERT_TRUE(width < 64.0 * pixels * ulp(2 * magnitude) ||
                            pixel_scale(pixels, 0.0, width) == 0.0f ||
                            magnitude + width > 0.99 * fmax);
                continue;
            }
            // Counts what gets past the skip above: more than 8000 of the 5000 × 2 zooms must, or
            // the checks below would have seen too little.
            ++zoomed;
            const View after(pixels, 2, z, {0.0, 1.0});
            ASSERT_EQ(after.time().pixel_of(anchor), pixel);
            // Not just in the pixel: at its middle, to a hundredth of a pixel
            // and the rounding of the doubles there.
            const double rounding = 4 * ulp(std::max(std::fabs(z.low), std::fabs(z.high)));
            ASSERT_NEAR(after.time().at(pixel), anchor, 0.01 / after.time().scale() + rounding);
            ASSERT_NEAR(z.high - z.low, factor * (span.high - span.low), rounding);
        }
    }
    EXPECT_GT(zoomed, 8000); // most zooms are taken
}

TEST(ZoomAbout, GivesTheSpanItselfWhereNoScaleCanBeWorkedOut) {
    EXPECT_EQ(zoom_about({3.0, 3.0}, 1024, 10, 0.5), (Span{3.0, 3.0}));
    EXPECT_EQ(zoom_about({0.0, 1.0}, 1, 0, 0.5), (Span{0.0, 1.0}));
    // Zooming out beyond the float range is worked out; showing it is refused.
    const Span wide{-0.6 * fmax, 0.6 * fmax};
    // The width of 1.2 × fmax doubles about the first pixel, so the low end hardly moves and the
    // high end goes to about 1.8 × fmax, finite as a double but beyond any float.
    EXPECT_FALSE(showable(Dimension::value, zoom_about(wide, 1024, 0, 2.0), 1024));
}

TEST(Moved, ShiftsBothEnds) {
    EXPECT_EQ(moved({1.0, 3.0}, -0.5), (Span{0.5, 2.5}));
    EXPECT_EQ(moved({1.7e9, 1.7e9 + 40.0}, 10.0), (Span{1.7e9 + 10.0, 1.7e9 + 50.0}));
}

TEST(KeptInside, MovesNarrowerSpansInsideAndGivesTheWholeForWiderOnes) {
    // A narrower span keeps its width and moves only as far as the end it crosses: 19 .. 23 is 4
    // wide and becomes 16 .. 20. From equal width upwards, its position no longer matters.
    const Span whole{10.0, 20.0};
    const struct {
        const char* name;
        Span span, want;
    } cases[] = {
        {"inside", {12.0, 15.0}, {12.0, 15.0}},
        {"on both ends", {10.0, 20.0}, whole},
        {"over the low end", {8.0, 11.0}, {10.0, 13.0}},
        {"over the high end", {19.0, 23.0}, {16.0, 20.0}},
        {"wholly left", {-100.0, -98.0}, {10.0, 12.0}},
        {"wholly right", {500.0, 501.0}, {19.0, 20.0}},
        {"as wide", {30.0, 40.0}, whole},
        {"wider", {5.0, 25.0}, whole},
        {"much wider, elsewhere", {-1e6, 1e6}, whole},
    };
    for (const auto& c : cases) EXPECT_EQ(kept_inside(c.span, whole), c.want) << c.name;
}

TEST(KeptInside, RandomSpansEndInsideWithTheirWidth) {
    SpanMaker make;
    for (int n = 0; n < 20000; ++n) {
        const Span whole = make(1024);
        const double w = whole.high - whole.low;
        const double width = w * make.real(0.001, 1.2);
        const double low = whole.low + w * make.real(-3.0, 3.0);
        const Span span{low, low + width};
        const Span in = kept_inside(span, whole);
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << span.low << " .. " << span.high
                                        << " into " << whole.low << " .. " << whole.high);
        // Decided from the rounded ends, not from width: low + width may round, and the ends are
        // what kept_inside is given.
        if (span.high - span.low >= w) {
            ASSERT_EQ(in, whole);
            continue;
        }
        ASSERT_GE(in.low, whole.low);
        ASSERT_LE(in.high, whole.high);
        ASSERT_NEAR(in.high - in.low, span.high - span.low,
                    4 * ulp(whole.high) + 4 * ulp(whole.low));
        // A span already inside has to come back unchanged to the last bit, without the allowance
        // its width gets above.
        if (span.low >= whole.low && span.high <= whole.high) {
            ASSERT_EQ(in, span);
        }
    }
}

TEST(BetweenPixels, SpansTheMiddlesOfThePixels) {
    // 0 .. 1023 on 1024 pixels: one unit a pixel.
    EXPECT_EQ(between_pixels({0.0, 1023.0}, 1024, 10, 20), (Span{10.5, 20.5}));
    EXPECT_EQ(between_pixels({0.0, 1023.0}, 1024, 0, 1023), (Span{0.5, 1023.5}));
    EXPECT_EQ(between_pixels({5.0, 5.0}, 1024, 10, 20), (Span{5.0, 5.0})); // unusable: itself

    SpanMaker make;
    for (int n = 0; n < 2000; ++n) {
        const int pixels = make.integer(2, 2048);
        const View v(pixels, 2, make(pixels), {0.0, 1.0});
        // Stopping at pixels - 2 leaves room for a later pixel, so from < to holds even on 2
        // pixels, where they are 0 and 1.
        const int from = make.integer(0, pixels - 2);
        const int to = make.integer(from + 1, pixels - 1);
        const Span b = between_pixels(v.time().span(), pixels, from, to);
        ASSERT_EQ(b, (Span{v.time().at(from), v.time().at(to)}));
        ASSERT_LT(b.low, b.high);
        ASSERT_EQ(v.time().pixel_of(b.low), from);
        ASSERT_EQ(v.time().pixel_of(b.high), to);
    }
}

} // namespace
