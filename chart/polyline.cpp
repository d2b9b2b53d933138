#include "chart/polyline.h"

#include "chart/scale.h"
#include "data/MinMaxIndex.h"

void ColumnReducer::add(SampleTimes times, const float* values, std::size_t n,
                        std::vector<Vertex>& out) {
    for (std::size_t start = 0; start < n; start += block_limit) {
        const std::size_t m = n - start < block_limit ? n - start : block_limit;
        const float* v = values + start;
        if (!within_run(times + start, m)) {
            add_each(times + start, v, m, out);
            continue;
        }
        add_block(v, m);
    }
}

void ColumnReducer::add_block(const float* v, std::size_t m) {
    // Positions never fall as the value grows, so the lowest value lies on the
    // lowest row. Values are finite: the reader takes no NaN.
    const Range block = extremes_of(v, m);
    const float low_v = block.low, high_v = block.high;

    const int block_low = view.value().pixel_of(low_v);
    const int block_high = view.value().pixel_of(high_v);
    const bool lower = block_low < low_y;
    const bool higher = block_high > high_y;
    if (lower) low_y = block_low;
    if (higher) high_y = block_high;
    if (lower && higher) {
        // Both extremes are new: their order is that of the first samples on
        // their rows, as when the samples are taken one by one.
        auto first_on = [&](int row) {
            std::size_t j = 0;
            while (j < m && view.value().pixel_of(v[j]) != row) ++j;
            return j;
        };
        high_after_low = first_on(block_high) > first_on(block_low);
    } else if (lower || higher) {
        high_after_low = higher;
    }
    last_y = view.value().pixel_of(v[m - 1]);
}

bool ColumnReducer::within_run(const SampleTimes& times, std::size_t m) const {
    if (!open) return false;
    // Positions never fall as the time grows, so samples in time order whose
    // first and last lie in the run's column all lie there. NaN fails the order.
    bool ordered = true;
    for (std::size_t i = 1; i < m; ++i) ordered &= times[i - 1] <= times[i];
    return ordered && view.time().pixel_of(times[0]) == run_x &&
           view.time().pixel_of(times[m - 1]) == run_x;
}

void ColumnReducer::add_each(const SampleTimes& times, const float* values, std::size_t m,
                             std::vector<Vertex>& out) {
    int xs[block_limit];
    int ys[block_limit];
    for (std::size_t i = 0; i < m; ++i) {
        const Vertex p = sample_point(view, times[i], values[i]);
        xs[i] = p.x;
        ys[i] = p.y;
    }
    for (std::size_t i = 0; i < m; ++i) {
        const int y = ys[i];
        if (open && xs[i] == run_x) {
            if (y < low_y) {
                low_y = y;
                high_after_low = false;
            } else if (y > high_y) {
                high_y = y;
                high_after_low = true;
            }
            last_y = y;
            continue;
        }
        close_run(out);
        open = true;
        run_x = xs[i];
        first_y = low_y = high_y = last_y = y;
    }
}

void ColumnReducer::finish(std::vector<Vertex>& out) {
    close_run(out);
}

void ColumnReducer::close_run(std::vector<Vertex>& out) {
    if (!open) return;
    open = false;
    emit({run_x, first_y}, out);
    emit({run_x, high_after_low ? low_y : high_y}, out);
    emit({run_x, high_after_low ? high_y : low_y}, out);
    emit({run_x, last_y}, out);
}

void ColumnReducer::emit(Vertex p, std::vector<Vertex>& out) {
    // A repeated vertex is a join of length zero: it sets no pixel.
    if (emitted && p == previous) return;
    emitted = true;
    previous = p;
    out.push_back(p);
}
