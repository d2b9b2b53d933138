/*
 * Keeps each column's longest vertical run of one colour and answers whether a box lies within
 * those runs. learn() scans the surface into level 0 and builds coarser levels on it, each window
 * made of two from the level below. covers() then needs two lookups for a box of any width.
 * reset() only clears the flag, so the old tables stay but are not read until learn() replaces
 * them.
 */
#include "chart/Coverage.h"

#include <algorithm>
#include <limits>

void Coverage::reset(int width, int height) {
    w = width;
    h = height;
    any = false;
}

void Coverage::learn(const SDL_Surface* s, Uint32 color) {
    w = s->w;
    h = s->h;
    // Level 0: each column's longest run; none as start > end.
    std::vector<int> start(static_cast<std::size_t>(w), 1), end(static_cast<std::size_t>(w), 0);
    const auto* pixels = static_cast<const Uint8*>(s->pixels);
    for (int x = 0; x < w; ++x) {
        int best = 0, run = 0;
        // Rows from the bottom: the bottom row is the last in memory.
        const Uint8* at = pixels + static_cast<std::ptrdiff_t>(h - 1) * s->pitch + x * 4;
        for (int y = 0; y < h; ++y, at -= s->pitch) {
            run = *reinterpret_cast<const Uint32*>(at) == color ? run + 1 : 0;
            if (run > best) {
                best = run;
                // With rows 2 to 4 set, run is 3 at y = 4, so start becomes 4 - 3 + 1 = 2. Of
                // equally long runs the lowest is kept.
                start[static_cast<std::size_t>(x)] = y - run + 1;
                end[static_cast<std::size_t>(x)] = y;
            }
        }
    }
    starts.assign(1, std::move(start));
    ends.assign(1, std::move(end));
    for (int k = 1; (1 << k) <= w; ++k) {
        const std::vector<int>& s_below = starts.back();
        const std::vector<int>& e_below = ends.back();
        const std::size_t n = static_cast<std::size_t>(w - (1 << k) + 1);
        const std::size_t half = std::size_t{1} << (k - 1);
        std::vector<int> s_level(n), e_level(n);
        for (std::size_t i = 0; i < n; ++i) {
            s_level[i] = std::max(s_below[i], s_below[i + half]);
            e_level[i] = std::min(e_below[i], e_below[i + half]);
        }
        starts.push_back(std::move(s_level));
        ends.push_back(std::move(e_level));
    }
    any = true;
}

bool Coverage::covers(int x0, int y0, int x1, int y1) const {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (x1 < 0 || x0 >= w || y1 < 0 || y0 >= h) return true;
    if (!any) return false;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, w - 1);
    y0 = std::max(y0, 0);
    y1 = std::min(y1, h - 1);
    // The widest window that fits the box: columns 3 to 8 give k = 2, and windows of 4 from 3 and
    // from 5 overlap, which does not alter a maximum or minimum.
    int k = 0;
    while ((2 << k) <= x1 - x0 + 1) ++k;
    const auto a = static_cast<std::size_t>(x0), b = static_cast<std::size_t>(x1 - (1 << k) + 1);
    const int highest_start = std::max(starts[k][a], starts[k][b]);
    const int lowest_end = std::min(ends[k][a], ends[k][b]);
    return highest_start <= y0 && y1 <= lowest_end;
}
