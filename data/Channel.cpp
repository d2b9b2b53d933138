/*
 * Answers questions about a channel's samples in one of two ways. Where times are sorted, binary
 * search turns a time span into a half-open run of positions, which goes on to range() or
 * statistics(), and these use an index when there is one. Where they are not, the samples of a
 * span may lie anywhere, so a pass over the whole channel tests each time.
 */
#include "data/Channel.h"

#include <algorithm>
#include <cmath>

bool Channel::missing_within(std::size_t i, std::size_t j) const {
    if (missing_count == 0) return false;
    // The first missing position from i on decides: with 3 and 9 missing, [4, 9) finds 9, which is
    // not below j.
    const std::size_t* at = std::lower_bound(missing, missing + missing_count, i);
    return at != missing + missing_count && *at < j;
}

std::size_t Channel::nearest(double t) const {
    if (size == 0) return 0;
    if (times_sorted) {
        std::size_t j = times.lower_bound(0, size, t);
        if (j == size) return size - 1;
        // Midway goes to the earlier sample: times 1 and 2 with t = 1.5 compare 0.5 <= 0.5, and j
        // steps back.
        if (j > 0 && t - times[j - 1] <= times[j] - t) --j;
        return j;
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < size; ++i)
        if (std::fabs(times[i] - t) < std::fabs(times[best] - t)) best = i;
    return best;
}

Range Channel::extremes_within(Span time) const {
    if (times_sorted) {
        const std::size_t first = times.lower_bound(0, size, time.low);
        const std::size_t end = times.upper_bound(0, size, time.high);
        return first < end ? range(first, end) : Range::nothing();
    }
    // A missing value never replaces an extreme (NaN compares false).
    Range e = Range::nothing();
    for (std::size_t i = 0; i < size; ++i)
        if (times[i] >= time.low && times[i] <= time.high) e = e.joined({values[i], values[i]});
    return e;
}

Statistics Channel::statistics(std::size_t i, std::size_t j) const {
    if (i >= j) return {};
    if (!statistics_index) return statistics_of(values + i, j - i);
    const Moments m = statistics_index->moments(values, i, j);
    return {m, (j - i) - m.count, range(i, j)};
}

Statistics Channel::statistics_within(Span time) const {
    if (times_sorted) {
        const std::size_t first = times.lower_bound(0, size, time.low);
        const std::size_t end = times.upper_bound(0, size, time.high);
        return statistics(first, end);
    }
    // Two passes, as moments_of makes: the sum, then the squared deviations
    // from its mean. A missing value (NaN) counts as missing and adds nothing.
    Statistics s;
    for (std::size_t i = 0; i < size; ++i) {
        // Negated as a whole, so that a NaN time is left out too.
        if (!(times[i] >= time.low && times[i] <= time.high)) continue;
        const float v = values[i];
        if (v != v) {
            ++s.missing;
            continue;
        }
        ++s.moments.count;
        s.moments.sum += static_cast<double>(v);
        s.moments.not_positive += v <= 0.0f;
        if (v > 0.0f) s.moments.least_positive = std::min(s.moments.least_positive, v);
        s.extremes = s.extremes.joined({v, v});
    }
    if (s.count() == 0) return s;
    const double mean = s.mean();
    for (std::size_t i = 0; i < size; ++i) {
        // Must pick the same samples as the first pass, or the deviations would not belong to the
        // mean and count.
        if (!(times[i] >= time.low && times[i] <= time.high) || values[i] != values[i]) continue;
        const double d = static_cast<double>(values[i]) - mean;
        s.moments.squared_deviations += d * d;
    }
    return s;
}
