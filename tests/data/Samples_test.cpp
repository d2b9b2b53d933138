/*
 * Checks a store of timed samples with two value channels, and the reserved memory. Samples go in
 * by append, which takes ready arrays, or by room and add: room hands out arrays to fill, and add
 * then counts the filled samples in. The tests compare the running summary, the arrays and the
 * indexes with known figures or with a second store filled alike. The memory test works in a child
 * process, since it lowers a limit that holds for a whole process.
 */
#include "data/Samples.h"

#include "data/ReservedMemory.h"
#include "support/sanitizers.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// Times and both channels' values, side by side. The three must be equally long: the tests pass
// only t.size() to append, as the length of all three.
struct Piece {
    std::vector<double> t;
    std::vector<float> a, b;
};

TEST(Samples, SummaryFollowsEveryPieceTakenIn) {
    struct Step {
        const char* name;
        Piece piece;
        // What the whole store holds after this step, not the piece alone. All steps feed one
        // store, so their order matters.
        SampleSummary want;
    };
    const Step steps[] = {
        {"first piece", {{0.0, 1.0, 2.0}, {1, 5, 2}, {-1, 0, 3}}, {3, true, {0.0, 2.0}, {-1, 5}}},
        {"empty piece", {{}, {}, {}}, {3, true, {0.0, 2.0}, {-1, 5}}},
        {"equal time is still in order",
         {{2.0, 3.5}, {0, 0}, {0, 9}},
         {5, true, {0.0, 3.5}, {-1, 9}}},
        {"a time going back", {{1.0, 7.0}, {-3, 0}, {0, 0}}, {7, false, {0.0, 7.0}, {-3, 9}}},
        {"later pieces in order stay unsorted", {{8.0}, {0}, {0}}, {8, false, {0.0, 8.0}, {-3, 9}}},
        {"earliest time comes late", {{-2.0}, {0}, {0}}, {9, false, {-2.0, 8.0}, {-3, 9}}},
    };
    Samples s(100);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(s.append(step.piece.t.data(), step.piece.a.data(), step.piece.b.data(),
                             step.piece.t.size()));
        const SampleSummary& got = s.summary();
        EXPECT_EQ(got.size, step.want.size);
        EXPECT_EQ(got.times_sorted, step.want.times_sorted);
        EXPECT_EQ(got.times.low, step.want.times.low);
        EXPECT_EQ(got.times.high, step.want.times.high);
        EXPECT_EQ(got.values.low, step.want.values.low);
        EXPECT_EQ(got.values.high, step.want.values.high);
    }
    // The empty piece takes up no position: three samples from the first piece, then 2.0 at index
    // 3 and 3.5 at index 4.
    EXPECT_EQ(s.times()[4], 3.5);
    EXPECT_EQ(s.second()[4], 9.0f);
}

// The value range is made of present values: missing ones (NaN) neither
// widen it nor make it NaN, and with none present at all it is empty
// (+infinity to -infinity). Pieces come with their summary and without.
TEST(Samples, ValueRangeIsMadeOfPresentValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Step {
        const char* name;
        Piece piece;
        float low, high;
    };
    const Step steps[] = {
        {"only missing values", {{0.0, 1.0}, {nan, nan}, {nan, nan}}, inf, -inf},
        {"a present value", {{2.0, 3.0}, {nan, 1.5}, {nan, nan}}, 1.5f, 1.5f},
        {"missing values first in a piece", {{4.0, 5.0, 6.0}, {nan, -2, nan}, {nan, 7, 3}}, -2, 7},
        {"missing values change nothing", {{7.0}, {nan}, {nan}}, -2, 7},
    };
    // Each round fills a fresh store with the same pieces, once with a null summary and once with
    // the one from summary_of; both must end up alike.
    for (const bool known : {false, true}) {
        SCOPED_TRACE(known ? "summary given" : "summary worked out by the store");
        Samples s(100);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            const Piece& p = step.piece;
            const PieceSummary summary = summary_of(p.t.data(), p.a.data(), p.b.data(), p.t.size());
            ASSERT_TRUE(s.append(p.t.data(), p.a.data(), p.b.data(), p.t.size(),
                                 known ? &summary : nullptr));
            EXPECT_EQ(s.summary().values.low, step.low);
            EXPECT_EQ(s.summary().values.high, step.high);
        }
        // A sample with missing values still counts for the times: 7.0 comes from the last piece,
        // which has no present value.
        EXPECT_EQ(s.summary().times.high, 7.0);
        EXPECT_TRUE(s.first_index().range(s.first(), 0, 2).empty());
        EXPECT_EQ(s.second_index().range(s.second(), 0, s.size()).high, 7.0f);
    }
}

