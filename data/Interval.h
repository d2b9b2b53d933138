#pragma once

#include <algorithm>
#include <limits>

// The closed interval from `low` to `high`. Its ends are doubles for times
// and for the spans a chart shows (Span), 32-bit floats for the values of
// the data (Range). An interval with low > high, or with a NaN end, holds
// nothing (empty()); `nothing` is the empty one that joins any other into
// that other, as the extremes of no values.
template <class End> struct Interval {
    End low;
    End high;

    static constexpr Interval nothing() {
        return {std::numeric_limits<End>::infinity(), -std::numeric_limits<End>::infinity()};
    }
    [[nodiscard]] bool empty() const { return !(low <= high); }
    // The least interval holding both (ends that are numbers).
    [[nodiscard]] Interval joined(const Interval& o) const {
        return {std::min(low, o.low), std::max(high, o.high)};
    }
    bool operator==(const Interval& o) const { return low == o.low && high == o.high; }
    bool operator!=(const Interval& o) const { return !(*this == o); }
};

// Times in seconds, and the span of times or values a chart shows.
using Span = Interval<double>;
// Values of the data, as they are held.
using Range = Interval<float>;
