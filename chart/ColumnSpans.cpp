/*
 * Turns sorted sample times into column boundaries with one binary search per boundary, skipping
 * the work while the stored keys still match.
 */
#include "chart/ColumnSpans.h"

#include <algorithm>

void ColumnSpans::update(const Channel& channel, const View& view) {
    const SampleTimes& times = channel.times;
    const std::size_t n = channel.size;
    const int w = view.width();
    if (!starts.empty() && key_generation == channel.generation && key_n == n &&
        key_time.maps_like(view.time()) && width() == w)
        return;
    key_generation = channel.generation;
    key_n = n;
    key_time = view.time();
    starts.assign(static_cast<std::size_t>(w) + 1, n);
    // Columns never fall as time grows, so each boundary lies after the last.
    std::size_t from = 0;
    // Samples in columns 0, 0 and 2 at width 3 give starts 0, 2, 2, 3; equal neighbours mean an
    // empty column.
    for (int c = 0; c <= w; ++c) {
        from =
            times.partition_point(from, n, [&](double t) { return view.time().pixel_of(t) < c; });
        starts[static_cast<std::size_t>(c)] = from;
    }
}
