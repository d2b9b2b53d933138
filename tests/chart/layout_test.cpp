#include "chart/layout.h"

#include "chart/Chart.h"
#include "chart/geometry.h"
#include "chart/ticks.h"
#include "support/surfaces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using G = Geometry;

// The chart of samples from time -1 to 2 and values -5 to 5: both zero lines
// inside the chart, neither on its edge.
struct Drawn {
    Chart chart{1024, 640};
    Drawn() {
        auto store = std::make_shared<Samples>(10);
        const double t[] = {-1, 0.5, 2};
        const float a[] = {-5, 0, 5}, b[] = {-5, 0, 5};
        EXPECT_TRUE(store->append(t, a, b, 3));
        chart.set_data(Snapshot::of(store));
        chart.draw();
    }
    bool white(int x, int y) const { return pixel_at(chart.get_surface(), x, y) == Palette::axis; }
};

// Where the axes are drawn: lines on the zero row and column of the view,
// ticks of the lengths the geometry gives, at the positions of their values.
TEST(Layout, AxesAreDrawnWhereTheGeometrySays) {
    const Drawn d;
    const View& view = d.chart.view();
    const int zero_row = view.row_of(0.0), zero_column = view.column_of(0.0);
    ASSERT_GT(zero_row, 100);
    ASSERT_GT(zero_column, 100);

    int row_white = 0, column_white = 0;
    for (int x = 0; x < 1024; ++x) row_white += d.white(x, zero_row);
    for (int y = 0; y < 640; ++y) column_white += d.white(zero_column, y);
    EXPECT_GT(row_white, 1000) << "the time axis line lies on the row of value 0";
    EXPECT_GT(column_white, 600) << "the value axis line lies in the column of time 0";

    const int time_tick = G::time_tick_top - G::axis_line;
    int time_ticks = 0;
    for (const Tick& t : axis_ticks(view.time(), 1024, false, TickKind::times)) {
        if (std::abs(t.position - zero_column) < 100 || t.position > 900) continue;
        for (int y = zero_row + 1; y < zero_row + time_tick; ++y)
            EXPECT_TRUE(d.white(t.position, y)) << "tick " << t.position << ", row " << y;
        EXPECT_FALSE(d.white(t.position, zero_row + time_tick)) << "tick " << t.position;
        ++time_ticks;
    }
    EXPECT_GT(time_ticks, 5);

    const int value_tick = G::value_tick_end - G::axis_line;
    int value_ticks = 0;
    for (const Tick& t : axis_ticks(view.value(), 640, true, TickKind::values)) {
        if (std::abs(t.position - zero_row) < 30 || t.position > 580) continue;
        for (int x = zero_column + 1; x < zero_column + value_tick; ++x)
            EXPECT_TRUE(d.white(x, t.position)) << "tick " << t.position << ", column " << x;
        EXPECT_FALSE(d.white(zero_column + value_tick, t.position)) << "tick " << t.position;
        ++value_ticks;
    }
    EXPECT_GT(value_ticks, 5);
}

// The axes stay on the chart whole, numbers included, wherever zero lies.
TEST(Layout, AxisRectanglesStayOnTheChart) {
    const struct {
        int zero, time_y, value_x;
    } cases[] = {
        {320, 320 - G::axis_line, 320 - G::axis_line}, // the line on zero
        {0, 0, -G::axis_line},                         // zero on the first row or column
        {-639000, 0, -G::axis_line},                   // far below or left: no 16-bit wrap
        {1000000000, 640 - G::time_axis_height, 1024 - G::value_axis_width},
        {-1000000000, 0, -G::axis_line},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(time_axis_y(c.zero, 640), c.time_y) << c.zero;
        EXPECT_EQ(value_axis_x(c.zero, 1024), c.value_x) << c.zero;
    }
}

TEST(Layout, LegendLinesShareAColumnUnderTheTopRightCorner) {
    const Legend l = legend_layout(1024, 640, 70, 17, 74, 17);
    EXPECT_EQ(l.first.x + 74 + G::legend_margin, 1024) << "the wider line ends at the margin";
    EXPECT_EQ(l.second.x, l.first.x);
    EXPECT_EQ(l.first.y + 17 + G::legend_margin, 640);
    EXPECT_EQ(l.second.y + 17, l.first.y) << "directly under the first";
    const Legend missing = legend_layout(1024, 640, 0, 0, 74, 17);
    EXPECT_EQ(missing.second.x + 74 + G::legend_margin, 1024);
}

} // namespace
