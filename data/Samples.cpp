#include "data/Samples.h"

#include <algorithm>
#include <cstring>

Samples::Samples(std::size_t max_samples)
    : time_array(max_samples), first_array(max_samples), second_array(max_samples),
      first_extremes(max_samples), second_extremes(max_samples) {}

Samples::Room Samples::room(std::size_t n) {
    const std::size_t most =
        std::min({time_array.max_size(), first_array.max_size(), second_array.max_size()}) -
        sums.size;
    n = std::min(n, most);
    // Ask for less when the system refuses the whole.
    while (n > 0 &&
           !(time_array.reserve(sums.size + n) && first_array.reserve(sums.size + n) &&
             second_array.reserve(sums.size + n) && first_extremes.reserve(sums.size + n) &&
             second_extremes.reserve(sums.size + n)))
        n /= 2;
    return {time_array.data() + sums.size, first_array.data() + sums.size,
            second_array.data() + sums.size, n};
}

bool Samples::add(std::size_t n) {
    if (n == 0) return true;
    const std::size_t from = sums.size, to = from + n;
    if (!first_extremes.extend(first_array.data(), to) ||
        !second_extremes.extend(second_array.data(), to))
        return false;

    const double* t = time_array.data();
    bool sorted = sums.times_sorted && (from == 0 || t[from - 1] <= t[from]);
    double low = from == 0 ? t[0] : sums.time_low, high = from == 0 ? t[0] : sums.time_high;
    if (sorted) {
        for (std::size_t i = from + 1; i < to; ++i) sorted &= t[i - 1] <= t[i];
    }
    if (sorted) {
        low = std::min(low, t[from]);
        high = std::max(high, t[to - 1]);
    } else {
        for (std::size_t i = from; i < to; ++i) {
            low = t[i] < low ? t[i] : low;
            high = t[i] > high ? t[i] : high;
        }
    }
    const Extremes a = extremes_of(first_array.data() + from, n);
    const Extremes b = extremes_of(second_array.data() + from, n);
    float v_low = std::min(a.low, b.low), v_high = std::max(a.high, b.high);
    if (from > 0) {
        v_low = std::min(v_low, sums.value_low);
        v_high = std::max(v_high, sums.value_high);
    }

    time_array.grow_by(n);
    first_array.grow_by(n);
    second_array.grow_by(n);
    sums = {to, sorted, low, high, v_low, v_high};
    return true;
}

bool Samples::append(const double* times, const float* first, const float* second, std::size_t n) {
    const Room r = room(n);
    if (r.size < n) return false;
    if (n == 0) return true;
    std::memcpy(r.times, times, n * sizeof(double));
    std::memcpy(r.first, first, n * sizeof(float));
    std::memcpy(r.second, second, n * sizeof(float));
    return add(n);
}
