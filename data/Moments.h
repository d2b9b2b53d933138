#pragma once

#include <cstddef>
#include <limits>

// The count, sum and spread of the present values of a run of samples (and
// what of them lies above 0), in a
// form that two neighbouring runs combine into theirs without losing digits.
//
// Why a sum and not a running mean: the values are floats, and a run's sum
// in double is exact for the data that make spreads hard to know, values
// bunched near a large offset (1e6 + 0.0625 k): they share one float step,
// so every partial sum is a whole number of steps, well below 2^53 of them.
// Two runs then combine by Chan, Golub and LeVeque's pairwise formula in its
// sum form, whose one cancelling difference (n T1 - m T2) is worked out
// exactly with fused multiply-adds. Plain sums of squares would cancel away
// every digit of a small ripple on a large offset; a mean kept per run would
// round to the offset's step and take a part in a million from the spread.
struct Moments {
    std::size_t count = 0;           // present values
    double sum = 0.0;                // of the present values
    double squared_deviations = 0.0; // sum of (value - mean)^2, "M2"
    // What a logarithmic scale, which shows values above 0 alone, needs to
    // know: how many it leaves out, and the least it shows.
    std::size_t not_positive = 0;                                  // present values <= 0
    float least_positive = std::numeric_limits<float>::infinity(); // infinity where none

    // The moments of this run followed by `o` (either may be empty).
    [[nodiscard]] Moments joined(const Moments& o) const;
};

// The moments of the present values of values[0, n) (NaN is missing), in
// two passes: the sum, then the squared deviations from its mean.
[[nodiscard]] Moments moments_of(const float* values, std::size_t n);
