/*
 * Places the axes and legend by arithmetic on the chart's size; both axis functions share one
 * clamp and widen to 64 bits before subtracting, so a position near the lowest int cannot
 * overflow.
 */
#include "chart/layout.h"

#include <algorithm>
#include <cstdint>

namespace {
// Lower bound wins where the chart is too small for the axis.
int clamp_to(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    // std::clamp would be undefined for hi < lo: a time axis on 30 rows has lo 0 and hi -20, and
    // gets 0 here.
    return static_cast<int>(std::max(lo, std::min(v, hi)));
}
} // namespace

int time_axis_y(int zero_y, int height) {
    return clamp_to(std::int64_t{zero_y} - Geometry::axis_line, 0,
                    height - Geometry::time_axis_height);
}

int value_axis_x(int zero_x, int width) {
    return clamp_to(std::int64_t{zero_x} - Geometry::axis_line, -Geometry::axis_line,
                    width - Geometry::value_axis_width);
}

Legend legend_layout(int width, int height, int w1, int h1, int w2, int h2) {
    const int mw = std::max(w1, w2);
    // Both lines step by the taller height: 18 and 16 on 640 rows put the bottoms at 612 and 594.
    const int mh = std::max(h1, h2);
    const int x = width - mw - Geometry::legend_margin;
    return {{x, height - mh - Geometry::legend_margin},
            {x, height - 2 * mh - Geometry::legend_margin}};
}
