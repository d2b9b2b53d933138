#include "chart/SeriesDrawing.h"

#include "chart/scale.h"
#include "items/Surface.h"
#include "items/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

void set_if_inside(SDL_Surface* s, Vertex p, Uint32 color) {
    if (p.x >= 0 && p.x < s->w && p.y >= 0 && p.y < s->h) put_pixel(s, p.x, p.y, color);
}

// Bytes cleared between two looks at the stop flag: a millisecond or so.
constexpr std::size_t clear_band = std::size_t{4} << 20;

// A repeated vertex is a join of length zero: it sets no pixel.
void emit(std::vector<Vertex>& out, Vertex p) {
    if (out.empty() || out.back() != p) out.push_back(p);
}

} // namespace

bool SeriesDrawing::draw(SDL_Surface* s, const Channel& c, const View& v, Uint32 ink,
                         ColumnSpans* shared, const std::atomic<bool>* stop_flag, bool cleared) {
    channel = c;
    view = v;
    color = ink;
    columns = shared ? shared : &own_columns;
    stop = stop_flag;
    if (cleared && !clear_surface(s)) return false;
    if (channel.size == 0 || !view.usable()) return true;
    SurfaceLock lock(s);
    if (channel.size == 1) {
        if (channel.values[0] != channel.values[0]) return true; // missing
        // One pixel alone may lie under an axis line: a lone sample is a
        // small square that shows around it.
        const Vertex p = sample_point(view, channel.times[0], channel.values[0]);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) set_if_inside(s, {p.x + dx, p.y + dy}, color);
        return true;
    }
    if (channel.times_sorted) return draw_by_columns(s);
    return draw_every_sample(s);
}

bool SeriesDrawing::clear_surface(SDL_Surface* s) const {
    auto* bytes = static_cast<Uint8*>(s->pixels);
    const std::size_t all = static_cast<std::size_t>(s->pitch) * static_cast<std::size_t>(s->h);
    for (std::size_t at = 0; at < all; at += clear_band) {
        if (stopped()) return false;
        std::memset(bytes + at, 0, std::min(clear_band, all - at));
    }
    return true;
}

bool SeriesDrawing::draw_joins(SDL_Surface* s) const {
    // A join may cross the whole surface: the stop flag after each.
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        draw_line(s, vertices[i - 1].x, vertices[i - 1].y, vertices[i].x, vertices[i].y, color);
        if (stopped()) return false;
    }
    return true;
}

bool SeriesDrawing::draw_by_columns(SDL_Surface* s) {
    const std::size_t n = channel.size;
    const SampleTimes& t = channel.times;
    const float* v = channel.values;
    columns->update(channel, view);
    auto row = [&](float value) { return view.value().pixel_of(value); };
    auto present = [v](std::size_t i) { return v[i] == v[i]; };
    // A missing value breaks the line: what came before is drawn, with its
    // last sample's own pixel, and a new line begins after it.
    auto end_line = [&] {
        if (!draw_joins(s)) return false;
        if (!vertices.empty()) set_if_inside(s, vertices.back(), color);
        vertices.clear();
        return true;
    };

    // Samples left or right of the surface draw nothing but the joins that
    // cross its edges: the last one before it and the first one after it.
    vertices.clear();
    const int w = columns->width();
    const std::size_t before = columns->begin(0);
    if (before > 0 && present(before - 1))
        emit(vertices, sample_point(view, t[before - 1], v[before - 1]));
    for (int c = 0; c < w; ++c) {
        const std::size_t first = columns->begin(c), end = columns->begin(c + 1);
        if (first == end) continue;
        if (channel.missing_within(first, end)) {
            // Joins within the column only between samples that are there:
            // the samples one by one.
            if (stopped()) return false;
            for (std::size_t i = first; i < end; ++i) {
                if (present(i))
                    emit(vertices, {c, row(v[i])});
                else if (!end_line())
                    return false;
            }
            continue;
        }
        // Inside one column the joins are vertical and cover every row from
        // the lowest to the highest sample, in whatever order they come; the
        // joins to the neighbouring columns start and end at the first and
        // the last sample.
        emit(vertices, {c, row(v[first])});
        if (end - first > 1) {
            const Range e = channel.range(first, end);
            emit(vertices, {c, row(e.low)});
            emit(vertices, {c, row(e.high)});
            emit(vertices, {c, row(v[end - 1])});
        }
    }
    const std::size_t after = columns->begin(w);
    if (after < n && present(after)) emit(vertices, sample_point(view, t[after], v[after]));
    // The line's last sample: its pixel where it lies inside.
    return end_line();
}

