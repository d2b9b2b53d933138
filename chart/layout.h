#pragma once

#include "chart/geometry.h"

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

// Bottom-left corners of the two legend lines, given the chart's size and the
// rendered size of each line (0 × 0 for a line that could not be rendered):
// both start at the same column, the wider one ends legend_margin pixels from
// the right edge, the first line's top is legend_margin below the top when it
// is the taller one, and the second sits one line height below it.
struct Legend {
    Point first, second;
};
[[nodiscard]] Legend legend_layout(int width, int height, int w1, int h1, int w2, int h2);