TEST(Samples, WrittenRoomIsTakenInAndArraysNeverMove) {
    Samples s(3'000'000);
    const float* values = s.first();
    const double* times = nullptr;
    while (s.size() < 3'000'000) {
        // Times off any grid from the fourth on: written out from there.
        Samples::Room r = s.room(100'000);
        ASSERT_GT(r.size, 0u);
        for (std::size_t i = 0; i < r.size; ++i) {
            // s.size() doesn't count this piece until add below, so it is the position of the
            // piece's first sample.
            r.times[i] = static_cast<double>(s.size() + i) * 1e-4;
            r.first[i] = static_cast<float>(i % 7);
            r.second[i] = -static_cast<float>(i % 3);
        }
        ASSERT_TRUE(s.add(r.size));
        // The address of the written times is noted after the first add, and every later add must
        // leave it unchanged.
        if (!times) times = s.times().written();
        EXPECT_EQ(s.times().written(), times);
    }
    EXPECT_NE(times, nullptr);
    EXPECT_EQ(s.first(), values);
    EXPECT_EQ(s.size(), 3'000'000u);
    EXPECT_TRUE(s.summary().times_sorted);
    EXPECT_EQ(s.first_index().range(s.first(), 10, 2'000'000).high, 6.0f);
    EXPECT_EQ(s.second_index().range(s.second(), 10, 2'000'000).low, -2.0f);
}

// Index entries worked out ahead, on the threads that make the pieces, are
// the entries the store works out itself, for pieces cut anywhere: every
// run's extremes and moments come out the same, bit for bit.
TEST(Samples, IndexEntriesWorkedOutAheadAreThoseOfTheStore) {
    constexpr std::size_t n = 200'000;
    Samples plain(n), ahead(n);
    std::mt19937 rng(5);
    // Every 977th value is missing. The others lie between 999970 and 1000033.25 in steps of
    // 0.0625, the spacing of floats of that size: a small spread on a large mean, where a
    // different order of additions can show in the last bits.
    const auto value = [](std::size_t i) {
        return i % 977 == 0 ? std::numeric_limits<float>::quiet_NaN()
                            : 1e6f + static_cast<float>((i * 7919) % 1013) * 0.0625f - 30.0f;
    };
    IndexAhead entries;
    for (std::size_t from = 0; from < n;) {
        // One to 5000 samples, cut to what is left so that the pieces end exactly at n.
        const std::size_t piece = std::min(n - from, std::size_t{1} + rng() % 5000);
        for (Samples* s : {&plain, &ahead}) {
            const Samples::Room r = s->room(piece);
            ASSERT_EQ(r.size, piece);
            for (std::size_t i = 0; i < piece; ++i) {
                r.times[i] = static_cast<double>(from + i);
                r.first[i] = value(from + i);
                // Negated and shifted by one sample, so that the channels differ in sign and in
                // where values are missing.
                r.second[i] = -value(from + i + 1);
            }
            // Works on values already in the store's arrays, at positions counted from the store's
            // start. It has to come after the room is filled and before add, which is given the
            // entries.
            if (s == &ahead) entries.work_out(s->first(), s->second(), from, from + piece);
        }
        ASSERT_TRUE(plain.add(piece));
        ASSERT_TRUE(ahead.add(piece, nullptr, nullptr, &entries));
        from += piece;
    }
    for (int k = 0; k < 2000; ++k) {
        std::size_t i = rng() % n, j = rng() % n;
        if (i > j) std::swap(i, j);
        // Makes the run half-open and never empty: i = j = 5 becomes 5 to 6, and the largest j
        // becomes n.
        ++j;
        for (const bool second : {false, true}) {
            const float* pv = second ? plain.second() : plain.first();
            const float* av = second ? ahead.second() : ahead.first();
            const Range pr = (second ? plain.second_index() : plain.first_index()).range(pv, i, j);
            const Range ar = (second ? ahead.second_index() : ahead.first_index()).range(av, i, j);
            const Moments pm =
                (second ? plain.second_statistics() : plain.first_statistics()).moments(pv, i, j);
            const Moments am =
                (second ? ahead.second_statistics() : ahead.first_statistics()).moments(av, i, j);
            // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 for equal.
            ASSERT_EQ(std::memcmp(&pr, &ar, sizeof pr), 0) << i << " to " << j;
            ASSERT_EQ(pm.count, am.count);
            ASSERT_EQ(std::memcmp(&pm.sum, &am.sum, sizeof pm.sum), 0) << i << " to " << j;
            ASSERT_EQ(std::memcmp(&pm.squared_deviations, &am.squared_deviations,
                                  sizeof pm.squared_deviations),
                      0);
            ASSERT_EQ(pm.not_positive, am.not_positive);
            ASSERT_EQ(pm.least_positive, am.least_positive);
        }
    }
}

TEST(Samples, RoomEndsAtTheLimit) {
    Samples s(1000);
    // Asking for room takes nothing in: the size is still 0 below, and 1000 samples still fit.
    EXPECT_EQ(s.room(5000).size, 1000u);
    std::vector<double> t(1001, 1.0);
    std::vector<float> v(1001, 1.0f);
    // One sample too many refuses the whole piece rather than storing the 1000 that would fit.
    EXPECT_FALSE(s.append(t.data(), v.data(), v.data(), 1001));
    EXPECT_EQ(s.size(), 0u); // nothing taken
    EXPECT_TRUE(s.append(t.data(), v.data(), v.data(), 1000));
    EXPECT_EQ(s.room(1).size, 0u);
}

// Under a data limit, committing memory is refused instead of the process
// being killed, and the budget shrinks to what the limit leaves.
TEST(ReservedMemory, DataLimitRefusesCommitsAndShrinksTheBudget) {
#if defined(TAVO_ADDRESS_SANITIZER) || defined(TAVO_THREAD_SANITIZER)
    GTEST_SKIP() << "a sanitizer's own memory does not fit a data limit";
#endif
    // The limit stays with the child, and so do its failures: each step has an exit code of its
    // own for the parent to check. _exit also leaves alone the output buffers and exit handlers
    // copied from the parent.
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{256u << 20, 256u << 20};
        if (setrlimit(RLIMIT_DATA, &limit) != 0) _exit(10);
        if (memory_budget() > (256u << 20)) _exit(11);
        ReservedMemory m(std::size_t{4} << 30); // address space only
        // Reserving 4 GiB must work under a 256 MiB limit, since only committed memory is to count
        // against it.
        if (m.max_bytes() < (std::size_t{1} << 30)) _exit(12);
        if (!m.commit(64u << 20)) _exit(13);
        // Writes the last byte committed. If it weren't usable, a signal would end the child and
        // WIFEXITED below would be false.
        static_cast<char*>(m.data())[(64u << 20) - 1] = 1;
        if (m.commit(std::size_t{1} << 30)) _exit(14);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
