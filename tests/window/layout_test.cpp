#include "window/layout.h"

#include <gtest/gtest.h>

namespace {

struct AxisCase {
    int zero;
    int want;
};

TEST(Layout, TimeAxisSitsOnTheZeroRowAndStaysWhole) {
    const AxisCase cases[] = {
        {320, 305},        // values -5..5: line on row 320
        {15, 0},           // lowest: line on row 15, numbers below it on screen
        {0, 0},            // value 0 on the bottom row
        {-160, 0},         // all values positive
        {-639000, 0},      // values 1000..1001: far below, no 16-bit wrap
        {605, 590},        // highest: line on row 605 = 640 - 35
        {700, 590},        // all values negative
        {1000000000, 590}, // saturated position: no overflow
        {-1000000000, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(time_axis_y(c.zero, 640), c.want) << c.zero;
}

TEST(Layout, ValueAxisSitsOnTheZeroColumnAndKeepsItsNumbers) {
    const AxisCase cases[] = {
        {341, 326},   // times -1..2: line in column 341
        {0, -15},     // times from 0: line in the leftmost column
        {-5000, -15}, // times far right of 0
        {939, 924},   // rightmost: numbers still fit
        {1023, 924},  // times ending at 0
        {1000000000, 924}, {-1000000000, -15},
    };
    for (const auto& c : cases) EXPECT_EQ(value_axis_x(c.zero, 1024), c.want) << c.zero;
}

TEST(Layout, LegendLinesShareAColumnUnderTheTopRightCorner) {
    const Legend l = legend_layout(1024, 640, 70, 17, 74, 17);
    EXPECT_EQ(l.first.x, 1024 - 74 - 10);
    EXPECT_EQ(l.second.x, l.first.x);
    EXPECT_EQ(l.first.y, 640 - 17 - 10);  // top edge 10 below the top
    EXPECT_EQ(l.second.y, 640 - 34 - 10); // directly under the first
    const Legend missing = legend_layout(1024, 640, 0, 0, 74, 17);
    EXPECT_EQ(missing.second.x, 1024 - 74 - 10);
}

} // namespace
