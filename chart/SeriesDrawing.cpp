#include "chart/SeriesDrawing.h"

#include "chart/scale.h"
#include "data/usable_cores.h"
#include "items/Surface.h"
#include "items/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <exception>
#include <system_error>
#include <thread>

namespace {

void set_if_inside(SDL_Surface* s, Vertex p, Uint32 color) {
    if (p.x >= 0 && p.x < s->w && p.y >= 0 && p.y < s->h) put_pixel(s, p.x, p.y, color);
}

// Bytes cleared between two looks at the stop flag: a millisecond or so.
constexpr std::size_t clear_band = std::size_t{4} << 20;

// Samples a piece at least: fewer are drawn sooner on one thread.
constexpr std::size_t fewest_a_piece = std::size_t{1} << 15;
// Bytes of scratch surfaces at most.
constexpr std::size_t budget = std::size_t{256} << 20;

// A repeated vertex is a join of length zero: it sets no pixel.
void emit(std::vector<Vertex>& out, Vertex p) {
    if (out.empty() || out.back() != p) out.push_back(p);
}

} // namespace

bool SeriesDrawing::draw(SDL_Surface* s, const Channel& c, const View& v, Uint32 ink,
                         ColumnSpans* shared, const std::atomic<bool>* stop_flag, bool cleared,
                         std::vector<Surface>* scratch) {
    channel = c;
    view = v;
    color = ink;
    columns = shared ? shared : &own_columns;
    stop = stop_flag;
    if (cleared && !clear_surface(s)) return false;
    if (channel.size == 0 || !view.usable()) return true;
    SurfaceLock lock(s);
    if (!(channel.times_sorted ? draw_by_columns(s) : draw_in_pieces(s, scratch))) return false;
    mark_lone_samples(s);
    return true;
}

void SeriesDrawing::mark_lone_samples(SDL_Surface* s) const {
    // One pixel alone may lie under an axis line, or go unseen: a sample
    // alone is a small square that shows around it. Such a sample is the
    // first, or follows a missing value.
    const auto& t = channel.times;
    const auto& v = channel.values;
    const std::size_t n = channel.size;
    auto present = [&](std::size_t i) { return v[i] == v[i]; };
    auto lone = [&](std::size_t i) {
        return present(i) && (i == 0 || !present(i - 1)) && (i + 1 == n || !present(i + 1));
    };
    auto mark = [&](std::size_t i) {
        const Vertex p = sample_point(view, t[i], v[i]);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) set_if_inside(s, {p.x + dx, p.y + dy}, color);
    };
    if (lone(0)) mark(0);
    for (std::size_t k = 0; k < channel.missing_count; ++k) {
        const std::size_t i = channel.missing[k] + 1;
        if (i < n && lone(i)) mark(i);
    }
}

std::vector<Surface> scratch_for(const Channel& channel, int w, int h) {
    std::vector<Surface> made;
    if (channel.times_sorted || w <= 0 || h <= 0) return made;
    const std::size_t bytes = std::size_t{4} * static_cast<std::size_t>(w) * h;
    const std::size_t count =
        std::min({std::size_t{usable_cores()} - 1, channel.size / fewest_a_piece, budget / bytes});
    for (std::size_t k = 1; k < count + 1; ++k) {
        Surface s = Surface::drawing_area(w, h);
        if (!s) break; // no memory for more
        made.push_back(std::move(s));
    }
    return made;
}

bool SeriesDrawing::draw_in_pieces(SDL_Surface* s, std::vector<Surface>* scratch) {
    std::vector<SDL_Surface*> on{s};
    if (scratch)
        for (Surface& other : *scratch)
            if (other && other.get()->w == s->w && other.get()->h == s->h &&
                on.size() < std::max<std::size_t>(1, channel.size / fewest_a_piece))
                on.push_back(other.get());
    const std::size_t count = on.size(), last = channel.size - 1;
    if (pieces.size() < count) pieces.resize(count);
    // Pieces of the samples, each sharing its end sample with the next one's
    // start, taken by the threads as they get to them: the joins of one part
    // of the file may be longer than another's, and a thread may be held up
    // by other work on its core.
    const std::size_t parts = count == 1 ? 1 : count * 16;
    auto edge = [&](std::size_t k) { return last / parts * k + last % parts * k / parts; };
    StretchDrawing::Pieces share;
    for (std::size_t k = 0; k < parts; ++k) share.all.push_back({edge(k), edge(k + 1)});
    std::vector<char> done(count, 0);
    std::vector<std::exception_ptr> failures(count);
    auto piece = [&](std::size_t k) {
        try {
            done[k] = (k == 0 || clear_surface(on[k])) &&
                      pieces[k].draw(on[k], channel, view, color, share, 0, s->w, stop);
        } catch (...) {
            // On the thread: a failed drawing, not the end of the program.
            failures[k] = std::current_exception();
        }
    };
    // Locked here, on the drawing's own thread; `s` is already.
    std::deque<SurfaceLock> locks;
    for (std::size_t k = 1; k < count; ++k) locks.emplace_back(on[k]);
    std::vector<std::thread> helpers;
    for (std::size_t k = 1; k < count; ++k) {
        try {
            helpers.emplace_back(piece, k);
        } catch (const std::system_error&) {
            piece(k); // no thread to be had: this one draws it
        }
    }
    piece(0);
    for (std::thread& helper : helpers) helper.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
    if (!std::all_of(done.begin(), done.end(), [](char d) { return d != 0; })) return false;
    for (std::size_t k = 1; k < count; ++k)
        if (!lay_over(s, on[k])) return false;
    return true;
}

bool SeriesDrawing::lay_over(SDL_Surface* s, SDL_Surface* piece) const {
    const auto* from = static_cast<const Uint8*>(piece->pixels);
    auto* to = static_cast<Uint8*>(s->pixels);
    // Rows between two looks at the stop flag: about a million pixels.
    const int band = std::max(1, (1 << 20) / std::max(1, s->w));
    for (int row = 0; row < s->h; ++row) {
        if (row % band == 0 && stopped()) return false;
        const auto* a = reinterpret_cast<const Uint32*>(from + std::ptrdiff_t{row} * piece->pitch);
        auto* b = reinterpret_cast<Uint32*>(to + std::ptrdiff_t{row} * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if (a[x] == color) b[x] = color;
    }
    return true;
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
    const auto& t = channel.times;
    const auto& v = channel.values;
    columns->update(channel, view);
    auto row = [&](float value) { return view.value().pixel_of(value); };
    auto present = [&v](std::size_t i) { return v[i] == v[i]; };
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
