#include "chart/Coverage.h"

#include <algorithm>
#include <limits>

void Coverage::reset(int width, int height) {
    w = width;
    h = height;
    any = false;
}

bool Coverage::learn(const SDL_Surface* s, Uint32 color, const std::atomic<bool>* stop) {
    w = s->w;
    h = s->h;
    any = false;
    // Level 0: each column's longest run; none as start > end. Rows from the
    // bottom, the last in memory, each in the order of its pixels; per
    // column the run so far and the longest, which a later run replaces only
    // when it is longer.
    const auto columns = static_cast<std::size_t>(w);
    std::vector<int> start(columns, 1), end(columns, 0), run(columns, 0), best(columns, 0);
    const auto* pixels = static_cast<const Uint8*>(s->pixels);
    // Rows between two looks at the stop flag: about a million pixels.
    const int band = std::max(1, (1 << 20) / std::max(1, w));
    for (int y = 0; y < h; ++y) {
        if (y % band == 0 && stop && stop->load(std::memory_order_relaxed)) return false;
        const auto* row = reinterpret_cast<const Uint32*>(
            pixels + static_cast<std::ptrdiff_t>(h - 1 - y) * s->pitch);
        for (std::size_t x = 0; x < columns; ++x) {
            const int r = row[x] == color ? run[x] + 1 : 0;
            run[x] = r;
            if (r > best[x]) {
                best[x] = r;
                start[x] = y - r + 1;
                end[x] = y;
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
    return true;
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
    int k = 0;
    while ((2 << k) <= x1 - x0 + 1) ++k;
    const auto a = static_cast<std::size_t>(x0), b = static_cast<std::size_t>(x1 - (1 << k) + 1);
    const int highest_start = std::max(starts[k][a], starts[k][b]);
    const int lowest_end = std::min(ends[k][a], ends[k][b]);
    return highest_start <= y0 && y1 <= lowest_end;
}
