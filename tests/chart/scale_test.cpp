#include "chart/scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>

namespace {

constexpr float fmax = std::numeric_limits<float>::max();

TEST(PixelScale, SpreadsTheRangeOverThePixels) {
    EXPECT_FLOAT_EQ(pixel_scale(1024, 0.0f, 1.0f), 1023.0f);
    EXPECT_FLOAT_EQ(pixel_scale(640, -1.25f, 1.5f), static_cast<float>(639 / 2.75));
    // Ends taken in double: no overflow for the widest float range.
    EXPECT_GT(pixel_scale(640, -fmax, fmax), 0.0f);
    // Time spans far from 0 keep their width: 40 s at 1.7e9 s.
    EXPECT_FLOAT_EQ(pixel_scale(1024, 1.7e9, 1.7e9 + 40.0), 1023.0f / 40.0f);
}

TEST(PixelScale, ZeroWhenNothingCanBeDrawn) {
    EXPECT_EQ(pixel_scale(640, 2.0f, 2.0f), 0.0f);
    EXPECT_EQ(pixel_scale(640, 3.0f, 2.0f), 0.0f);
    EXPECT_EQ(pixel_scale(640, 0.0f, 1e-38f), 0.0f); // 639 / 1e-38 is no float
    EXPECT_EQ(pixel_scale(1, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(pixel_scale(640, 0.0f, std::nanf("")), 0.0f);
    EXPECT_EQ(pixel_scale(640, 0.0, std::numeric_limits<double>::infinity()), 0.0f);
    EXPECT_EQ(pixel_scale(640, 1.7e9, 1.7e9), 0.0f);
}

TEST(PixelPosition, EndsLandOnTheFirstAndLastPixel) {
    const float s = pixel_scale(640, -1.25f, 1.5f);
    EXPECT_EQ(pixel_position(-1.25f, -1.25f, s), 0);
    EXPECT_EQ(pixel_position(1.5f, -1.25f, s), 639);
    EXPECT_EQ(pixel_position(0.0f, -1.25f, s), 290);
}

TEST(PixelPosition, TopEndAlwaysOnTheLastPixel) {
    // Rounded to nearest, 639 / 2.75 falls short and 1.5 would land on 638.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> any(-1e6f, 1e6f);
    for (int i = 0; i < 100000; ++i) {
        float low = any(rng), high = any(rng);
        if (low > high) std::swap(low, high);
        for (int pixels : {640, 1024}) {
            const float s = pixel_scale(pixels, low, high);
            if (s == 0.0f) continue;
            ASSERT_EQ(pixel_position(high, low, s), pixels - 1) << low << " .. " << high;
            ASSERT_EQ(pixel_position(low, low, s), 0);
        }
    }
}

TEST(PixelPosition, TopEndOfTimeSpansOnTheLastPixel) {
    // Double ends anywhere from near 0 to beyond 1e9 s, widths from a
    // millisecond to days.
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> centre(-2e9, 2e9);
    std::uniform_real_distribution<double> log_width(-3, 6);
    std::uniform_int_distribution<int> pixels(2, 4096);
    for (int i = 0; i < 100000; ++i) {
        const double low = centre(rng);
        const double high = low + std::pow(10.0, log_width(rng));
        const int n = pixels(rng);
        const float s = pixel_scale(n, low, high);
        ASSERT_GT(s, 0.0f) << low << " .. " << high;
        ASSERT_EQ(pixel_position(high, low, s), n - 1) << low << " .. " << high << " on " << n;
        ASSERT_EQ(pixel_position(low, low, s), 0);
    }
}

TEST(PixelPosition, TruncatesTowardZeroAndSaturates) {
    const float s = pixel_scale(1024, 2.0f, 12.0f); // 102.3
    EXPECT_EQ(pixel_position(0.0f, 2.0f, s), -204); // -204.6, not -205
    EXPECT_EQ(pixel_position(0.0f, 1000.0f, pixel_scale(640, 1000.0f, 1001.0f)), -639000);
    EXPECT_EQ(pixel_position(fmax, -fmax, 1e30f), pixel_limit);
    EXPECT_EQ(pixel_position(-fmax, fmax, 1e30f), -pixel_limit);
    EXPECT_EQ(pixel_position(std::nan(""), 0.0, 1.0f), 0);
    // Less than a pixel left of the start truncates onto pixel 0.
    EXPECT_EQ(pixel_position(1.7e9 - 0.01, 1.7e9, pixel_scale(1024, 1.7e9, 1.7e9 + 40.0)), 0);
}

struct WidenCase {
    float low, high;
    float want_low, want_high;
};

TEST(DrawableRange, WidensOnlyWhatCannotBeDrawn) {
    const WidenCase cases[] = {
        {2.0f, 5.0f, 2.0f, 5.0f},   // usable: unchanged
        {0.0f, 0.0f, -1.0f, 1.0f},  // empty at 0: ±1
        {5.0f, 5.0f, 4.95f, 5.05f}, // a hundredth of the magnitude
        {-200.0f, -200.0f, -202.0f, -198.0f},
        {fmax, fmax, fmax * 0.99f, fmax}, // clamped to the finite range
        {0.0f, 1e-38f, -1.0f, 1.0f},      // too small to scale: middle ± 1
        {1e-45f, 1e-45f, -1.0f, 1.0f},    // a denormal alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << " .. " << c.high);
        const Range r = drawable(Range{c.low, c.high}, 640);
        EXPECT_FLOAT_EQ(r.low, c.want_low);
        EXPECT_FLOAT_EQ(r.high, c.want_high);
        EXPECT_GT(pixel_scale(640, r.low, r.high), 0.0f);
        EXPECT_TRUE(std::isfinite(r.low) && std::isfinite(r.high));
    }
}

TEST(DrawableSpan, WidensOnlyWhatCannotBeDrawnAndKeepsDoubleEnds) {
    const struct {
        double low, high;
        double want_low, want_high;
    } cases[] = {
        {2.0, 5.0, 2.0, 5.0},
        // Usable, and narrower than the floats there: kept to the double.
        {1.7e9 + 0.1, 1.7e9 + 0.2, 1.7e9 + 0.1, 1.7e9 + 0.2},
        {0.0, 0.0, -1.0, 1.0},
        {1.7e9, 1.7e9, 1.7e9 - 1.7e7, 1.7e9 + 1.7e7}, // a single sample at epoch seconds
        {-200.0, -200.0, -202.0, -198.0},
        {fmax, fmax, fmax * 0.99, fmax},
        {0.0, 1e-38, -1.0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << " .. " << c.high);
        const Span s = drawable(Span{c.low, c.high}, 1024);
        EXPECT_DOUBLE_EQ(s.low, c.want_low);
        EXPECT_DOUBLE_EQ(s.high, c.want_high);
        EXPECT_GT(pixel_scale(1024, s.low, s.high), 0.0f);
    }
}

// Room around a span: its ends land inside the axis by at least the
// fraction's share of the span and the pixels asked for, at every size, for
// values, epoch times and decades alike.
TEST(WithMargin, LeavesRoomAtBothEnds) {
    const struct {
        const char* name;
        Span span;
        int pixels, below, above;
    } cases[] = {
        {"values at 640 rows", {0.0, 100.0}, 640, 45, 1},
        {"the least chart's rows: the pixels ask more than the fraction", {-3.0, 7.5}, 200, 45, 1},
        {"epoch seconds over a minute", {1.7e9, 1.7e9 + 60.0}, 1024, 1, 16},
        {"decades", {-3.0, 2.0}, 900, 45, 1},
        {"one float's width", {1.0, 1.0 + 1e-5}, 640, 45, 1},
        {"the widest chart", {-5e-3, 2.5e-3}, 16383, 45, 1},
    };
    for (const auto& c : cases) {
        const Span m = with_margin(c.span, c.pixels, 0.05, c.below, c.above);
        const double width = c.span.high - c.span.low;
        EXPECT_LE(m.low, c.span.low - 0.05 * width * (1 - 1e-9)) << c.name;
        EXPECT_GE(m.high, c.span.high + 0.05 * width * (1 - 1e-9)) << c.name;
        const float scale = pixel_scale(c.pixels, m.low, m.high);
        ASSERT_GT(scale, 0.0f) << c.name;
        const int low = pixel_position(c.span.low, m.low, scale);
        const int high = pixel_position(c.span.high, m.low, scale);
        EXPECT_GE(low, c.below) << c.name;
        EXPECT_LE(high, c.pixels - 1 - c.above) << c.name;
        // Room, not a shrunken chart: the span keeps most of the axis.
        EXPECT_GE(high - low, c.pixels * 0.6) << c.name;
        // The fraction's share at least, and no more than a pixel beyond
        // the larger of it and the pixels asked for.
        const double share = (c.pixels - 1) * 0.05 / 1.1;
        EXPECT_LE(low, std::ceil(std::max<double>(share, c.below)) + 1) << c.name;
        EXPECT_GE(c.pixels - 1 - high, std::floor(share)) << c.name;
    }
}

// Where the pixels asked for would take half the axis, the fraction alone;
// what cannot be drawn stays as it is; the ends stay floats.
TEST(WithMargin, SmallAxesUndrawableSpansAndTheFloatRange) {
    const Span tiny = with_margin({0.0, 10.0}, 40, 0.05, 45, 1);
    EXPECT_NEAR(tiny.low, -0.5, 1e-9);
    EXPECT_NEAR(tiny.high, 10.5, 1e-9);
    for (const Span s : {Span{3.0, 3.0}, Span{2.0, 1.0}})
        EXPECT_EQ(with_margin(s, 640, 0.05, 45, 1), s);
    const Span not_a_number = with_margin({0.0, std::nan("")}, 640, 0.05, 45, 1);
    EXPECT_EQ(not_a_number.low, 0.0);
    EXPECT_TRUE(std::isnan(not_a_number.high));
    EXPECT_EQ(with_margin({0.0, 1.0}, 1, 0.05, 45, 1), (Span{0.0, 1.0})) << "one pixel";
    constexpr double biggest = std::numeric_limits<float>::max();
    const Span wide = with_margin({-biggest / 2, biggest}, 640, 0.05, 45, 1);
    EXPECT_EQ(wide.high, biggest);
    EXPECT_LT(wide.low, -biggest / 2);
    EXPECT_GE(wide.low, -biggest);
}

} // namespace
