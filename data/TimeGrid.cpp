#include "data/TimeGrid.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr double exact_below = 9007199254740992.0; // 2^53: doubles hold every whole number below

bool same_bits(double a, double b) {
    std::uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// The grid of whole numbers a0 at k and a0 + step at k + 1 over `divisor`,
// when it reaches back to time 0 within the exact numbers.
std::optional<TimeGrid> grid_of(std::size_t k, double a0, double step, double divisor) {
    const double back = static_cast<double>(k) * step;
    if (!(back < exact_below)) return std::nullopt;
    const double start = a0 - back; // exact: both whole and below 2^53 in magnitude
    if (!(std::fabs(start) < exact_below)) return std::nullopt;
    // Times k < end keep start + k × step below 2^53 in magnitude,
    // and k × step below 2^53, so that every way of summing them is exact.
    const double room = std::fmin(std::floor((exact_below - 1.0 - start) / step),
                                  std::floor((exact_below - 1.0) / step));
    const double most = static_cast<double>(SIZE_MAX / 2);
    const auto end = static_cast<std::size_t>(std::fmin(room, most)) + 1;
    return TimeGrid{start, step, divisor, end};
}

} // namespace

std::optional<TimeGrid> TimeGrid::through(std::size_t k, double t0, double t1) {
    if (!(std::isfinite(t0) && std::isfinite(t1) && t0 < t1)) return std::nullopt;
    double divisor = 1.0;
    for (int decimals = 0; decimals <= 9; ++decimals, divisor *= 10.0) {
        const double a0 = std::nearbyint(t0 * divisor), a1 = std::nearbyint(t1 * divisor);
        if (!(std::fabs(a0) < exact_below && std::fabs(a1) < exact_below)) break;
        if (!(a1 > a0) || !same_bits(a0 / divisor, t0) || !same_bits(a1 / divisor, t1)) continue;
        const std::optional<TimeGrid> g = grid_of(k, a0, a1 - a0, divisor);
        if (g && k < g->end && same_bits(g->at(k), t0) && same_bits(g->at(k + 1), t1)) return g;
    }
    // Frames at a whole rate: time k is k / rate.
    const double rate = std::nearbyint(1.0 / (t1 - t0));
    if (!(rate >= 1.0 && rate < exact_below)) return std::nullopt;
    const double a0 = std::nearbyint(t0 * rate);
    if (!(std::fabs(a0) < exact_below) || !same_bits(a0 / rate, t0) ||
        !same_bits((a0 + 1.0) / rate, t1))
        return std::nullopt;
    const std::optional<TimeGrid> g = grid_of(k, a0, 1.0, rate);
    if (g && k < g->end && same_bits(g->at(k), t0) && same_bits(g->at(k + 1), t1)) return g;
    return std::nullopt;
}

std::optional<TimeGrid> TimeGrid::one(double t) {
    const TimeGrid g{t, 0.0, 1.0, 1};
    if (!same_bits(g.at(0), t)) return std::nullopt;
    return g;
}

TimeGrid TimeGrid::of_rate(double rate) {
    return {0.0, 1.0, rate, static_cast<std::size_t>(exact_below - 1.0)};
}

std::size_t TimeGrid::matching(const double* times, std::size_t from, std::size_t n,
                               double shift) const {
    if (from >= end) return 0;
    if (n > end - from) n = end - from;
    // In pieces of whole numbers that convert exactly and quickly: the
    // numerator start + (from + i) × step is exact however it is summed.
    constexpr int piece = 256;
    std::size_t done = 0;
    while (done < n) {
        const int m = static_cast<int>(n - done < piece ? n - done : piece);
        const double base = start + static_cast<double>(from + done) * step;
        const double* t = times + done;
        std::uint64_t differ = 0;
        if (shift == 0.0) {
            for (int i = 0; i < m; ++i) {
                const double g = (base + static_cast<double>(i) * step) / divisor;
                std::uint64_t x, y;
                std::memcpy(&x, &g, sizeof x);
                std::memcpy(&y, t + i, sizeof y);
                differ |= x ^ y;
            }
        } else {
            for (int i = 0; i < m; ++i) {
                const double g = (base + static_cast<double>(i) * step) / divisor;
                const double v = t[i] + shift;
                std::uint64_t x, y;
                std::memcpy(&x, &g, sizeof x);
                std::memcpy(&y, &v, sizeof y);
                differ |= x ^ y;
            }
        }
        if (differ != 0) {
            // The first that differs.
            for (int i = 0; i < m; ++i) {
                const double v = shift == 0.0 ? t[i] : t[i] + shift;
                if (!same_bits((base + static_cast<double>(i) * step) / divisor, v))
                    return done + static_cast<std::size_t>(i);
            }
        }
        done += static_cast<std::size_t>(m);
    }
    return n;
}
