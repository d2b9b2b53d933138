/*
 * Checks Channel's two searches, the sample nearest to a time and the range of values within a
 * time span, on sorted and unsorted times. channel_of() wraps a test's vectors and sets
 * times_sorted from the data, so the flag is true to the times.
 */
#include "data/Channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// The channel points into both vectors, which must outlive it and be of equal length.
Channel channel_of(const std::vector<double>& t, const std::vector<float>& v) {
    Channel c;
    c.times = t.data();
    c.values = v.data();
    c.size = t.size();
    c.times_sorted = std::is_sorted(t.begin(), t.end());
    return c;
}

TEST(Channel, NearestSample) {
    const std::vector<double> sorted{0, 1, 1, 3}, unsorted{3, 0, 1, 1};
    const std::vector<float> v{0, 0, 0, 0};
    const struct {
        double t;
        std::size_t in_sorted, in_unsorted;
    } cases[] = {
        {-5, 0, 1},  {0.4, 0, 1}, {0.5, 0, 1}, // the earlier of two as near
        {0.6, 1, 2}, {1, 1, 2},   {2, 2, 0},   // 1 and 3 as near: the earlier, the first found
        {2.1, 3, 0}, {99, 3, 0},
    };
    // Equal times show the tie rules: for 1 the sorted channel gives index 1, the first of the
    // equal times, but for 2 it gives index 2, the one next to 3.
    for (const auto& c : cases) {
        EXPECT_EQ(channel_of(sorted, v).nearest(c.t), c.in_sorted) << c.t;
        EXPECT_EQ(channel_of(unsorted, v).nearest(c.t), c.in_unsorted) << c.t;
    }
    // On an empty channel the 0 is no valid index, so callers must check the size.
    EXPECT_EQ(Channel{}.nearest(1.0), 0u);
}

// Both ways agree with a plain look at every sample, missing values (now
// and then all of them) left out.
TEST(Channel, ExtremesWithinATimeSpanAgreeWithAPlainScan) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> time(0, 100);
    std::normal_distribution<float> value(0, 10);
    for (int round = 0; round < 200; ++round) {
        std::vector<double> t(1 + rng() % 2000);
        std::vector<float> v(t.size());
        // Whole numbers make many times equal.
        for (auto& x : t) x = std::floor(time(rng));
        // Round 15 has all values missing, as the test for 5 comes first.
        const unsigned missing = round % 5 == 0 ? 100 : round % 3 == 0 ? 30 : 0; // in 100
        for (auto& x : v) x = rng() % 100 < missing ? std::nanf("") : value(rng);
        // Sorting the times alone is harmless, as no value belongs to a time yet.
        if (round % 2) std::sort(t.begin(), t.end());
        const double low = time(rng), high = low + time(rng) / 4;
        std::optional<Range> want;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t[i] >= low && t[i] <= high && v[i] == v[i])
                want = want ? Range{std::min(want->low, v[i]), std::max(want->high, v[i])}
                            : Range{v[i], v[i]};
        const Range got = channel_of(t, v).extremes_within({low, high});
        ASSERT_EQ(!got.empty(), want.has_value()) << round;
        if (!want) continue;
        ASSERT_EQ(got.low, want->low) << round;
        ASSERT_EQ(got.high, want->high) << round;
    }
}

} // namespace
