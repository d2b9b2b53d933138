#include "chart/StretchDrawing.h"

#include "chart/scale.h"
#include "items/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {
// Joins drawn before the coverage is learnt first.
constexpr std::size_t learn_after = 4096;
// Covered joins or samples looked at between two looks at the stop flag.
constexpr std::size_t between_looks = 4096;
// Joins are drawn in pieces of at most so many pixels along their major axis.
constexpr int piece = 64;
// Joins at least so many pixels long along their major axis are kept in the
// table of recent joins.
constexpr int long_join_pixels = 32;
// Stretches of fewer samples than so many on average are short.
constexpr std::size_t short_stretch = 16;
// Slots of the table of recent joins at most (4 MB), and at least.
constexpr std::size_t most_joins = std::size_t{1} << 18, fewest_joins = 1024;
} // namespace

bool StretchDrawing::draw(SDL_Surface* s, const Channel& c, const View& v, Uint32 ink,
                          Pieces& pieces, int first, int end, const std::atomic<bool>* stop_flag) {
    surface = s;
    channel = c;
    view = v;
    color = ink;
    band_first = first;
    band_end = end;
    stop = stop_flag;
    vertices.clear();
    coverage.reset(end - first, s->h, first);
    drawn = covered = work = 0;
    std::size_t slots = fewest_joins, samples = 0;
    for (const Piece& p : pieces.all) samples += p.to - p.from + 1;
    while (slots < most_joins && slots < samples) slots *= 2;
    joins_wanted = slots;
    joins.clear(); // made when stretches turn out short
    stretches = stretch_samples = 0;
    learn_at = learn_after;
    if (stopped()) return false;
    const auto& t = channel.times;
    for (std::size_t k; (k = pieces.taken.fetch_add(1)) < pieces.all.size();) {
        const Piece& piece = pieces.all[k];
        const std::size_t n = piece.to + 1;
        for (std::size_t a = piece.from; a < n;) {
            std::size_t b = a + 1;
            for (; b < n && t[b] >= t[b - 1]; ++b)
                if (++work % between_looks == 0 && stopped()) return false;
            if (!add_stretch(a, b)) return false;
            // Where stretches are short, the joins between them are most of
            // the joins, and long: the table of recent joins pays.
            ++stretches;
            stretch_samples += b - a;
            if (joins.empty() && stretch_samples < short_stretch * stretches &&
                stretch_samples >= 4 * short_stretch)
                joins.assign(joins_wanted, Join{{0, 0}, {0, 0}});
            if (vertices.size() > keep_limit() && !draw_joins()) return false;
            a = b;
            if (++work % between_looks == 0 && stopped()) return false;
        }
        if (!end_line()) return false;
    }
    return true;
}

int StretchDrawing::column_of(std::size_t i) const {
    return view.time().pixel_of(channel.times[i]);
}

std::size_t StretchDrawing::first_at(std::size_t from, std::size_t to, int column) const {
    // Columns never fall as time grows.
    while (from < to) {
        const std::size_t mid = from + (to - from) / 2;
        if (column_of(mid) < column)
            from = mid + 1;
        else
            to = mid;
    }
    return from;
}

bool StretchDrawing::add_stretch(std::size_t a, std::size_t b) {
    const std::size_t low = first_at(a, b, band_first), high = first_at(low, b, band_end);
    // Left of the band, joins between samples set no pixel in it: only the
    // first sample counts, for the join from the stretch before, and the
    // last, for the join into the band (a missing value between them breaks
    // only joins that set nothing). The same right of it.
    auto outside = [&](std::size_t from, std::size_t last) {
        return add_sample(from) && (last == from || add_sample(last));
    };
    if (low > a && !outside(a, low - 1)) return false;
    if (!add_within(low, high)) return false;
    return high == b || outside(high, b - 1);
}

bool StretchDrawing::add_within(std::size_t from, std::size_t to) {
    auto row = [&](float value) { return view.value().pixel_of(value); };
    const auto& v = channel.values;
    int c = from < to ? column_of(from) : 0; // the column of sample k
    for (std::size_t k = from; k < to;) {
        // The end of the column. Where samples lie a column or more apart,
        // the next one's column says so; otherwise galloping, then binary
        // search, so that a million samples in a column cost a few dozen looks.
        std::size_t e = k + 1;
        int next = e < to ? column_of(e) : 0;
        if (e < to && next <= c) {
            std::size_t low = k + 1, high = k + 1, step = 1;
            while (high < to && column_of(high) <= c) {
                low = high + 1;
                step *= 2;
                high = k + step;
            }
            e = first_at(low, std::min(high, to), c + 1);
            next = e < to ? column_of(e) : 0;
        }
        if (e - k == 1) {
            const float value = v[k];
            if (value != value) {
                if (!end_line()) return false;
            } else {
                emit({c, row(value)});
            }
        } else if (channel.missing_within(k, e)) {
            // Joins within the column only between samples that are there.
            for (std::size_t i = k; i < e; ++i)
                if (!add_sample(i)) return false;
        } else {
            // Inside one column the joins are vertical and cover every row
            // from the lowest to the highest sample, in whatever order they
            // come; the joins to the neighbouring columns start and end at
            // the first and the last sample.
            const Range r = channel.range(k, e);
            emit({c, row(v[k])});
            emit({c, row(r.low)});
            emit({c, row(r.high)});
            emit({c, row(v[e - 1])});
        }
        if (vertices.size() > keep_limit() && !draw_joins()) return false;
        work += e - k;
        if (work >= between_looks) {
            work = 0;
            if (stopped()) return false;
        }
        k = e;
        c = next;
    }
    return true;
}

