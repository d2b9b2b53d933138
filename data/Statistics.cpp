/*
 * Derives the mean, RMS, deviation and range of a run from its moments and extremes, so joined
 * runs need no second look at their samples.
 */
#include "data/Statistics.h"

#include "data/MinMaxIndex.h"

#include <cmath>
#include <limits>

namespace {
constexpr double none = std::numeric_limits<double>::quiet_NaN();
}

double Statistics::mean() const {
    return count() ? moments.sum / static_cast<double>(count()) : none;
}

double Statistics::rms() const {
    if (count() == 0) return none;
    const double m = mean();
    // For values 1 and 3 the mean is 2 and the squared deviations sum to 2, giving sqrt(4 + 1),
    // the same as the root of (1 + 9) / 2.
    return std::sqrt(m * m + moments.squared_deviations / static_cast<double>(count()));
}

double Statistics::standard_deviation() const {
    if (count() == 0) return none;
    // The pairwise sums add only terms of one sign: M2 is never below 0.
    return std::sqrt(moments.squared_deviations / static_cast<double>(count()));
}

double Statistics::peak_to_peak() const {
    if (count() == 0) return none;
    return static_cast<double>(extremes.high) - static_cast<double>(extremes.low);
}

Statistics Statistics::joined(const Statistics& o) const {
    return {moments.joined(o.moments), missing + o.missing, extremes.joined(o.extremes)};
}

Statistics statistics_of(const float* values, std::size_t n) {
    if (n == 0) return {};
    const Moments m = moments_of(values, n);
    // The moments count present values alone, so the rest of n is missing.
    return {m, n - m.count, extremes_of(values, n)};
}
