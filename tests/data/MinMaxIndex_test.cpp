#include "data/MinMaxIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

Range brute(const std::vector<float>& v, std::size_t i, std::size_t j) {
    const auto [lo, hi] = std::minmax_element(v.begin() + i, v.begin() + j);
    return {*lo, *hi};
}

// Any run's extremes from the index equal a plain scan of the run, for runs
// within and across entries of every level, while the index grows in steps
// of odd sizes (as a reader hands over pieces).
TEST(MinMaxIndex, RangesEqualAPlainScanWhileGrowing) {
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    const std::size_t n = 300'000; // four levels
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = noise(rng) + (i % 5000 == 0 ? 40.0f : 0.0f);

    MinMaxIndex index(n);
    std::size_t taken = 0;
    std::uniform_int_distribution<std::size_t> step(1, 20'000);
    while (taken < n) {
        taken = std::min(n, taken + step(rng));
        ASSERT_TRUE(index.extend(v.data(), taken));
        EXPECT_EQ(index.covered(), taken / MinMaxIndex::block * MinMaxIndex::block);
        for (int q = 0; q < 200; ++q) {
            // Short runs, runs of a few entries and runs of most of the data.
            const std::size_t span =
                std::uniform_int_distribution<std::size_t>(1, q % 3 == 0   ? 100
                                                              : q % 3 == 1 ? 5000
                                                                           : taken)(rng);
            const std::size_t length = std::min(span, taken);
            const std::size_t i =
                std::uniform_int_distribution<std::size_t>(0, taken - length)(rng);
            const Range got = index.range(v.data(), i, i + length);
            const Range want = brute(v, i, i + length);
            ASSERT_EQ(got.low, want.low) << i << "+" << length << " of " << taken;
            ASSERT_EQ(got.high, want.high) << i << "+" << length << " of " << taken;
        }
    }
    // Runs that start and end exactly on entry edges of every level.
    for (std::size_t edge : {std::size_t{64}, std::size_t{1024}, std::size_t{16384}}) {
        for (std::size_t i = 0; i + 3 * edge <= n; i += 5 * edge) {
            const Range got = index.range(v.data(), i, i + 3 * edge);
            const Range want = brute(v, i, i + 3 * edge);
            EXPECT_EQ(got.low, want.low);
            EXPECT_EQ(got.high, want.high);
        }
    }
}

// Present values only, as a plain scan that passes NaN over finds them.
Range brute_present(const std::vector<float>& v, std::size_t i, std::size_t j) {
    Range r = Range::nothing();
    for (std::size_t k = i; k < j; ++k) {
        if (std::isnan(v[k])) continue;
        r.low = std::min(r.low, v[k]);
        r.high = std::max(r.high, v[k]);
    }
    return r;
}

// Missing values (NaN) are passed over at every level: scattered ones, and
// stretches longer than entries of the upper levels, where a run has no
// present value at all and so no extremes.
TEST(MinMaxIndex, MissingValuesAreNoExtremes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> value(-5.0f, 5.0f);
    const std::size_t n = 200'000;
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        const bool in_stretch = (i >= 5'000 && i < 40'000) || i >= 190'000;
        v[i] = in_stretch || rng() % 7 == 0 ? nan : value(rng);
    }
    v[0] = nan; // the first value of an entry, where a scan might start
    MinMaxIndex index(n);
    ASSERT_TRUE(index.extend(v.data(), n));

    EXPECT_TRUE(extremes_of(v.data() + 5'000, 35'000).empty());
    EXPECT_TRUE(index.range(v.data(), 5'000, 40'000).empty());
    EXPECT_TRUE(index.range(v.data(), 190'000, n).empty());
    EXPECT_TRUE(index.range(v.data(), 6'000, 6'001).empty());
    EXPECT_FALSE(index.range(v.data(), 0, n).empty());
    for (int q = 0; q < 3000; ++q) {
        const std::size_t i = std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
        const std::size_t longest = q % 2 ? 300 : n - i;
        const std::size_t j =
            i + std::uniform_int_distribution<std::size_t>(1, std::min(longest, n - i))(rng);
        const Range got = index.range(v.data(), i, j);
        const Range want = brute_present(v, i, j);
        ASSERT_EQ(got.low, want.low) << i << ".." << j;
        ASSERT_EQ(got.high, want.high) << i << ".." << j;
        ASSERT_EQ(got.empty(), want.low > want.high) << i << ".." << j;
    }
}

TEST(MinMaxIndex, FlatAndSingleSampleRuns) {
    std::vector<float> v(5000, 2.5f);
    v[4321] = -1.0f;
    MinMaxIndex index(v.size());
    ASSERT_TRUE(index.extend(v.data(), v.size()));
    EXPECT_EQ(index.range(v.data(), 0, 4321).low, 2.5f);
    EXPECT_EQ(index.range(v.data(), 0, 4321).high, 2.5f);
    EXPECT_EQ(index.range(v.data(), 4321, 4322).low, -1.0f);
    EXPECT_EQ(index.range(v.data(), 100, 5000).low, -1.0f);
    EXPECT_EQ(index.range(v.data(), 100, 5000).high, 2.5f);
}

TEST(MinMaxIndex, RefusesSamplesBeyondItsRoom) {
    std::vector<float> v(10'000, 1.0f);
    MinMaxIndex index(1000);
    EXPECT_TRUE(index.extend(v.data(), 1000));
    EXPECT_FALSE(index.extend(v.data(), 10'000));
    EXPECT_EQ(index.range(v.data(), 0, 1000).high, 1.0f); // what was taken stays usable
}

} // namespace
