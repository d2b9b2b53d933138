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
    const int zero_row = view.value().pixel_of(0.0), zero_column = view.time().pixel_of(0.0);
    ASSERT_GT(zero_row, 100);
    ASSERT_GT(zero_column, 100);

    int row_white = 0, column_white = 0;
    for (int x = 0; x < 1024; ++x) row_white += d.white(x, zero_row);
    for (int y = 0; y < 640; ++y) column_white += d.white(zero_column, y);
    EXPECT_GT(row_white, 1000) << "the time axis line lies on the row of value 0";
    EXPECT_GT(column_white, 600) << "the value axis line lies in the column of time 0";

    const int time_tick = G::time_tick_top - G::axis_line;
    int time_ticks = 0;
    for (const Tick& t : axis_ticks(view.time().span(), 1024, false, Dimension::time)) {
        if (std::abs(t.position - zero_column) < 100 || t.position > 900) continue;
        for (int y = zero_row + 1; y < zero_row + time_tick; ++y)
            EXPECT_TRUE(d.white(t.position, y)) << "tick " << t.position << ", row " << y;
        EXPECT_FALSE(d.white(t.position, zero_row + time_tick)) << "tick " << t.position;
        ++time_ticks;
    }
    EXPECT_GT(time_ticks, 5);

    const int value_tick = G::value_tick_end - G::axis_line;
    int value_ticks = 0;
    for (const Tick& t : axis_ticks(view.value().span(), 640, true, Dimension::value)) {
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

// Each title at the first place of its list that is free: its usual one,
// the other side of its axis, or beside what is in the way.
TEST(Layout, TitlesGoWhereTheyCoverNothing) {
    const Box legend{880, 596, 134, 34};
    const struct {
        const char* name;
        int time_y, value_x;
        Box legend, notice;
        int value_w, time_w;
        Box value, time;
    } cases[] = {
        {"nothing in the way: the usual corners",
         0,
         -15,
         legend,
         {},
         30,
         50,
         {15, 620, 30, 17},
         {969, 20, 50, 17}},
        {"time axis at the top: its title under its labels",
         590,
         -15,
         legend,
         {},
         30,
         50,
         {15, 620, 30, 17},
         {969, 573, 50, 17}},
        {"value axis at the right: under the legend, and the time title left of the value axis",
         0,
         924,
         legend,
         {},
         30,
         50,
         {954, 575, 30, 17},
         {885, 20, 50, 17}},
        {"both: the time title under its labels, left of the value axis",
         590,
         924,
         legend,
         {},
         30,
         50,
         {954, 575, 30, 17},
         {885, 573, 50, 17}},
        {"value axis at the right, short legend: the other side of the line",
         0,
         924,
         {960, 596, 54, 34},
         {},
         30,
         50,
         {905, 620, 30, 17},
         {885, 20, 50, 17}},
        {"a notice across the bottom: no place for the time title",
         0,
         -15,
         legend,
         {0, 6, 1024, 20},
         30,
         50,
         {15, 620, 30, 17},
         {}},
        {"a legend wider than the chart: the value title under it",
         0,
         -15,
         {-100, 596, 1200, 34},
         {},
         30,
         50,
         {15, 575, 30, 17},
         {969, 20, 50, 17}},
        {"titles without text", 0, -15, legend, {}, 0, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TitlePlaces p =
            title_places({1024, 640, c.time_y, c.value_x, c.legend, c.notice}, c.value_w,
                         c.value_w ? 17 : 0, c.time_w, c.time_w ? 17 : 0);
        for (const auto& [got, want] : {std::pair{p.value, c.value}, std::pair{p.time, c.time}}) {
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_EQ(got.w, want.w);
            EXPECT_EQ(got.h, want.h);
        }
    }
}

// The readout stands at the top left, or just under each box it would
// come within 2 pixels of; at the top where nothing is free below.
TEST(Layout, TheReadoutGoesUnderWhatItWouldCover) {
    const Box title{15, 620, 30, 17}, legend{200, 596, 134, 34}, low{250, 560, 50, 17};
    const struct {
        const char* name;
        std::vector<Box> keep_clear;
        int y;
    } cases[] = {
        {"nothing in the way", {}, 613},
        {"under the value title", {title}, 601},
        {"under the title, then under the legend it meets there", {title, legend}, 577},
        {"and under a title lower down", {title, legend, low}, 541},
        {"boxes elsewhere", {{500, 600, 50, 20}, {0, 0, 300, 20}}, 613},
        {"nowhere free: at the top", {{0, 0, 1024, 640}}, 613},
    };
    for (const auto& c : cases) {
        const Box at = readout_place(300, 17, 640, c.keep_clear);
        EXPECT_EQ(at.x, G::readout_margin) << c.name;
        EXPECT_EQ(at.y, c.y) << c.name;
        EXPECT_EQ(at.w, 300);
        EXPECT_EQ(at.h, 17);
    }
}

// The measurement box stands at the top left, or right of the value axis's
// numbers and title it would cover, else under what it would cover.
TEST(Layout, TheMeasurementBoxGoesRightOfTheNumbersItWouldCover) {
    const Box number{16, 605, 20, 12}, title{30, 620, 30, 17}, legend{880, 596, 134, 34};
    const struct {
        const char* name;
        std::vector<Box> keep_clear;
        int x, y;
    } cases[] = {
        {"nothing in the way", {}, G::readout_margin, 590},
        {"right of a number", {number}, 16 + 20 + G::clear_by + 1, 590},
        {"right of the number and the title", {number, title}, 30 + 30 + G::clear_by + 1, 590},
        {"into the legend: under it instead", {number, {70, 600, 900, 30}}, G::readout_margin, 558},
        {"the legend far right is no matter", {legend}, G::readout_margin, 590},
    };
    for (const auto& c : cases) {
        const Box at = measurement_place(400, 40, 1024, 640, c.keep_clear);
        EXPECT_EQ(at.x, c.x) << c.name;
        EXPECT_EQ(at.y, c.y) << c.name;
    }
}

} // namespace
