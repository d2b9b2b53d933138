#include "chart/readout.h"

#include "support/snapshot_of.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(Readout, TheNearestSampleWithTheDigitsThatTellItFromItsNeighbours) {
    const Snapshot s = snapshot_of({0, 1, 2, 3}, {1, 2.5f, 3.25f, 4}, {-1, -2, -3, -4.125f});
    const std::array<ReadoutChannel, 2> both{{{"V1", true}, {"V2", true}}};
    const struct {
        double time;
        const char* want;
    } cases[] = {
        {1.2, "t = 1 s   V1 = 2.5   V2 = -2"}, {2.6, "t = 3 s   V1 = 4   V2 = -4.12"},
        {1.5, "t = 1 s   V1 = 2.5   V2 = -2"}, // the earlier of two as near
        {-50, "t = 0 s   V1 = 1   V2 = -1"},   {1e9, "t = 3 s   V1 = 4   V2 = -4.12"},
    };
    for (const auto& c : cases) EXPECT_EQ(readout_text(s, c.time, both), c.want) << c.time;
    EXPECT_EQ(readout_text(Snapshot{}, 1.0, both), "");
}

TEST(Readout, ListsOnlyTheGraphsShown) {
    const Snapshot s = snapshot_of({0, 1}, {1, 2}, {3, 4});
    EXPECT_EQ(readout_text(s, 1, {{{"V1", false}, {"V2", true}}}), "t = 1 s   V2 = 4");
    EXPECT_EQ(readout_text(s, 1, {{{"V1", true}, {"V2", false}}}), "t = 1 s   V1 = 2");
    EXPECT_EQ(readout_text(s, 1, {{{"V1", false}, {"V2", false}}}), "t = 1 s");
}

// Seconds since 1970 read whole, with as many decimals as it takes to tell
// the sample from its neighbours (20.25 beside 20.5 reads 20.2).
TEST(Readout, ReadsEpochSecondsWhole) {
    const Snapshot s = snapshot_of({1700000000, 1700000010, 1700000020.25, 1700000020.5},
                                   {1, 2, 1.5f, 3}, {2, 3, 2.5f, 1});
    const std::array<ReadoutChannel, 2> both{{{"V1", true}, {"V2", true}}};
    EXPECT_EQ(readout_text(s, 1700000009.0, both), "t = 1700000010 s   V1 = 2   V2 = 3");
    EXPECT_EQ(readout_text(s, 1700000020.3, both), "t = 1700000020.2 s   V1 = 1.5   V2 = 2.5");
}

// Dates read as the date and the time, clock times as the time of day, with
// the day past the first; neither with the unit.
TEST(Readout, DatesAndClockTimes) {
    const Snapshot s = snapshot_of({86395, 86399, 86405, 90000.25}, {1, 2, 3, 4}, {5, 6, 7, 8});
    const std::array<ReadoutChannel, 2> a{{{"V1", true}, {"V2", false}}};
    const struct {
        double time;
        TimeReading reading;
        const char* want;
    } cases[] = {
        {86399.5, TimeReading::clock, "t = 23:59:59   V1 = 2"},
        {86404, TimeReading::clock, "t = day 2 00:00:05   V1 = 3"},
        {90000, TimeReading::clock, "t = day 2 01:00:00   V1 = 4"},
        {86404, TimeReading::date, "t = 1970-01-02 00:00:05   V1 = 3"},
        {86404, TimeReading::number, "t = 86405 s   V1 = 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readout_text(s, c.time, a, nullptr, c.reading), c.want) << c.time;

    // Any year, as the time axis writes them; past the calendar, seconds.
    const Snapshot far =
        snapshot_of({-62167219200, 253402300800, 3e13, 1e17}, {1, 2, 3, 4}, {5, 6, 7, 8});
    const struct {
        double time;
        const char* want;
    } years[] = {
        {-62167219200, "t = 0000-01-01 00:00:00   V1 = 1"},
        {253402300800, "t = 10000-01-01 00:00:00   V1 = 2"},
        {3e13, "t = 952632-02-27 05:20:00   V1 = 3"},
        {1e17, "t = 1e+17   V1 = 4"},
    };
    for (const auto& y : years)
        EXPECT_EQ(readout_text(far, y.time, a, nullptr, TimeReading::date, ""), y.want) << y.time;
}

// Times that go back: the nearest in time, wherever it lies in the file.
TEST(Readout, TimesThatGoBack) {
    const Snapshot s = snapshot_of({5, 0, 9, 2}, {50, 0, 90, 20}, {0, 0, 0, 0});
    const std::array<ReadoutChannel, 2> a{{{"V1", true}, {"V2", false}}};
    EXPECT_EQ(readout_text(s, 1.8, a), "t = 2 s   V1 = 20");
    EXPECT_EQ(readout_text(s, 8, a), "t = 9 s   V1 = 90");
}

// Many samples whose times go back: found through their order, and not
// looked at one by one without it.
TEST(Readout, ManySamplesWhoseTimesGoBackNeedTheirOrder) {
    const std::size_t n = readout_scan_limit + 1000;
    std::vector<double> t(n);
    std::vector<float> a(n), b(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t row = i % 2 ? n - 1 - i / 2 : i / 2;
        t[i] = row * 0.5;
        a[i] = float(row % 100);
        b[i] = -float(row % 7);
    }
    const Snapshot s = snapshot_of(t, a, b);
    const std::array<ReadoutChannel, 2> both{{{"V1", true}, {"V2", true}}};
    EXPECT_EQ(readout_text(s, 1000.2, both), "");
    const auto order = TimeOrder::of(s.channel(0));
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(readout_text(s, 1000.2, both, order.get()), "t = 1000 s   V1 = 0   V2 = -5");
    // An order of other samples is not used.
    const Snapshot other = snapshot_of(t, a, b);
    EXPECT_EQ(readout_text(other, 1000.2, both, order.get()), "");
}

} // namespace
