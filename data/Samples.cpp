#include "data/Samples.h"

#include <algorithm>
#include <cstring>

namespace {
// Counted up before use, so the first store gets 1 and 0 is left to a snapshot without a store.
std::atomic<std::uint64_t> stores_made{0};

// Notes where values[from, to) are missing (NaN) after the positions noted
// before, in room for up to `most` of them made on the first; false when
// memory for them runs out.
bool note_missing(const float* values, std::size_t from, std::size_t to,
                  ReservedArray<std::size_t>& where, std::size_t most) {
    bool any = false;
    // NaN is the one float unequal to itself; a run without any reserves no room.
    for (std::size_t i = from; i < to; ++i) any |= values[i] != values[i];
    if (!any) return true;
    // Only files with missing values pay for the room, in address space.
    if (where.max_size() == 0) where = ReservedArray<std::size_t>(most);
    for (std::size_t i = from; i < to; ++i) {
        if (values[i] == values[i]) continue;
        // Positions noted before a refusal stay in the array until add() takes them back.
        if (!where.reserve(where.size() + 1)) return false;
        where.data()[where.size()] = i;
        where.grow_by(1);
    }
    return true;
}

bool same_bits(double a, double b) {
    std::uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

} // namespace

Samples::Samples(std::size_t max_samples, std::size_t max_written)
    : first_array(max_samples), second_array(max_samples), first_extremes(max_samples),
      second_extremes(max_samples), first_moments(max_samples), second_moments(max_samples),
      most(max_samples), most_written(std::min(max_samples, max_written)), id(++stores_made) {}

void Samples::make_time_array() {
    // Reserved only when needed: address space is counted under ulimit -v.
    std::call_once(time_array_made, [this] { time_array = ReservedArray<double>(most_written); });
}

Samples::Room Samples::room(std::size_t n) {
    const std::size_t from = sums.size;
    if (written) return room_at(from, n);
    // The times go into the scratch buffer, where add() finds them.
    Room r = room_at(from, n);
    if (scratch_size < r.size) {
        scratch.reset();
        scratch.reset(new double[r.size]);
        scratch_size = r.size;
    }
    r.times = scratch.get();
    if (r.size > 0) scratch_at = from;
    return r;
}

Samples::Room Samples::room_at(std::size_t from, std::size_t n) {
    // Times that lie on a grid take no memory.
    const bool times = written_shared.load(std::memory_order_acquire);
    const std::size_t most = std::min({times ? time_array.max_size() : SIZE_MAX,
                                       first_array.max_size(), second_array.max_size()});
    n = from < most ? std::min(n, most - from) : 0;
    // Ask for less when the system refuses the whole.
    while (n > 0 && !((!times || time_array.reserve(from + n)) && first_array.reserve(from + n) &&
                      second_array.reserve(from + n) && first_extremes.reserve(from + n) &&
                      second_extremes.reserve(from + n) && first_moments.reserve(from + n) &&
                      second_moments.reserve(from + n)))
        n /= 2;
    return {times ? time_array.data() + from : nullptr, first_array.data() + from,
            second_array.data() + from, n};
}

double* Samples::times_room(std::size_t from, std::size_t n) {
    make_time_array();
    if (from > time_array.max_size() || n > time_array.max_size() - from ||
        !time_array.reserve(from + n))
        return nullptr;
    return time_array.data() + from;
}

std::optional<TimeGrid> Samples::grid_in_use() const {
    if (written_shared.load(std::memory_order_acquire) ||
        !grid_fixed.load(std::memory_order_acquire))
        return std::nullopt;
    return grid;
}

bool Samples::write_out(std::size_t from, std::size_t n, const double* given, const TimeGrid* on) {
    const std::size_t to = from + n;
    make_time_array();
    if (to > time_array.max_size() || !time_array.reserve(to)) return false;
    double* t = time_array.data();
    for (std::size_t i = 0; i < from; ++i) t[i] = grid.at(i);
    if (given && given != t + from)
        std::memcpy(t + from, given, n * sizeof(double));
    else if (!given)
        for (std::size_t i = 0; i < n; ++i) t[from + i] = on->at(from + i);
    written = true;
    written_shared.store(true, std::memory_order_release);
    scratch.reset(); // room() gives the time array from now on
    scratch_size = 0;
    return true;
}

bool Samples::take_times(std::size_t from, std::size_t n, const double* given, const TimeGrid* on) {
    if (written) {
        // Times on a grid that the writer did not write: written now.
        if (given) return true; // where room_at() or times_room() said
        if (!time_array.reserve(from + n)) return false;
        for (std::size_t i = 0; i < n; ++i) time_array.data()[from + i] = on->at(from + i);
        return true;
    }
    const bool fixed = grid_fixed.load(std::memory_order_relaxed);
    if (on) {
        // The writer's grid goes on from this one's times, or is this one.
        if (from == 0 || (fixed && *on == grid) ||
            (!fixed && from == 1 && on->end > 1 && same_bits(on->at(0), grid.at(0)))) {
            if (from + n >= 2 && !fixed) {
                grid = *on;
                grid_fixed.store(true, std::memory_order_release);
            } else if (from == 0) {
                grid = *on;
            }
            return true;
        }
        return write_out(from, n, nullptr, on);
    }
    // Times written by the writer: on the grid, which the first two fix?
    std::size_t checked = 0;
    if (!fixed && from == 0) {
        const std::optional<TimeGrid> g =
            n >= 2 ? TimeGrid::through(0, given[0], given[1]) : TimeGrid::one(given[0]);
        if (!g) return write_out(from, n, given, nullptr);
        grid = *g;
        checked = n >= 2 ? 2 : 1;
    } else if (!fixed && from == 1) {
        const std::optional<TimeGrid> g = TimeGrid::through(0, grid.at(0), given[0]);
        if (!g) return write_out(from, n, given, nullptr);
        grid = *g;
        checked = 1;
    }
    if (checked < n && grid.matching(given + checked, from + checked, n - checked) != n - checked)
        return write_out(from, n, given, nullptr);
    if (from + n >= 2 && !fixed) grid_fixed.store(true, std::memory_order_release);
    return true;
}

PieceSummary summary_of(const double* t, const float* a, const float* b, std::size_t n) {
    PieceSummary p;
    p.first_time = t[0];
    bool sorted = true;
    for (std::size_t i = 1; i < n; ++i) sorted &= t[i - 1] <= t[i];
    p.times_sorted = sorted;
    if (sorted) {
        p.times = {t[0], t[n - 1]};
    } else {
        p.times = {t[0], t[0]};
        for (std::size_t i = 1; i < n; ++i) {
            p.times.low = t[i] < p.times.low ? t[i] : p.times.low;
            p.times.high = t[i] > p.times.high ? t[i] : p.times.high;
        }
    }
    p.first = extremes_of(a, n);
    p.second = extremes_of(b, n);
    return p;
}

PieceSummary summary_on(const TimeGrid& on, std::size_t from, const float* a, const float* b,
                        std::size_t n) {
    PieceSummary p;
    p.first_time = on.at(from);
    p.times = {p.first_time, on.at(from + n - 1)};
    p.first = extremes_of(a, n);
    p.second = extremes_of(b, n);
    return p;
}

void IndexAhead::work_out(const float* first, const float* second, std::size_t from,
                          std::size_t to) {
    MinMaxIndex::work_out(first, from, to, first_extremes);
    MinMaxIndex::work_out(second, from, to, second_extremes);
    StatisticsIndex::work_out(first, from, to, first_moments);
    StatisticsIndex::work_out(second, from, to, second_moments);
}

bool Samples::add(std::size_t n, const PieceSummary* known, const TimeGrid* on,
                  const IndexAhead* ahead) {
    // Where the writer put the times: in the scratch buffer, if room() gave
    // it, else in the time array (written out, or by times_room()).
    const std::size_t from = sums.size;
    const double* given = nullptr;
    if (!on && !written && scratch_at == from) {
        given = scratch.get();
    } else if (!on) {
        make_time_array();
        given = time_array.data() + from;
    }
    scratch_at = SIZE_MAX;
    return take_in(n, known, given, on, ahead);
}

bool Samples::take_in(std::size_t n, const PieceSummary* known, const double* given,
                      const TimeGrid* on, const IndexAhead* ahead) {
    if (n == 0) return true;
    const std::size_t from = sums.size, to = from + n;
    // The summary while the times are where the writer put them.
    const PieceSummary p =
        known   ? *known
        : given ? summary_of(given, first_array.data() + from, second_array.data() + from, n)
                : summary_on(*on, from, first_array.data() + from, second_array.data() + from, n);
    const double last_time = from > 0 ? times()[from - 1] : 0.0;
    const std::size_t missing_before[] = {first_missing.size(), second_missing.size()};
    if (!first_extremes.extend(first_array.data(), to, ahead ? &ahead->first_extremes : nullptr) ||
        !second_extremes.extend(second_array.data(), to,
                                ahead ? &ahead->second_extremes : nullptr) ||
        !first_moments.extend(first_array.data(), to, ahead ? &ahead->first_moments : nullptr) ||
        !second_moments.extend(second_array.data(), to, ahead ? &ahead->second_moments : nullptr) ||
        !note_missing(first_array.data(), from, to, first_missing, most) ||
        !note_missing(second_array.data(), from, to, second_missing, most) ||
        !take_times(from, n, given, on)) {
        // None of them taken: the positions noted go again.
        first_missing.shrink_to(missing_before[0]);
        second_missing.shrink_to(missing_before[1]);
        return false;
    }
    SampleSummary next;
    next.size = to;
    next.missing_first = first_missing.size();
    next.missing_second = second_missing.size();
    // Present values only: a channel without any has Range::nothing(), which
    // joins the other's extremes into those.
    const Range values = p.first.joined(p.second);
    if (from == 0) {
        next.times_sorted = p.times_sorted;
        next.times = p.times;
        next.values = values;
    } else {
        next.times_sorted = sums.times_sorted && p.times_sorted && last_time <= p.first_time;
        next.times = sums.times.joined(p.times);
        next.values = sums.values.joined(values);
    }
    first_array.grow_by(n);
    second_array.grow_by(n);
    sums = next;
    taken.store(to, std::memory_order_release);
    return true;
}

void Samples::prepare_ahead(std::size_t ahead) {
    constexpr std::size_t step = std::size_t{1} << 18; // samples a thread takes on at once
    const std::size_t want = taken.load(std::memory_order_acquire) + ahead;
    std::size_t from = prepared.load();
    while (from < want) {
        const std::size_t to = std::min(want, from + step);
        if (!prepared.compare_exchange_weak(from, to)) continue;
        if (written_shared.load(std::memory_order_acquire)) time_array.populate(from, to);
        first_array.populate(from, to);
        second_array.populate(from, to);
        from = to;
    }
}

bool Samples::append(const double* times, const float* first, const float* second, std::size_t n,
                     const PieceSummary* piece) {
    const Room r = room_at(sums.size, n);
    if (r.size < n) return false;
    if (n == 0) return true;
    // Times on the grid are only compared; others are written out.
    if (r.times) std::memcpy(r.times, times, n * sizeof(double));
    std::memcpy(r.first, first, n * sizeof(float));
    std::memcpy(r.second, second, n * sizeof(float));
    return take_in(n, piece, r.times ? r.times : times, nullptr);
}
