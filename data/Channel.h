#pragma once

#include "data/MinMaxIndex.h"
#include "data/SampleTimes.h"
#include "data/Statistics.h"
#include "data/StatisticsIndex.h"

#include <cstddef>
#include <cstdint>

// One channel of a measurement as the chart reads it: its first `size`
// samples, which never change, and the questions the chart asks of them.
// Times are seconds in file order; `times_sorted` says that none is earlier
// than the one before it, and picks the quick answers.
struct Channel {
    SampleTimes times;
    const float* values = nullptr;
    std::size_t size = 0;
    bool times_sorted = true;
    // Both cover at least the first `size` samples, when given; the
    // statistics index is the last member, so that the brace lists that
    // stop before it stay as they were.
    const MinMaxIndex* index = nullptr;
    // Of the store the arrays belong to: a new one for every read of a file,
    // never reused, so that what was drawn from a channel can be kept while
    // its generation and size stay the same.
    std::uint64_t generation = 0;
    // Where values are missing (NaN): `missing_count` sample positions below
    // `size`, in order.
    const std::size_t* missing = nullptr;
    std::size_t missing_count = 0;
    const StatisticsIndex* statistics_index = nullptr;

    // Whether a value of samples [i, j) is missing.
    [[nodiscard]] bool missing_within(std::size_t i, std::size_t j) const;

    // Lowest and highest value of samples [i, j), i < j <= size.
    [[nodiscard]] Range range(std::size_t i, std::size_t j) const {
        return index ? index->range(values, i, j) : extremes_of(values + i, j - i);
    }
    // The sample nearest in time to `t`, the earlier of two as near; size == 0
    // gives 0.
    [[nodiscard]] std::size_t nearest(double t) const;
    // Lowest to highest present value of the samples whose times lie in
    // `time`; empty when no sample does, or each one's value is missing.
    [[nodiscard]] Range extremes_within(Span time) const;

    // Statistics of samples [i, j), i <= j <= size: from the indexes when
    // given, in O(log n) entries and the raw samples at the run's ends.
    [[nodiscard]] Statistics statistics(std::size_t i, std::size_t j) const;
    // Statistics of the samples whose times lie in `time` (both ends
    // included). Sorted times find their run by binary search; times that go
    // back take one plain pass over every sample, as extremes_within does.
    [[nodiscard]] Statistics statistics_within(Span time) const;
};
