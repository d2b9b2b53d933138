#include "chart/Plot.h"

#include "chart/scale.h"
#include "items/raster.h"

#include <algorithm>

namespace {

// Joins consecutive vertices, clipped to the surface; each join leaves out
// its end point.
void draw_joins(SDL_Surface* s, const std::vector<Vertex>& v, Uint32 color) {
    for (std::size_t i = 1; i < v.size(); ++i)
        draw_line(s, v[i - 1].x, v[i - 1].y, v[i].x, v[i].y, color);
}

void set_if_inside(SDL_Surface* s, Vertex p, Uint32 color) {
    if (p.x >= 0 && p.x < s->w && p.y >= 0 && p.y < s->h) put_pixel(s, p.x, p.y, color);
}

// A repeated vertex is a join of length zero: it sets no pixel.
void emit(std::vector<Vertex>& out, Vertex p) {
    if (out.empty() || out.back() != p) out.push_back(p);
}

} // namespace

void Plot::draw() {
    fit_surface();
    SDL_Surface* s = surface.get();
    if (!s) return;
    const Frame frame = view ? frame_of(*view) : Frame{};
    const Key key{channel.generation, channel.values, channel.size, frame, rect.w, rect.h, color};
    if (has_drawing && key == drawn) return;
    drawn = key;
    has_drawing = true;

    SDL_FillRect(s, nullptr, 0);
    if (channel.size == 0 || !frame.usable()) return;
    SurfaceLock lock(s);
    if (channel.times_sorted && columns)
        draw_by_columns(s, frame);
    else
        draw_every_sample(s, frame);
}

void Plot::draw_by_columns(SDL_Surface* s, const Frame& frame) {
    const std::size_t n = channel.size;
    const double* t = channel.times;
    const float* v = channel.values;
    columns->update(channel, *view);
    auto row = [&](float value) { return pixel_position(value, frame.min, frame.y_scale); };

    // Samples left or right of the surface draw nothing but the joins that
    // cross its edges: the last one before it and the first one after it.
    vertices.clear();
    const int w = columns->width();
    if (columns->begin(0) > 0)
        emit(vertices, sample_point(frame, t[columns->begin(0) - 1], v[columns->begin(0) - 1]));
    for (int c = 0; c < w; ++c) {
        const std::size_t first = columns->begin(c), end = columns->begin(c + 1);
        if (first == end) continue;
        // Inside one column the joins are vertical and cover every row from
        // the lowest to the highest sample, in whatever order they come; the
        // joins to the neighbouring columns start and end at the first and
        // the last sample.
        emit(vertices, {c, row(v[first])});
        if (end - first > 1) {
            const Extremes e = channel.range(first, end);
            emit(vertices, {c, row(e.low)});
            emit(vertices, {c, row(e.high)});
            emit(vertices, {c, row(v[end - 1])});
        }
    }
    const std::size_t after = columns->begin(w);
    if (after < n) emit(vertices, sample_point(frame, t[after], v[after]));
    draw_joins(s, vertices, color);
    if (after == n && !vertices.empty()) set_if_inside(s, vertices.back(), color);
}

void Plot::draw_every_sample(SDL_Surface* s, const Frame& frame) {
    // Samples in time order give at most 4 vertices a column; times that go
    // back and forth give many more, which are drawn as they come.
    const std::size_t keep_limit = 16 * static_cast<std::size_t>(std::max(1, s->w));
    constexpr std::size_t piece = 4096;
    vertices.clear();
    ColumnReducer reducer(frame);
    const std::size_t n = channel.size;
    for (std::size_t i = 0; i < n; i += piece) {
        reducer.add(channel.times + i, channel.values + i, std::min(piece, n - i), vertices);
        if (vertices.size() > keep_limit) {
            // Draw what is finished; the last vertex starts the next join.
            draw_joins(s, vertices, color);
            vertices.front() = vertices.back();
            vertices.resize(1);
        }
    }
    reducer.finish(vertices);
    draw_joins(s, vertices, color);
    if (!vertices.empty()) set_if_inside(s, vertices.back(), color);
}
