#pragma once

#include "data/TimeGrid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// The times of samples, in seconds, in file order: written out one by one,
// or computed from the grid they lie on (data/TimeGrid.h), which costs no
// memory. times[i] is sample i's time; times + k are the times from sample
// k on, as for a pointer. A copy stays valid as long as the store it was
// taken from.
class SampleTimes {
public:
    SampleTimes() = default;
    // Times written out; not explicit, as any array of times is the times of
    // its samples.
    SampleTimes(const double* written) : stored(written) {}
    explicit SampleTimes(const TimeGrid& on) : grid(on) {}

    [[nodiscard]] double operator[](std::size_t i) const { return stored ? stored[i] : grid.at(i); }
    [[nodiscard]] SampleTimes operator+(std::size_t k) const {
        return stored ? SampleTimes(stored + k) : SampleTimes(grid.from(k));
    }
    // The times written out; nullptr for those of a grid.
    [[nodiscard]] const double* written() const { return stored; }
    bool operator==(const SampleTimes& o) const {
        return stored == o.stored && (stored || grid == o.grid);
    }
    bool operator!=(const SampleTimes& o) const { return !(*this == o); }

    // For times [from, to) that never decrease: the first of them that is
    // not before t, and the first that is after t (to when there is none),
    // as std::lower_bound and std::upper_bound find them. A grid's is found
    // at once.
    [[nodiscard]] std::size_t lower_bound(std::size_t from, std::size_t to, double t) const {
        if (stored)
            return static_cast<std::size_t>(std::lower_bound(stored + from, stored + to, t) -
                                            stored);
        return first_not(from, to, t, [&](std::size_t k) { return grid.at(k) < t; });
    }
    [[nodiscard]] std::size_t upper_bound(std::size_t from, std::size_t to, double t) const {
        if (stored)
            return static_cast<std::size_t>(std::upper_bound(stored + from, stored + to, t) -
                                            stored);
        return first_not(from, to, t, [&](std::size_t k) { return !(t < grid.at(k)); });
    }
    // The first sample of [from, to) whose time is not `before` (a test true
    // for the times before some time and false after), by binary search.
    template <class Before>
    [[nodiscard]] std::size_t partition_point(std::size_t from, std::size_t to,
                                              Before before) const {
        while (from < to) {
            const std::size_t mid = from + (to - from) / 2;
            if (before((*this)[mid]))
                from = mid + 1;
            else
                to = mid;
        }
        return from;
    }

private:
    // The first k of [from, to) for which before(k) fails, before(k) true
    // for the samples before the time t and false after: first where the
    // grid puts t, then by binary search.
    template <class Before>
    std::size_t first_not(std::size_t from, std::size_t to, double t, Before before) const {
        if (from >= to || !before(from)) return from;
        if (before(to - 1)) return to;
        // before(from) and not before(to - 1): the point lies in (from, to).
        if (grid.step > 0.0) {
            const double guess = std::ceil((t * grid.divisor - grid.start) / grid.step);
            if (guess > static_cast<double>(from) && guess < static_cast<double>(to)) {
                const auto k = static_cast<std::size_t>(guess);
                for (std::size_t c : {k, k - 1, k + 1})
                    if (c > from && c < to && before(c - 1) && !before(c)) return c;
            }
        }
        std::size_t low = from + 1, high = to - 1; // before(low - 1), not before(high)
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            if (before(mid))
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }

    const double* stored = nullptr;
    TimeGrid grid;
};
