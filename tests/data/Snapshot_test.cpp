#include "data/Snapshot.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace {

std::shared_ptr<Samples> store_of(const std::vector<double>& t, const std::vector<float>& a,
                                  const std::vector<float>& b) {
    auto store = std::make_shared<Samples>(1000);
    EXPECT_TRUE(store->append(t.data(), a.data(), b.data(), t.size()));
    return store;
}

TEST(Snapshot, HoldsWhatWasThereWhenMadeWhileTheStoreGrows) {
    auto store = store_of({0, 1, 2}, {1, 2, 3}, {4, 5, 6});
    const Snapshot before = Snapshot::of(store);
    const double t[] = {3, 4};
    const float v[] = {9, 9};
    ASSERT_TRUE(store->append(t, v, v, 2));
    EXPECT_EQ(before.size(), 3u);
    EXPECT_EQ(before.channel(0).size, 3u);
    EXPECT_EQ(before.summary().times.high, 2.0);
    EXPECT_EQ(before.summary().values.high, 6.0f);
    EXPECT_EQ(Snapshot::of(store).size(), 5u);
    EXPECT_EQ(before.generation(), Snapshot::of(store).generation()) << "appended, not read again";
    // Both channels share the times; each has its values and its index.
    const Channel a = before.channel(0), b = before.channel(1);
    EXPECT_EQ(a.times, b.times);
    EXPECT_EQ(a.values[2], 3.0f);
    EXPECT_EQ(b.values[2], 6.0f);
    EXPECT_EQ(a.range(0, 3).high, 3.0f);
    EXPECT_EQ(b.range(0, 3).low, 4.0f);
}

TEST(Snapshot, EveryStoreHasAGenerationOfItsOwn) {
    const Snapshot none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.generation(), 0u);
    EXPECT_EQ(none.channel(0).size, 0u);
    std::uint64_t last = 0;
    for (int i = 0; i < 5; ++i) {
        // Freed and made again: even at the same address, never the same.
        const Snapshot s = Snapshot::of(store_of({0}, {0}, {0}));
        EXPECT_GT(s.generation(), last);
        EXPECT_EQ(s.channel(1).generation, s.generation());
        last = s.generation();
    }
}

} // namespace

namespace {

// Missing values are noted where they are, channel by channel, as pieces
// come; a snapshot has those of its samples.
TEST(Snapshot, KnowsWhereValuesAreMissing) {
    const float gap = std::numeric_limits<float>::quiet_NaN();
    auto store = store_of({0, 1, 2, 3}, {1, gap, 3, gap}, {gap, 5, 6, 7});
    const Snapshot before = Snapshot::of(store);
    const double t[] = {4, 5};
    const float a[] = {gap, 1}, b[] = {2, 2};
    ASSERT_TRUE(store->append(t, a, b, 2));
    const Snapshot after = Snapshot::of(store);
    auto positions = [](const Channel& c) {
        return std::vector<std::size_t>(c.missing, c.missing + c.missing_count);
    };
    EXPECT_EQ(positions(before.channel(0)), (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(positions(before.channel(1)), (std::vector<std::size_t>{0}));
    EXPECT_EQ(positions(after.channel(0)), (std::vector<std::size_t>{1, 3, 4}));
    EXPECT_TRUE(after.channel(0).missing_within(4, 6));
    EXPECT_FALSE(after.channel(1).missing_within(1, 6));
    // The value range is made of present values.
    EXPECT_EQ(after.summary().values.low, 1.0f);
    EXPECT_EQ(after.summary().values.high, 7.0f);
}

} // namespace
