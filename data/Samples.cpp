#include "data/Samples.h"

#include <algorithm>
#include <cstring>

namespace {
std::atomic<std::uint64_t> stores_made{0};

// Notes where values[from, to) are missing (NaN) after the positions noted
// before, in room for up to `most` of them made on the first; false when
// memory for them runs out.
bool note_missing(const float* values, std::size_t from, std::size_t to,
                  ReservedArray<std::size_t>& where, std::size_t most) {
    bool any = false;
    for (std::size_t i = from; i < to; ++i) any |= values[i] != values[i];
    if (!any) return true;
    // Only files with missing values pay for the room, in address space.
    if (where.max_size() == 0) where = ReservedArray<std::size_t>(most);
    for (std::size_t i = from; i < to; ++i) {
        if (values[i] == values[i]) continue;
        if (!where.reserve(where.size() + 1)) return false;
        where.data()[where.size()] = i;
        where.grow_by(1);
    }
    return true;
}

} // namespace

Samples::Samples(std::size_t max_samples)
    : time_array(max_samples), first_array(max_samples), second_array(max_samples),
      first_extremes(max_samples), second_extremes(max_samples), first_moments(max_samples),
      second_moments(max_samples), most(max_samples), id(++stores_made) {}

Samples::Room Samples::room(std::size_t n) {
    return room_at(sums.size, n);
}

Samples::Room Samples::room_at(std::size_t from, std::size_t n) {
    const std::size_t most =
        std::min({time_array.max_size(), first_array.max_size(), second_array.max_size()});
    n = from < most ? std::min(n, most - from) : 0;
    // Ask for less when the system refuses the whole.
    while (n > 0 && !(time_array.reserve(from + n) && first_array.reserve(from + n) &&
                      second_array.reserve(from + n) && first_extremes.reserve(from + n) &&
                      second_extremes.reserve(from + n) && first_moments.reserve(from + n) &&
                      second_moments.reserve(from + n)))
        n /= 2;
    return {time_array.data() + from, first_array.data() + from, second_array.data() + from, n};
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

bool Samples::add(std::size_t n, const PieceSummary* known) {
    if (n == 0) return true;
    const std::size_t from = sums.size, to = from + n;
    const std::size_t missing_before[] = {first_missing.size(), second_missing.size()};
    if (!first_extremes.extend(first_array.data(), to) ||
        !second_extremes.extend(second_array.data(), to) ||
        !first_moments.extend(first_array.data(), to) ||
        !second_moments.extend(second_array.data(), to) ||
        !note_missing(first_array.data(), from, to, first_missing, most) ||
        !note_missing(second_array.data(), from, to, second_missing, most)) {
        // None of them taken: the positions noted go again.
        first_missing.shrink_to(missing_before[0]);
        second_missing.shrink_to(missing_before[1]);
        return false;
    }
    const PieceSummary p = known ? *known
                                 : summary_of(time_array.data() + from, first_array.data() + from,
                                              second_array.data() + from, n);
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
        next.times_sorted =
            sums.times_sorted && p.times_sorted && time_array.data()[from - 1] <= p.first_time;
        next.times = sums.times.joined(p.times);
        next.values = sums.values.joined(values);
    }
    time_array.grow_by(n);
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
        time_array.populate(from, to);
        first_array.populate(from, to);
        second_array.populate(from, to);
        from = to;
    }
}

bool Samples::append(const double* times, const float* first, const float* second, std::size_t n,
                     const PieceSummary* piece) {
    const Room r = room(n);
    if (r.size < n) return false;
    if (n == 0) return true;
    std::memcpy(r.times, times, n * sizeof(double));
    std::memcpy(r.first, first, n * sizeof(float));
    std::memcpy(r.second, second, n * sizeof(float));
    return add(n, piece);
}
