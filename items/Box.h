#pragma once

#include <SDL.h>

#include <algorithm>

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
    // `by` pixels larger on every side.
    Box grown(int by) const { return {x - by, y - by, w + 2 * by, h + 2 * by}; }
    // The part that lies on a surface of `width` × `height` pixels; empty
    // when none does.
    Box clipped(int width, int height) const {
        const int x0 = std::max(0, x), y0 = std::max(0, y);
        const int x1 = std::min(width, x + w), y1 = std::min(height, y + h);
        return x1 > x0 && y1 > y0 ? Box{x0, y0, x1 - x0, y1 - y0} : Box{};
    }
};

// The same rectangle as SDL takes it on a surface `height` rows high: SDL
// counts rows from the top, so the box's top row is height - y - h rows down.
// Positions and sizes are stored in SDL's 16 bits; boxes on a surface fit.
inline SDL_Rect sdl_rect(const Box& b, int height) {
    return {static_cast<Sint16>(b.x), static_cast<Sint16>(height - b.y - b.h),
            static_cast<Uint16>(b.w), static_cast<Uint16>(b.h)};
}
