#pragma once

// A rectangle of pixels in the chart's coordinates: bottom-left corner (x, y),
// origin at the bottom-left of the surface, y up; w × h pixels.
struct Box {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool empty() const { return w <= 0 || h <= 0; }
    // Whether the two share a pixel, or come closer than `gap` pixels.
    bool overlaps(const Box& o, int gap = 0) const {
        return !empty() && !o.empty() && x < o.x + o.w + gap && o.x < x + w + gap &&
               y < o.y + o.h + gap && o.y < y + h + gap;
    }
    Box moved(int dx, int dy) const { return {x + dx, y + dy, w, h}; }
};
