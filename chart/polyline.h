#pragma once

#include "chart/View.h"
#include "data/SampleTimes.h"

#include <cstddef>
#include <vector>

// A polyline vertex, the pixel of a sample: column and row from the bottom-left corner of the
// surface, y up. It may lie outside the surface; both stay within ±pixel_limit.
struct Vertex {
    int x;
    int y;
    bool operator==(const Vertex& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vertex& o) const { return !(*this == o); }
};

// Pixel of the sample (t, v) in `view`.
[[nodiscard]] inline Vertex sample_point(const View& view, double t, float v) {
    return {view.time().pixel_of(t), view.value().pixel_of(v)};
}

// Turns samples into the vertices of their polyline, reducing every run of
// consecutive samples that fall into one column to the first, the lowest, the
// highest and the last of them (by row), in their order. Joined with draw_line
// (end point left out) plus the last vertex's own pixel, the reduced polyline
// sets exactly the pixels of the full one: inside a column the joins are
// vertical and cover the rows from the lowest to the highest either way, and
// the joins to the neighbouring columns start and end at the same samples.
// Samples may come in pieces; a column is finished only when a sample of
// another column arrives, or by finish().
class ColumnReducer {
public:
    explicit ColumnReducer(const View& view) : view(view) {}

    // Appends to `out` the vertices of the columns that these samples finish.
    void add(SampleTimes times, const float* values, std::size_t n, std::vector<Vertex>& out);
    // Appends the vertices of the column still open, after the last sample.
    void finish(std::vector<Vertex>& out);

private:
    static constexpr std::size_t block_limit = 128; // samples looked at together

    // Whether all of these samples lie in the open run's column.
    bool within_run(const SampleTimes& times, std::size_t m) const;
    // Adds the values of samples that all lie in the open run's column.
    void add_block(const float* values, std::size_t m);
    // Adds samples one by one, m <= block_limit.
    void add_each(const SampleTimes& times, const float* values, std::size_t m,
                  std::vector<Vertex>& out);
    void close_run(std::vector<Vertex>& out);
    void emit(Vertex p, std::vector<Vertex>& out);

    View view;
    bool open = false; // a run has started and is not yet emitted
    int run_x = 0;
    int first_y = 0, low_y = 0, high_y = 0, last_y = 0;
    bool high_after_low = false; // which extreme came later in the run
    bool emitted = false;
    Vertex previous{0, 0}; // last vertex emitted, to drop repeats
};
