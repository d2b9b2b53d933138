#pragma once

#include "data/EntriesAhead.h"
#include "data/Moments.h"
#include "data/ReservedArray.h"

#include <cstddef>
#include <vector>

// A pyramid of the moments (count, sum, squared deviations, what lies above
// 0) of one channel, built as MinMaxIndex is: level 0 holds one entry per
// `block` samples, each higher level one entry per `fanout` entries of the
// level below. The
// moments of any run of samples then come from O(log n) entries, with raw
// samples read only at the run's ends; the extremes come from the MinMaxIndex.
//
// An entry takes 40 bytes; blocks of 256 samples make that about 0.17 byte
// a sample, all levels together.
//
// Entries are written once, when every sample they cover is there, so a
// reader thread may extend the index while another thread asks about samples
// that were handed over before; what it gives for those never changes.
class StatisticsIndex {
public:
    static constexpr std::size_t block = 256;
    static constexpr std::size_t fanout = 16;

    StatisticsIndex() = default;
    // Room for an index of up to `max_samples` samples.
    explicit StatisticsIndex(std::size_t max_samples);

    // Takes in values[0, n) (the samples of earlier calls unchanged, and more
    // after them): writes every entry whose samples all lie below n. False
    // when memory runs out; the index then covers fewer samples.
    [[nodiscard]] bool extend(const float* values, std::size_t n);
    // Level-0 entries worked out ahead (data/EntriesAhead.h).
    using Ahead = EntriesAhead<Moments>;
    static void work_out(const float* values, std::size_t from, std::size_t to, Ahead& out);
    // extend(), taking the entries of `ahead` where it has them.
    [[nodiscard]] bool extend(const float* values, std::size_t n, const Ahead* ahead);
    // Makes room for an index of `n` samples, so that extending to n then
    // needs no more memory. False when memory runs out.
    [[nodiscard]] bool reserve(std::size_t n);
    // Samples that complete entries cover: [0, covered()).
    std::size_t covered() const { return levels.empty() ? 0 : levels[0].size() * block; }

    // The moments of values[i, j), i <= j <= an n given to extend (and taken
    // in), read from `values`, the array the index summarises.
    [[nodiscard]] Moments moments(const float* values, std::size_t i, std::size_t j) const;

private:
    std::vector<ReservedArray<Moments>> levels;
};
