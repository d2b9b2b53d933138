#pragma once

#include "chart/geometry.h"
#include "items/Box.h"

#include <vector>

// Where the chart puts its axes and its legend, in the chart's pixels: origin
// at the bottom-left corner, y up, columns and rows from 0.

// Bottom row of the time axis rectangle, whose line is to lie on row zero_y:
// zero_y - axis_line, kept so that the whole axis, numbers included, stays
// on a chart `height` rows high (line on row axis_line at the lowest). Taken
// in 64 bits, so any int position is safe.
[[nodiscard]] int time_axis_y(int zero_y, int height);

// Left column of the value axis rectangle, whose line is to lie in column
// zero_x: zero_x - axis_line, kept between -axis_line (line in the leftmost
// column) and width - value_axis_width (the numbers right of the line stay
// on the chart).
[[nodiscard]] int value_axis_x(int zero_x, int width);

struct Point {
    int x, y;
};

// The widest a legend line or an axis title is drawn on a chart `width`
// pixels wide: half of it, less the legend's margin, and at least a pixel.
// A longer one is shortened with an ellipsis (items/Text.h), so that the
// other half keeps room for the value title, the readout and the graphs.
[[nodiscard]] int longest_text(int width);
// The widest a channel's name is written in the readout and the measurement
// box: half of longest_text, so that both names and their values fit.
[[nodiscard]] int longest_name(int width);

// Bottom-left corners of the two legend lines, given the chart's size and the
// rendered size of each line (0 × 0 for a line that could not be rendered):
// both start at the same column, the wider one ends legend_margin pixels from
// the right edge, the first line's top is legend_margin below the top when it
// is the taller one, and the second sits one line height below it.
struct Legend {
    Point first, second;
};
[[nodiscard]] Legend legend_layout(int width, int height, int w1, int h1, int w2, int h2);

// What the axis titles keep clear of, in the chart's pixels.
struct TitleRoom {
    int width = 0, height = 0; // of the chart
    int time_axis_y = 0;       // bottom row of the time axis rectangle (time_axis_y)
    int value_axis_x = 0;      // left column of the value axis rectangle (value_axis_x)
    Box legend;
    Box notice; // with its black box, where it stands at the bottom for want of a free place
};

// Where the titles stand; an empty box for a title left out.
struct TitlePlaces {
    Box value, time;
};

// The titles' places, of the sizes given (0 × 0 for a title without text),
// each at the first place of its list that lies whole on the chart and
// keeps 2 pixels clear of what it must. The time axis runs on the row of
// value 0, the value axis in any column, so that any usual place may be
// taken; a title keeps its usual place wherever it can.
// The value title keeps clear of the legend, the notice and the time axis's
// line and ticks:
//   1. right of its axis line at the top (its usual corner);
//   2. left of the line at the top (the other side of its axis);
//   3. right of the line under the legend;  4. left of the line under it.
// The time title then keeps clear of those, the value title and the value
// axis's line and ticks:
//   1. above its line at the right end (its usual place);
//   2. under its labels at the right end (the other side of its axis);
//   3. above the line, ending left of the value axis;  4. under the labels so;
//   5. above the line, ending left of the legend.
// A title with no such place is left out. Labels give way to titles where
// they meet (chart/Axis.h), so titles take no notice of them.
[[nodiscard]] TitlePlaces title_places(const TitleRoom& room, int value_w, int value_h, int time_w,
                                       int time_h);

// Where the pointer's readout, w × h pixels, stands on a chart `height`
// rows high: readout_margin from the left and the top edges, or lower, just
// under each box of `keep_clear` (the legend, the titles) that it would
// come within 2 pixels of; at the top where no place below is free.
[[nodiscard]] Box readout_place(int w, int h, int height, const std::vector<Box>& keep_clear);

// Where the measurement box, w × h pixels, stands on a chart width × height:
// at the readout's top-left place, moved right past every box of
// `keep_clear` it would come within 2 pixels of (the value axis's numbers,
// its title), as long as it stays whole on the chart; where it would not,
// under them as the readout goes (readout_place).
[[nodiscard]] Box measurement_place(int w, int h, int width, int height,
                                    const std::vector<Box>& keep_clear);
