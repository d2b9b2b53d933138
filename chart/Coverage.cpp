#include "chart/Coverage.h"

#include <algorithm>
#include <cstddef>

namespace {
// Entries of the table of sums at most: 2 MB, which stays in a core's cache
// (a window's surface takes tiles of 2 x 2 pixels; a table of single pixels
// four times the size, asked at random, measured slower than the joins it lets
// go undrawn for being coarser).
constexpr std::size_t most_entries = std::size_t{1} << 19;
} // namespace

void Coverage::reset(int width, int height, int first) {
    left = first;
    w = width;
    h = height;
    any = false;
    solid_known = false;
}

bool Coverage::learn(const SDL_Surface* s, Uint32 color, const std::atomic<bool>* stop, int first,
                     int last) {
    const int from = std::max(0, first);
    const int width = std::max(0, (last < 0 ? s->w : std::min(last, s->w)) - from);
    int size = 0; // the tiles' shift
    auto tiles = [&](int pixels) { return (pixels + (1 << size) - 1) >> size; };
    while (static_cast<std::size_t>(tiles(width) + 1) * static_cast<std::size_t>(tiles(s->h) + 1) >
           most_entries)
        ++size;
    // Tiles found solid before stay so: between a reset() and learning,
    // pixels are only ever set.
    if (!solid_known || color != solid_color || from != left || width != w || s->h != h ||
        size != shift) {
        left = from;
        w = width;
        h = s->h;
        shift = size;
        tiles_w = tiles(w);
        tiles_h = tiles(h);
        solid.assign(static_cast<std::size_t>(tiles_w) * static_cast<std::size_t>(tiles_h), 0);
        solid_known = true;
        solid_color = color;
    }
    any = false;
    const std::size_t stride = static_cast<std::size_t>(tiles_w) + 1;
    sums.resize(stride * (static_cast<std::size_t>(tiles_h) + 1));
    std::fill(sums.begin(), sums.begin() + static_cast<std::ptrdiff_t>(stride), 0);
    const auto* pixels = static_cast<const Uint8*>(s->pixels);
    auto row_at = [&](int y) {
        return reinterpret_cast<const Uint32*>(pixels +
                                               static_cast<std::ptrdiff_t>(h - 1 - y) * s->pitch) +
               left;
    };
    for (int ty = 0; ty < tiles_h; ++ty) {
        if (stop && stop->load(std::memory_order_relaxed)) return false;
        const int y0 = ty << shift, y_end = std::min(h, (ty + 1) << shift);
        std::uint8_t* known = solid.data() + static_cast<std::size_t>(ty) * tiles_w;
        std::uint32_t in_row = 0;
        std::uint32_t* below = sums.data() + static_cast<std::size_t>(ty) * stride;
        std::uint32_t* here = below + stride;
        here[0] = 0;
        for (int tx = 0; tx < tiles_w; ++tx) {
            if (!known[tx]) {
                // Looked at until an unset pixel: most tiles that are not
                // solid show it at their first.
                const int x0 = tx << shift, x_end = std::min(w, (tx + 1) << shift);
                bool all = true;
                for (int y = y0; all && y < y_end; ++y) {
                    const Uint32* row = row_at(y);
                    for (int x = x0; x < x_end; ++x)
                        if (row[x] != color) {
                            all = false;
                            break;
                        }
                }
                known[tx] = all;
            }
            // Sums over the tiles below and to the left, this row included.
            in_row += known[tx] ^ 1u;
            here[tx + 1] = below[tx + 1] + in_row;
        }
    }
    any = true;
    return true;
}

bool Coverage::covers(int x0, int y0, int x1, int y1) const {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    x0 -= left;
    x1 -= left;
    if (x1 < 0 || x0 >= w || y1 < 0 || y0 >= h) return true;
    if (!any) return false;
    // The tiles that hold the box's pixels on the surface.
    const auto tx0 = static_cast<std::size_t>(std::max(x0, 0) >> shift);
    const auto tx1 = static_cast<std::size_t>(std::min(x1, w - 1) >> shift) + 1;
    const auto ty0 = static_cast<std::size_t>(std::max(y0, 0) >> shift);
    const auto ty1 = static_cast<std::size_t>(std::min(y1, h - 1) >> shift) + 1;
    const std::size_t stride = static_cast<std::size_t>(tiles_w) + 1;
    return sums[ty1 * stride + tx1] + sums[ty0 * stride + tx0] ==
           sums[ty0 * stride + tx1] + sums[ty1 * stride + tx0];
}
