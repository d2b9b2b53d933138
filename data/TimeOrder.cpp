#include "data/TimeOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {
// Samples (or buckets) between two looks at the stop flag: a millisecond or
// less, even where each one misses the cache.
constexpr std::size_t block = std::size_t{1} << 16;
} // namespace

std::shared_ptr<const TimeOrder> TimeOrder::of(const Channel& c, const std::atomic<bool>* stop) {
    const std::size_t n = c.size;
    if (n >= std::numeric_limits<std::uint32_t>::max()) return nullptr;
    // Runs `step(from, to)` over [0, count) a block at a time, looking at
    // the stop flag before each: false once it is true.
    auto in_blocks = [stop](std::size_t count, auto&& step) {
        for (std::size_t from = 0; from < count; from += block) {
            if (stop && stop->load(std::memory_order_relaxed)) return false;
            step(from, std::min(count, from + block));
        }
        return true;
    };
    // `v` resized to `count` zeros, a block at a time: the pages of a few
    // hundred megabytes take a while to come.
    auto zeros = [&](std::vector<std::uint32_t>& v, std::size_t count) {
        v.reserve(count);
        return in_blocks(count, [&](std::size_t, std::size_t to) { v.resize(to); });
    };
    try {
        auto result = std::make_shared<TimeOrder>();
        result->gen = c.generation;
        std::vector<std::uint32_t>& order = result->order;
        if (!zeros(order, n)) return nullptr;
        if (n == 0) return result;
        const SampleTimes& t = c.times;
        double low = t[0], high = t[0];
        if (!in_blocks(n, [&](std::size_t from, std::size_t to) {
                for (std::size_t i = from; i < to; ++i) {
                    low = std::min(low, t[i]);
                    high = std::max(high, t[i]);
                }
            }))
            return nullptr;
        // Bucket b holds the times from low + b × width on; in file order.
        const std::size_t buckets = n;
        const double per = high > low ? static_cast<double>(buckets - 1) / (high - low) : 0.0;
        auto bucket = [&](double v) {
            const double b = (v - low) * per;
            return b >= static_cast<double>(buckets - 1) ? buckets - 1
                                                         : static_cast<std::size_t>(b);
        };
        std::vector<std::uint32_t> starts;
        if (!zeros(starts, buckets + 1)) return nullptr;
        if (!in_blocks(n, [&](std::size_t from, std::size_t to) {
                for (std::size_t i = from; i < to; ++i) ++starts[bucket(t[i]) + 1];
            }))
            return nullptr;
        {
            std::vector<std::uint32_t> next; // where each bucket's next sample goes
            next.reserve(buckets);
            if (!in_blocks(buckets, [&](std::size_t from, std::size_t to) {
                    for (std::size_t b = from; b < to; ++b) starts[b + 1] += starts[b];
                    next.insert(next.end(), starts.begin() + from, starts.begin() + to);
                }))
                return nullptr;
            if (!in_blocks(n, [&](std::size_t from, std::size_t to) {
                    for (std::size_t i = from; i < to; ++i)
                        order[next[bucket(t[i])]++] = static_cast<std::uint32_t>(i);
                }))
                return nullptr;
        }
        // Within a bucket, by time; ties stay in file order.
        auto earlier = [t](std::uint32_t a, std::uint32_t b) { return t[a] < t[b]; };
        if (!in_blocks(buckets, [&](std::size_t from, std::size_t to) {
                for (std::size_t b = from; b < to; ++b) {
                    auto* first = order.data() + starts[b];
                    auto* last = order.data() + starts[b + 1];
                    if (last - first > 1) std::stable_sort(first, last, earlier);
                }
            }))
            return nullptr;
        return result;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::size_t TimeOrder::nearest(const SampleTimes& t, double v) const {
    if (order.empty()) return 0;
    auto before = [&t](std::uint32_t i, double value) { return t[i] < value; };
    // The first sample (by time, then file) at or after v, and the first of
    // the samples at the time just before it: the first in the file of each.
    const auto right = std::lower_bound(order.begin(), order.end(), v, before);
    if (right == order.begin()) return *right;
    const double left_time = t[*(right - 1)];
    const auto left = std::lower_bound(order.begin(), right, left_time, before);
    if (right == order.end()) return *left;
    const double to_left = std::fabs(v - left_time), to_right = std::fabs(t[*right] - v);
    if (to_left != to_right) return to_left < to_right ? *left : *right;
    return std::min(*left, *right);
}
