/*
 * Places the axes and legend by arithmetic on pixel sizes alone; both axes share one clamp.
 */
#include "window/layout.h"

#include <algorithm>
#include <cstdint>

namespace {
// Lower bound wins where the screen is too small for the axis.
int clamp_to(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    return static_cast<int>(std::max(lo, std::min(v, hi)));
}
} // namespace

int time_axis_y(int zero_y, int height) {
    // Widened first, since a far-off zero could overflow int; zero_y 190 at height 200 gives 175,
    // cut to 150.
    return clamp_to(std::int64_t{zero_y} - axis_line_offset, 0, height - time_axis_height);
}

int value_axis_x(int zero_x, int width) {
    return clamp_to(std::int64_t{zero_x} - axis_line_offset, -axis_line_offset,
                    width - value_axis_width);
}

Legend legend_layout(int screen_w, int screen_h, int w1, int h1, int w2, int h2) {
    const int mw = std::max(w1, w2);
    const int mh = std::max(h1, h2);
    const int x = screen_w - mw - legend_margin;
    // Lines of 80×12 and 60×14 on a 320×200 screen start at column 230, rows 176 and 162.
    return {{x, screen_h - mh - legend_margin}, {x, screen_h - 2 * mh - legend_margin}};
}