bool SeriesDrawing::draw_every_sample(SDL_Surface* s) {
    // Samples in time order give at most 4 vertices a column; times that go
    // back and forth give many more, which are drawn as they come, but for
    // joins that would set no pixel not set already.
    const std::size_t keep_limit = 16 * static_cast<std::size_t>(std::max(1, s->w));
    constexpr std::size_t piece = 4096;
    vertices.clear();
    coverage.reset(s->w, s->h);
    std::size_t drawn = 0, learn_at = learn_after;
    // Covered joins cost a few lookups: the stop flag is looked at after so
    // many of them, and after every join drawn, which may cross the surface.
    constexpr std::size_t covered_between_looks = 1024;
    std::size_t covered = 0;
    auto draw_uncovered = [&] {
        for (std::size_t i = 1; i < vertices.size(); ++i) {
            const Vertex a = vertices[i - 1], b = vertices[i];
            if (coverage.covers(a.x, a.y, b.x, b.y)) {
                if (++covered % covered_between_looks == 0 && stopped()) return false;
                continue;
            }
            draw_join_in_pieces(s, a, b);
            if (stopped()) return false;
            // What is solid now, learnt again as often as drawing costs more.
            if (++drawn == learn_at) {
                if (!coverage.learn(s, color, stop)) return false;
                learn_at += std::max(learn_after, drawn / 4);
            }
        }
        return true;
    };
    ColumnReducer reducer(view);
    // The line so far, with its last sample's own pixel; a missing value
    // breaks it, and a new line begins after it.
    auto end_line = [&] {
        reducer.finish(vertices);
        if (!draw_uncovered()) return false;
        if (!vertices.empty()) set_if_inside(s, vertices.back(), color);
        vertices.clear();
        reducer = ColumnReducer(view);
        return true;
    };
    const SampleTimes& t = channel.times;
    const float* v = channel.values;
    const std::size_t n = channel.size;
    for (std::size_t i = 0; i < n; i += piece) {
        if (stopped()) return false;
        const std::size_t end = std::min(i + piece, n);
        if (channel.missing_within(i, end)) {
            std::size_t from = i;
            for (std::size_t k = i; k < end; ++k) {
                if (v[k] == v[k]) continue;
                reducer.add(t + from, v + from, k - from, vertices);
                if (!end_line()) return false;
                from = k + 1;
            }
            reducer.add(t + from, v + from, end - from, vertices);
        } else {
            reducer.add(t + i, v + i, end - i, vertices);
        }
        if (vertices.size() > keep_limit) {
            // Draw what is finished; the last vertex starts the next join.
            if (!draw_uncovered()) return false;
            vertices.front() = vertices.back();
            vertices.resize(1);
        }
    }
    return end_line();
}

void SeriesDrawing::draw_join_in_pieces(SDL_Surface* s, Vertex a, Vertex b) {
    // A long join crosses the picture diagonally; its bounding box is large
    // where its pixels are few. Piece by piece along its major axis, each
    // piece's pixels lie within half a pixel of the ideal line, so a box a
    // pixel wider than that holds them: pieces whose box is covered need not
    // be drawn, the rest are drawn within their stretch of the major axis.
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const bool steep = std::fabs(dy) >= std::fabs(dx);
    // Short joins, and those nearly straight along an axis, which are
    // drawn as a few runs, cost less drawn whole.
    const double major = std::max(std::fabs(dx), std::fabs(dy));
    const double minor = std::min(std::fabs(dx), std::fabs(dy));
    constexpr int piece = 32;
    if (major <= 2 * piece || major >= 4 * minor) {
        draw_line(s, a.x, a.y, b.x, b.y, color);
        return;
    }
    auto inside = [s](Vertex p) { return p.x >= 0 && p.x < s->w && p.y >= 0 && p.y < s->h; };
    if (inside(a) && inside(b)) {
        // One walk along the whole join, the covered pieces stepped over.
        draw_line_skipping(
            s, a.x, a.y, b.x, b.y, color, piece,
            [](const void* coverage, const Box& box) {
                return static_cast<const Coverage*>(coverage)->covers(
                    box.x, box.y, box.x + box.w - 1, box.y + box.h - 1);
            },
            &coverage);
        return;
    }
    const int u0 = steep ? a.y : a.x, u1 = steep ? b.y : b.x;
    const int v0 = steep ? a.x : a.y;
    const int u_size = steep ? s->h : s->w, v_size = steep ? s->w : s->h;
    const double slope = steep ? dx / dy : dy / dx; // minor per major pixel
    const int from = std::max(std::min(u0, u1), 0), to = std::min(std::max(u0, u1), u_size - 1);
    for (int p0 = from; p0 <= to; p0 += piece) {
        const int p1 = std::min(p0 + piece - 1, to);
        const double m0 = v0 + (p0 - u0) * slope, m1 = v0 + (p1 - u0) * slope;
        const int low = static_cast<int>(std::floor(std::min(m0, m1))) - 1;
        const int high = static_cast<int>(std::ceil(std::max(m0, m1))) + 1;
        if (steep ? coverage.covers(low, p0, high, p1) : coverage.covers(p0, low, p1, high))
            continue;
        const Box stretch =
            steep ? Box{0, p0, v_size, p1 - p0 + 1} : Box{p0, 0, p1 - p0 + 1, v_size};
        draw_line_within(s, stretch, a.x, a.y, b.x, b.y, color);
    }
}
