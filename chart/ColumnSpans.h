#pragma once

#include "chart/View.h"
#include "data/Channel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// For samples whose times never go back: where each column of a view begins
// among them. begin(c), for c = 0 .. width, is the first sample whose column
// is c or more, so column c holds samples [begin(c), begin(c + 1)); samples
// before begin(0) lie left of the chart and those from begin(width) on right
// of it. Found by binary search, O(width × log n), and kept while the
// samples' generation, their count and the view's columns stay the same, so
// that both series of the chart share one search.
class ColumnSpans {
public:
    // For the times of `channel` (sorted) on the columns of `view`.
    void update(const Channel& channel, const View& view);
    std::size_t begin(int column) const { return starts[static_cast<std::size_t>(column)]; }
    int width() const { return static_cast<int>(starts.size()) - 1; }

private:
    std::vector<std::size_t> starts;
    std::uint64_t key_generation = 0;
    std::size_t key_n = 0;
    AxisScale key_time;
};
