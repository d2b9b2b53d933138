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
}

bool Coverage::learn(const SDL_Surface* s, Uint32 color, const std::atomic<bool>* stop, int first,
                     int last) {
    left = std::max(0, first);
    w = std::max(0, (last < 0 ? s->w : std::min(last, s->w)) - left);
    h = s->h;
    any = false;
    shift = 0;
    auto tiles = [&](int size) { return (size + (1 << shift) - 1) >> shift; };
    while (static_cast<std::size_t>(tiles(w) + 1) * static_cast<std::size_t>(tiles(h) + 1) >
           most_entries)
        ++shift;
    tiles_w = tiles(w);
    tiles_h = tiles(h);
    const std::size_t stride = static_cast<std::size_t>(tiles_w) + 1;
    sums.assign(stride * (static_cast<std::size_t>(tiles_h) + 1), 0);
    std::vector<std::uint8_t> unset(static_cast<std::size_t>(tiles_w));
    const auto* pixels = static_cast<const Uint8*>(s->pixels);
    // Rows between two looks at the stop flag: about a million pixels.
    const int band = std::max(1, (1 << 20) / std::max(1, w));
    for (int ty = 0; ty < tiles_h; ++ty) {
        std::fill(unset.begin(), unset.end(), 0);
        const int y_end = std::min(h, (ty + 1) << shift);
        for (int y = ty << shift; y < y_end; ++y) {
            if (y % band == 0 && stop && stop->load(std::memory_order_relaxed)) return false;
            const auto* row = reinterpret_cast<const Uint32*>(
                                  pixels + static_cast<std::ptrdiff_t>(h - 1 - y) * s->pitch) +
                              left;
            for (int x = 0; x < w; ++x)
                unset[static_cast<std::size_t>(x >> shift)] |= row[x] != color;
        }
        // Sums over the tiles below and to the left, this row included.
        std::uint32_t in_row = 0;
        std::uint32_t* below = sums.data() + static_cast<std::size_t>(ty) * stride;
        std::uint32_t* here = below + stride;
        for (std::size_t tx = 0; tx < static_cast<std::size_t>(tiles_w); ++tx) {
            in_row += unset[tx];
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