bool StretchDrawing::add_sample(std::size_t i) {
    const float value = channel.values[i];
    if (value != value) return end_line(); // missing
    emit(sample_point(view, channel.times[i], value));
    return true;
}

void StretchDrawing::emit(Vertex p) {
    // A repeated vertex is a join of length zero: it sets no pixel.
    if (vertices.empty() || vertices.back() != p) vertices.push_back(p);
}

bool StretchDrawing::end_line() {
    if (!draw_joins()) return false;
    if (!vertices.empty() && inside(vertices.back()))
        put_pixel(surface, vertices.back().x, vertices.back().y, color);
    vertices.clear();
    return true;
}

bool StretchDrawing::draw_joins() {
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        const Vertex a = vertices[i - 1], b = vertices[i];
        // Only long joins are looked up: a short one costs less drawn or
        // found covered than a lookup far in memory.
        auto long_join = [&] {
            return std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)) >= long_join_pixels;
        };
        if ((!joins.empty() && long_join() && seen_before(a, b)) ||
            coverage.covers(a.x, a.y, b.x, b.y)) {
            if (++covered % between_looks == 0 && stopped()) return false;
            continue;
        }
        draw_join(a, b);
        // A join may cross the whole surface: the stop flag after each.
        if (stopped()) return false;
        // What is solid now, learnt again as often as drawing costs more:
        // after a sixteenth more joins drawn, and no sooner than a join for
        // every four tiles (learning costs a look or so a tile).
        if (++drawn == learn_at) {
            if (!coverage.learn(surface, color, stop, band_first, band_end)) return false;
            learn_at += std::max({learn_after, drawn / 16, coverage.tiles() / 4});
        }
    }
    // The last vertex begins the next join.
    if (vertices.size() > 1) {
        vertices.front() = vertices.back();
        vertices.resize(1);
    }
    return true;
}

bool StretchDrawing::seen_before(Vertex a, Vertex b) {
    auto u = [](int x) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)); };
    std::uint64_t h = (u(a.x) << 32 | u(a.y)) * 0x9E3779B97F4A7C15u;
    h ^= (u(b.x) << 32 | u(b.y)) + 0x632BE59BD9B4E019u + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9u;
    Join& slot = joins[(h >> 32) & (joins.size() - 1)];
    if (slot.a == a && slot.b == b) return true;
    slot = {a, b};
    return false;
}

void StretchDrawing::draw_join(Vertex a, Vertex b) {
    const Box band{band_first, 0, band_end - band_first, surface->h};
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double major = std::max(std::fabs(dx), std::fabs(dy));
    const double minor = std::min(std::fabs(dx), std::fabs(dy));
    if (inside(a) && inside(b)) {
        // All its pixels lie in the band: one walk along the whole join,
        // the covered pieces stepped over (its set-up costs less than the
        // clipped line's).
        draw_line_skipping(
            surface, a.x, a.y, b.x, b.y, color, piece,
            [](const void* coverage, const Box& box) {
                return static_cast<const Coverage*>(coverage)->covers(
                    box.x, box.y, box.x + box.w - 1, box.y + box.h - 1);
            },
            &coverage);
        return;
    }
    // Short joins, and those nearly straight along an axis, which are
    // drawn as a few runs, cost less drawn whole.
    if (major <= 2 * piece || major >= 4 * minor) {
        draw_line_within(surface, band, a.x, a.y, b.x, b.y, color);
        return;
    }
    // A long join crosses the picture diagonally; its bounding box is large
    // where its pixels are few. Along its major axis, each stretch's pixels
    // lie within half a pixel of the ideal line, so a box a pixel wider than
    // that holds them: stretches whose box is covered are left out, halved
    // until they are a piece long, and the rest drawn within their stretch.
    const bool steep = std::fabs(dy) >= std::fabs(dx);
    const double u0 = steep ? a.y : a.x, v0 = steep ? a.x : a.y;
    const double u1 = steep ? b.y : b.x;
    const double slope = steep ? dx / dy : dy / dx; // minor per major pixel
    const int u_low = steep ? 0 : band_first, u_high = steep ? surface->h - 1 : band_end - 1;
    const double v_limit = steep ? band_end + 1.0 : surface->h + 1.0;
    const double v_floor = steep ? band_first - 2.0 : -2.0;
    const int from = static_cast<int>(std::max<double>(std::min(u0, u1), u_low));
    const int to = static_cast<int>(std::min<double>(std::max(u0, u1), u_high));
    auto pieces = [&](auto&& self, int p0, int p1) -> void {
        const double m0 = v0 + (p0 - u0) * slope, m1 = v0 + (p1 - u0) * slope;
        const double lowest = std::clamp(std::floor(std::min(m0, m1)) - 1, v_floor, v_limit);
        const double highest = std::clamp(std::ceil(std::max(m0, m1)) + 1, v_floor, v_limit);
        const int low = static_cast<int>(lowest), high = static_cast<int>(highest);
        if (steep ? coverage.covers(low, p0, high, p1) : coverage.covers(p0, low, p1, high)) return;
        if (p1 - p0 < piece) {
            const Box stretch = steep ? Box{band_first, p0, band_end - band_first, p1 - p0 + 1}
                                      : Box{p0, 0, p1 - p0 + 1, surface->h};
            draw_line_within(surface, stretch, a.x, a.y, b.x, b.y, color);
            return;
        }
        const int mid = p0 + (p1 - p0) / 2;
        self(self, p0, mid);
        self(self, mid + 1, p1);
    };
    if (from <= to) pieces(pieces, from, to);
}
