#include "chart/scale.h"

#include <gtest/gtest.h>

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

} // namespace
