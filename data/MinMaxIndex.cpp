/*
 * Summarises one channel as levels of lowest and highest values and answers queries from them.
 * extend() makes room on the levels first, then writes from the bottom up: level 0 from raw
 * samples, each higher level from the finished entries below it. range() climbs the same way,
 * folding the unaligned ends at each level into its result and passing the aligned middle up. Both
 * rely on Range::nothing() as the neutral start of a fold.
 */
#include "data/MinMaxIndex.h"

#include <algorithm>

namespace {

Range fold_entries(Range r, const Range* e, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) r = r.joined(e[i]);
    return r;
}

Range fold_values(Range r, const float* v, std::size_t n) {
    if (n == 0) return r;
    return r.joined(extremes_of(v, n));
}

} // namespace

Range extremes_of(const float* v, std::size_t n) {
    // Independent lanes, so that the loop runs on the vector unit. Each
    // starts with no extremes, and a NaN compares false: missing values are
    // passed over.
    constexpr std::size_t lanes = 16;
    float lo[lanes], hi[lanes];
    for (std::size_t k = 0; k < lanes; ++k) {
        lo[k] = Range::nothing().low;
        hi[k] = Range::nothing().high;
    }
    std::size_t i = 0;
    for (; i + lanes <= n; i += lanes) {
        for (std::size_t k = 0; k < lanes; ++k) {
            lo[k] = v[i + k] < lo[k] ? v[i + k] : lo[k];
            hi[k] = v[i + k] > hi[k] ? v[i + k] : hi[k];
        }
    }
    // The fewer than 16 values left over go through lane 0; the other lanes keep what they have.
    for (; i < n; ++i) {
        lo[0] = v[i] < lo[0] ? v[i] : lo[0];
        hi[0] = v[i] > hi[0] ? v[i] : hi[0];
    }
    Range r{lo[0], hi[0]};
    for (std::size_t k = 1; k < lanes; ++k) r = r.joined({lo[k], hi[k]});
    return r;
}

// For 1,000,000 samples the levels get room for 15626, 977 and 62 entries; the next would hold 3,
// fewer than fanout, so it is not made.
MinMaxIndex::MinMaxIndex(std::size_t max_samples) {
    // Levels up to one whose entries are too few to be worth another.
    std::size_t entries = max_samples / block;
    do {
        levels.emplace_back(entries + 1);
        entries /= fanout;
    } while (entries >= fanout);
}

bool MinMaxIndex::reserve(std::size_t n) {
    // A default-constructed index has no levels, so it accepts only lengths that complete no
    // block.
    if (levels.empty()) return n < block;
    for (std::size_t k = 0, entries = n / block; k < levels.size(); ++k, entries /= fanout)
        if (!levels[k].reserve(entries)) return false;
    return true;
}

void MinMaxIndex::work_out(const float* values, std::size_t from, std::size_t to, Ahead& out) {
    out.work_out(values, from, to, block, extremes_of);
}

bool MinMaxIndex::extend(const float* values, std::size_t n) {
    return extend(values, n, nullptr);
}

bool MinMaxIndex::extend(const float* values, std::size_t n, const Ahead* ahead) {
    // Room on every level first, so that a refusal leaves the index as it was.
    if (!reserve(n)) return false;
    if (levels.empty()) return true;
    ReservedArray<Range>& first = levels[0];
    for (std::size_t e = first.size(); e < n / block; ++e) {
        const Range* known = ahead ? ahead->find(e) : nullptr;
        first.data()[e] = known ? *known : extremes_of(values + e * block, block);
    }
    // Entries are counted only once written. The test keeps the unsigned difference from wrapping
    // when n is shorter than what is already covered.
    if (n / block > first.size()) first.grow_by(n / block - first.size());
    for (std::size_t k = 1; k < levels.size(); ++k) {
        ReservedArray<Range>& below = levels[k - 1];
        ReservedArray<Range>& level = levels[k];
        // Rounds down, so a partly filled group waits: 1100 samples give 17 entries on level 0 and
        // one on level 1.
        const std::size_t done = below.size() / fanout;
        for (std::size_t e = level.size(); e < done; ++e)
            level.data()[e] = fold_entries(Range::nothing(), below.data() + e * fanout, fanout);
        level.grow_by(done - level.size());
    }
    return true;
}

Range MinMaxIndex::range(const float* values, std::size_t i, std::size_t j) const {
    // A run longer than two blocks holds at least one whole block, so a < b below.
    if (j - i <= 2 * block || levels.empty())
        return fold_values(Range::nothing(), values + i, j - i);
    // Whole entries [a, b) of the level in hand; the samples outside them raw.
    std::size_t a = (i + block - 1) / block, b = j / block;
    Range r = fold_values(Range::nothing(), values + i, a * block - i);
    r = fold_values(r, values + b * block, j - b * block);
    for (std::size_t k = 0;; ++k) {
        const Range* level = levels[k].data();
        if (k + 1 == levels.size() || b - a <= 2 * fanout) return fold_entries(r, level + a, b - a);
        // Entries [5, 100) become [1, 6) one level up, with 5 to 15 and 96 to 99 folded here.
        const std::size_t up_a = (a + fanout - 1) / fanout, up_b = b / fanout;
        r = fold_entries(r, level + a, up_a * fanout - a);
        r = fold_entries(r, level + up_b * fanout, b - up_b * fanout);
        a = up_a;
        b = up_b;
    }
}
