#include "data/TimeOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

Channel channel_of(const std::vector<double>& t) {
    Channel c;
    c.times = t.data();
    c.size = t.size();
    c.times_sorted = false;
    c.generation = 7;
    return c;
}

// The order answers as a scan of every sample does, ties and all: on times
// spread out, times bunched in a few places, repeated times and one sample.
TEST(TimeOrder, NearestAgreesWithAPlainScan) {
    std::mt19937 rng(3);
    for (int round = 0; round < 300; ++round) {
        const std::size_t n = 1 + rng() % 3000;
        std::vector<double> t(n);
        for (std::size_t i = 0; i < n; ++i) {
            switch (round % 4) {
            case 0:
                t[i] = std::uniform_real_distribution<double>(-50, 50)(rng);
                break;
            case 1:
                t[i] = double(rng() % 7);
                break; // many ties
            case 2:
                t[i] = 1.7e9 + (rng() % 5 ? 1e-6 * (rng() % 100) : 1e6);
                break; // bunched
            default:
                t[i] = (i % 2 ? double(n - i) : double(i)) * 0.5;
                break; // back and forth
            }
        }
        const Channel c = channel_of(t);
        const auto order = TimeOrder::of(c);
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(order->size(), n);
        EXPECT_EQ(order->generation(), 7u);
        for (int q = 0; q < 50; ++q) {
            const double at = t[rng() % n] + std::uniform_real_distribution<double>(-3, 3)(rng) *
                                                 (q % 3 == 0 ? 0.0 : 1.0);
            ASSERT_EQ(order->nearest(t.data(), at), c.nearest(at))
                << "round " << round << " at " << at;
        }
        // Before the first and after the last, where the distances still
        // tell the samples apart.
        for (const double far : {-1e3, 2e9})
            ASSERT_EQ(order->nearest(t.data(), far), c.nearest(far)) << "round " << round;
    }
}

TEST(TimeOrder, StopsWhenAsked) {
    std::vector<double> t(100000);
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = double((i * 7919) % t.size());
    const std::atomic<bool> stop{true};
    EXPECT_EQ(TimeOrder::of(channel_of(t), &stop), nullptr);
    EXPECT_NE(TimeOrder::of(channel_of(t)), nullptr);
}

} // namespace
