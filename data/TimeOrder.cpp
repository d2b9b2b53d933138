/*
 * Sorts positions rather than times, so a lookup reads the times through the order and must be
 * given the same array the order was built from. Building counts samples per bucket, turns the
 * counts into start offsets, places the positions and then sorts inside each bucket. Lookups are
 * two binary searches over the result.
 */
#include "data/TimeOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

std::shared_ptr<const TimeOrder> TimeOrder::of(const Channel& c, const std::atomic<bool>* stop) {
    const std::size_t n = c.size;
    // Positions and the running totals in `starts`, which reach n, must fit 32 bits.
    if (n >= std::numeric_limits<std::uint32_t>::max()) return nullptr;
    auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    try {
        auto result = std::make_shared<TimeOrder>();
        result->gen = c.generation;
        std::vector<std::uint32_t>& order = result->order;
        order.resize(n);
        if (n == 0) return result;
        const double* t = c.times;
        double low = t[0], high = t[0];
        for (std::size_t i = 1; i < n; ++i) {
            low = std::min(low, t[i]);
            high = std::max(high, t[i]);
        }
        // Bucket b holds the times from low + b × width on; in file order.
        const std::size_t buckets = n;
        // When all times are equal, the factor 0 puts every sample in bucket 0 and avoids dividing
        // by zero.
        const double per = high > low ? static_cast<double>(buckets - 1) / (high - low) : 0.0;
        auto bucket = [&](double v) {
            const double b = (v - low) * per;
            // The clamp keeps the latest time in the last bucket even if rounding lifts the
            // product.
            return b >= static_cast<double>(buckets - 1) ? buckets - 1
                                                         : static_cast<std::size_t>(b);
        };
        std::vector<std::uint32_t> starts(buckets + 1, 0);
        // Counting one slot up makes the sums below each bucket's start: times 3, 1, 2, 1 give 0,
        // 2, 3, 3, 4, and the order 1, 3, 2, 0.
        for (std::size_t i = 0; i < n; ++i) ++starts[bucket(t[i]) + 1];
        for (std::size_t b = 0; b < buckets; ++b) starts[b + 1] += starts[b];
        if (stopped()) return nullptr;
        {
            // A copy advances during placement, because the sorting below still needs `starts`.
            std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
            for (std::size_t i = 0; i < n; ++i)
                order[next[bucket(t[i])]++] = static_cast<std::uint32_t>(i);
        }
        if (stopped()) return nullptr;
        // Within a bucket, by time; ties stay in file order.
        auto earlier = [t](std::uint32_t a, std::uint32_t b) { return t[a] < t[b]; };
        for (std::size_t b = 0; b < buckets; ++b) {
            auto* first = order.data() + starts[b];
            auto* last = order.data() + starts[b + 1];
            if (last - first > 1) std::stable_sort(first, last, earlier);
            if ((b & 0xFFFF) == 0 && stopped()) return nullptr;
        }
        return result;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::size_t TimeOrder::nearest(const double* t, double v) const {
    if (order.empty()) return 0;
    auto before = [t](std::uint32_t i, double value) { return t[i] < value; };
    // The first sample (by time, then file) at or after v, and the first of
    // the samples at the time just before it: the first in the file of each.
    const auto right = std::lower_bound(order.begin(), order.end(), v, before);
    if (right == order.begin()) return *right;
    const double left_time = t[*(right - 1)];
    // The sample just before `right` is the last of its ties, so search again for the first.
    const auto left = std::lower_bound(order.begin(), right, left_time, before);
    if (right == order.end()) return *left;
    const double to_left = std::fabs(v - left_time), to_right = std::fabs(t[*right] - v);
    if (to_left != to_right) return to_left < to_right ? *left : *right;
    // Equally near on both sides: the smaller position is earlier in the file.
    return std::min(*left, *right);
}
