#pragma once

#include "data/EntriesAhead.h"
#include "data/Interval.h"
#include "data/ReservedArray.h"

#include <cstddef>
#include <vector>

// The extremes of a run of samples are the Range from its lowest to its
// highest value. Missing values (NaN) are no values: a run of only missing
// values has Range::nothing(), which joins any other run's extremes into
// those. Present values are finite floats.

// A pyramid of the lowest and highest values of one channel, beside the
// array it summarises: level 0 holds one entry per `block` samples, each
// higher level one entry per `fanout` entries of the level below. The extremes
// of any run of samples then come from O(log n) entries, with raw samples read
// only at the run's ends.
//
// Entries are written once, when every sample they cover is there, so a
// reader thread may extend the index while another thread asks about samples
// that were handed over before.
class MinMaxIndex {
public:
    static constexpr std::size_t block = 64;
    static constexpr std::size_t fanout = 16;

    MinMaxIndex() = default;
    // Room for an index of up to `max_samples` samples.
    explicit MinMaxIndex(std::size_t max_samples);

    // Takes in values[0, n) (the samples of earlier calls unchanged, and more
    // after them): writes every entry whose samples all lie below n. False
    // when memory runs out; the index then covers fewer samples.
    [[nodiscard]] bool extend(const float* values, std::size_t n);
    // Level-0 entries worked out ahead (data/EntriesAhead.h).
    using Ahead = EntriesAhead<Range>;
    static void work_out(const float* values, std::size_t from, std::size_t to, Ahead& out);
    // extend(), taking the entries of `ahead` where it has them.
    [[nodiscard]] bool extend(const float* values, std::size_t n, const Ahead* ahead);
    // Makes room for an index of `n` samples, so that extending to n then
    // needs no more memory. False when memory runs out.
    [[nodiscard]] bool reserve(std::size_t n);
    // Samples that complete entries cover: [0, covered()).
    std::size_t covered() const { return levels.empty() ? 0 : levels[0].size() * block; }

    // Lowest and highest present value of values[i, j), for i < j <= an n
    // given to extend (and taken in), read from `values`, the array the index
    // summarises; Range::nothing() when all of them are missing.
    [[nodiscard]] Range range(const float* values, std::size_t i, std::size_t j) const;

private:
    std::vector<ReservedArray<Range>> levels;
};

// Lowest and highest present value of values[0, n), n > 0, in one pass;
// Range::nothing() when all are missing.
[[nodiscard]] Range extremes_of(const float* values, std::size_t n);
