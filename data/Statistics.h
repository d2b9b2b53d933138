#pragma once

#include "data/Interval.h"
#include "data/Moments.h"

#include <cstddef>

// What the samples of a run are like: how many values are present and how
// many missing (NaN), the extremes of the present ones, and their moments.
// Every figure is of the present values alone, in their unit; each is NaN
// when no value is present (count() == 0), as the mean of no values is.
struct Statistics {
    Moments moments;
    std::size_t missing = 0;
    Range extremes = Range::nothing(); // Range::nothing() when count() == 0

    [[nodiscard]] std::size_t count() const { return moments.count; }
    // The arithmetic mean.
    [[nodiscard]] double mean() const;
    // The root of the mean of the squares: sqrt(mean^2 + variance), which
    // keeps the digits that a separate sum of squares would lose.
    [[nodiscard]] double rms() const;
    // Of the values as the whole population (divided by count, not count - 1):
    // never negative, and 0 for a constant run.
    [[nodiscard]] double standard_deviation() const;
    // The lowest and highest value above 0, which a logarithmic scale
    // shows; Range::nothing() where there is none.
    [[nodiscard]] Range positive_extremes() const {
        return extremes.high > 0.0f ? Range{moments.least_positive, extremes.high}
                                    : Range::nothing();
    }
    // Highest less lowest value, in double (exact for floats of one scale).
    [[nodiscard]] double peak_to_peak() const;

    // The statistics of this run followed by `o`.
    [[nodiscard]] Statistics joined(const Statistics& o) const;
};

// The statistics of values[0, n) in plain passes over them.
[[nodiscard]] Statistics statistics_of(const float* values, std::size_t n);
