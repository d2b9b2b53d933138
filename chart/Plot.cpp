#include "chart/Plot.h"

#include "chart/scale.h"
#include "items/raster.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Joins consecutive vertices; each join leaves out its end point.
void draw_joins(SDL_Surface* s, const std::vector<Vertex>& v, Uint32 color) {
    for (std::size_t i = 1; i < v.size(); ++i)
        draw_line(s, v[i - 1].x, v[i - 1].y, v[i].x, v[i].y, color);
}

} // namespace

Plot::Plot() {
    color = static_cast<Uint32>(std::rand()) % 0xFFFFFF;
}

void Plot::add_point(float t, float v) {
    times.push_back(t);
    values.push_back(v);
    vertices_valid = false;
}

void Plot::set_points(std::vector<float> t, std::vector<float> v) {
    times = std::move(t);
    values = std::move(v);
    values.resize(times.size());
    vertices_valid = false;
}

float Plot::max_value() const {
    if (values.empty()) return 0.0f;
    float best = values.front();
    for (float v : values)
        if (best < v) best = v;
    return best;
}

float Plot::min_value() const {
    if (values.empty()) return 0.0f;
    float best = values.front();
    for (float v : values)
        if (best > v) best = v;
    return best;
}

int Plot::zero_y() const {
    return pixel_position(0.0f, min, pixel_scale(rect.h, min, max));
}

int Plot::zero_x() const {
    return pixel_position(0.0f, t_start, pixel_scale(rect.w, t_start, t_end));
}

void Plot::draw() {
    create_surface();
    SDL_Surface* s = surface.get();
    if (!s) return;
    SDL_FillRect(s, nullptr, 0);
    const Frame frame = make_frame(rect.w, rect.h, t_start, t_end, min, max);
    if (values.empty() || !frame.usable()) return;
    // The last draw's polyline serves while samples and frame are unchanged.
    if (!(vertices_valid && vertices_frame == frame)) reduce(frame, s);
    draw_joins(s, vertices, color);
    put_pixel(s, vertices.back().x, vertices.back().y, color);
    if (!vertices_valid) {
        vertices.clear();
        vertices.shrink_to_fit();
    }
}

void Plot::reduce(const Frame& frame, SDL_Surface* s) {
    // Samples in time order give at most 4 vertices a column; many more come
    // only from times that go back and forth, and are then not worth keeping.
    const std::size_t keep_limit = 16 * static_cast<std::size_t>(rect.w);
    constexpr std::size_t piece = 4096;
    vertices_valid = false;
    vertices.clear();
    ColumnReducer reducer(frame);
    bool kept = true;
    const std::size_t n = values.size();
    for (std::size_t i = 0; i < n; i += piece) {
        reducer.add(times.data() + i, values.data() + i, std::min(piece, n - i), vertices);
        if (vertices.size() > keep_limit) {
            // Draw what is finished; the last vertex starts the next join.
            draw_joins(s, vertices, color);
            vertices.front() = vertices.back();
            vertices.resize(1);
            kept = false;
        }
    }
    reducer.finish(vertices);
    vertices_frame = frame;
    vertices_valid = kept;
}
