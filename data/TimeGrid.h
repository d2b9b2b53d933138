#pragma once

#include <cstddef>
#include <optional>

// Times on a regular grid: time k is (start + k × step) / divisor in double.
// start + k × step is a whole number of magnitude below 2^53 for k < end, so
// that it and the divisor are exact doubles and the one division rounds
// correctly: a text "k × step with n decimals" read correctly rounded is the
// grid with divisor 10^n, and a recording's frame k at `rate` frames a second
// is k / rate. Whatever a grid was made from, a time is taken as on it only
// where it equals the grid's bit for bit.
struct TimeGrid {
    double start = 0.0;
    double step = 0.0;    // > 0; 0 for the grid of one time
    double divisor = 1.0; // > 0
    std::size_t end = 0;  // times k < end lie on it

    // Time k, k < end.
    [[nodiscard]] double at(std::size_t k) const {
        return (start + static_cast<double>(k) * step) / divisor;
    }
    // The same grid from time k on: its time i is this one's k + i, k <= end.
    [[nodiscard]] TimeGrid from(std::size_t k) const {
        return {start + static_cast<double>(k) * step, step, divisor, end > k ? end - k : 0};
    }

    // The grid whose times k and k + 1 are t0 and t1: with the fewest
    // decimals (0 to 9) that give both, else the one of a whole rate;
    // nothing when neither does.
    [[nodiscard]] static std::optional<TimeGrid> through(std::size_t k, double t0, double t1);
    // The one time t as time 0 of a grid, when it is (not for -0).
    [[nodiscard]] static std::optional<TimeGrid> one(double t);
    // Frame k at `rate` frames a second (finite, > 0) is at k / rate.
    [[nodiscard]] static TimeGrid of_rate(double rate);

    // How many of times[0, n), from the first, equal times from, from + 1,
    // ... of the grid bit for bit, once `shift` is added to each (none
    // added when it is 0, so that -0 stays -0).
    [[nodiscard]] std::size_t matching(const double* times, std::size_t from, std::size_t n,
                                       double shift = 0.0) const;

    bool operator==(const TimeGrid& o) const {
        return start == o.start && step == o.step && divisor == o.divisor && end == o.end;
    }
    bool operator!=(const TimeGrid& o) const { return !(*this == o); }
};
