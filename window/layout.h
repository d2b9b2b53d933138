#pragma once

#include <SDL.h>

// Where the chart window puts things, in screen pixels: origin at the
// bottom-left corner, y up, columns and rows from 0.

constexpr Uint32 plot_a_color = 0x7C48E8;
constexpr Uint32 plot_b_color = 0x197900;
constexpr Uint32 axis_color = 0xFFFFFF;
constexpr Uint32 notice_color = 0xFFFF00;
constexpr Uint32 readout_line_color = 0x808080;
constexpr Uint32 readout_text_color = 0xFFFFFF;
constexpr Uint32 box_outline_color = 0xFFFFFF;

constexpr int min_window_width = 320; // a smaller window is laid out at this size
constexpr int min_window_height = 200;

constexpr int legend_margin = 10;  // from the right and top edges
constexpr int notice_margin = 8;   // from the bottom edge to the notice line
constexpr int readout_margin = 10; // from the left and top edges to the readout line
constexpr int time_axis_height = 50;
constexpr int value_axis_width = 100; // room for labels such as 1013.25 right of the line
constexpr int axis_line_offset = 15;  // from an axis rectangle's edge to its line

// Bottom row of the time axis rectangle, whose line is to lie on row zero_y:
// zero_y - 15, kept so that the whole axis, numbers included, stays on a
// screen `height` rows high (line on row 15 at the lowest, height - 35 at the
// highest). Computed in 64 bits and fits the 16-bit rectangle field.
int time_axis_y(int zero_y, int height);

// Left column of the value axis rectangle, whose line is to lie in column
// zero_x: zero_x - 15, kept between -15 (line in the leftmost column) and
// width - value_axis_width (the numbers right of the line stay on screen).
int value_axis_x(int zero_x, int width);

struct Point {
    int x, y;
};

// Bottom-left corners of the two legend lines, given the screen size and the
// rendered size of each line (0 × 0 for a line that could not be rendered):
// both start at the same column, the wider one ends `legend_margin` pixels
// from the right edge, the first line's top is `legend_margin` below the top
// when it is the taller one, and the second sits one line height below it.
struct Legend {
    Point first, second;
};
Legend legend_layout(int screen_w, int screen_h, int w1, int h1, int w2, int h2);
