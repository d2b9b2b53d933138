/*
 * Turns sizes and zero lines into the pixel places of the axes, legend, titles, readout and
 * measurement box. The axis functions clamp a rectangle to the chart; their results reach
 * title_places through TitleRoom, together with the legend's and notice's boxes. Titles take the
 * first free place of a fixed list, while the readout and the measurement box start top left and
 * slide past what they meet, the latter falling back on the former's search. No state is kept:
 * each result depends on the arguments alone.
 */
#include "chart/layout.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace {
using G = Geometry;

// Lower bound wins where the chart is too small for the axis.
int clamp_to(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    // std::clamp would be undefined with lo above hi, as on a chart 40 rows high, where hi is 40 -
    // 50 = -10; taking max last gives 0.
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

int longest_text(int width) {
    return std::max(1, width / 2 - Geometry::legend_margin);
}

int longest_name(int width) {
    return std::max(1, longest_text(width) / 2);
}

Legend legend_layout(int width, int height, int w1, int h1, int w2, int h2) {
    const int mw = std::max(w1, w2);
    const int mh = std::max(h1, h2);
    const int x = width - mw - Geometry::legend_margin;
    // Both lines step by the taller height, so they never overlap: at height 640 and mh 20 their
    // bottoms are rows 610 and 590.
    return {{x, height - mh - Geometry::legend_margin},
            {x, height - 2 * mh - Geometry::legend_margin}};
}

TitlePlaces title_places(const TitleRoom& r, int value_w, int value_h, int time_w, int time_h) {
    // An empty box is never a candidate, so a title without text ends as Box{}, just like one with
    // no free place.
    auto first_free = [&r](std::initializer_list<Box> places, std::initializer_list<Box> taken) {
        for (const Box& b : places) {
            const bool whole =
                b.x >= 0 && b.y >= 0 && b.x + b.w <= r.width && b.y + b.h <= r.height;
            if (!b.empty() && whole && std::none_of(taken.begin(), taken.end(), [&b](const Box& t) {
                    return b.overlaps(t, G::clear_by);
                }))
                return b;
        }
        return Box{};
    };
    // Each band covers an axis's line and ticks only, here rows 15 to 20 of the rectangle. A
    // title's first place overlaps its own axis's band, so only the other title is tested against
    // it.
    const Box time_band{0, r.time_axis_y + G::axis_line, r.width,
                        G::time_tick_top - G::axis_line + 1};
    const int line = r.value_axis_x + G::axis_line;
    const Box value_band{line, 0, G::value_tick_end - G::axis_line + 1, r.height};

    TitlePlaces p;
    {
        const int w = value_w, h = value_h;
        const int right = r.value_axis_x + G::value_title_x, left = line - G::title_gap - w;
        const int top = r.height - h - G::value_title_below_top;
        const int under_legend = r.legend.y - G::title_gap - h;
        p.value = first_free({{right, top, w, h},
                              {left, top, w, h},
                              {right, under_legend, w, h},
                              {left, under_legend, w, h}},
                             {r.legend, r.notice, time_band});
    }
    {
        const int w = time_w, h = time_h;
        const int right = r.width - w - G::time_title_right;
        const int above = r.time_axis_y + G::time_title_y;
        // The title's top ends just under the axis rectangle. With the axis at row 0 this is -h,
        // which first_free refuses as not whole.
        const int below = r.time_axis_y + G::time_label_y - 1 - h;
        const int before_value = line - G::title_gap - w;
        const int before_legend = r.legend.x - G::title_gap - w;
        // p.value must be settled by now, since the time title gives way to it.
        p.time = first_free({{right, above, w, h},
                             {right, below, w, h},
                             {before_value, above, w, h},
                             {before_value, below, w, h},
                             {before_legend, above, w, h}},
                            {r.legend, r.notice, p.value, value_band});
    }
    return p;
}

Box measurement_place(int w, int h, int width, int height, const std::vector<Box>& keep_clear) {
    Box at{G::readout_margin, height - h - G::readout_margin, w, h};
    // Each round goes right of every box it meets, and never meets those again.
    for (std::size_t round = 0; round <= keep_clear.size(); ++round) {
        int right = at.x;
        for (const Box& b : keep_clear)
            if (at.overlaps(b, G::clear_by)) right = std::max(right, b.x + b.w + G::clear_by + 1);
        // No box was met, so the place is free. Each further round leaves at least one box behind,
        // which is why size() + 1 rounds are enough.
        if (right == at.x) return at;
        at.x = right;
        if (at.x + w > width) break;
    }
    // Starts again from the top-left place, not from the column reached here.
    return readout_place(w, h, height, keep_clear);
}

Box readout_place(int w, int h, int height, const std::vector<Box>& keep_clear) {
    const Box top{G::readout_margin, height - h - G::readout_margin, w, h};
    Box at = top;
    // Each round goes under every box it meets, and never meets those again.
    for (std::size_t round = 0; round <= keep_clear.size(); ++round) {
        int under = at.y;
        for (const Box& b : keep_clear)
            if (at.overlaps(b, G::clear_by)) under = std::min(under, b.y - h - G::clear_by);
        if (under == at.y) return at;
        at.y = under;
        // Later rounds only go lower, so a place under row 0 ends the search.
        if (at.y < 0) return top;
    }
    return top;
}
