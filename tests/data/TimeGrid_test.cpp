#include "data/TimeGrid.h"

#include "data/MeasurementFile.h"
#include "data/SampleTimes.h"
#include "data/Samples.h"
#include "data/Snapshot.h"
#include "files.h"
#include "support/measurement_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

// Times on a grid are kept as the grid: each one must be what a plain,
// correctly rounded read of its text gives, bit for bit, and a time off the
// grid writes every time out without losing or changing one.

namespace {

using namespace test_files;

// The text of the whole number `units` with `decimals` decimals: -1234, 2
// gives "-12.34".
std::string fixed_text(long long units, int decimals) {
    const bool negative = units < 0;
    std::string digits = std::to_string(negative ? -units : units);
    if (decimals > 0) {
        if (digits.size() <= static_cast<std::size_t>(decimals))
            digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
    }
    return (negative ? "-" : "") + digits;
}

struct GridCase {
    const char* name;
    long long start; // in units of the last decimal
    long long step;
    int decimals;
};

// Decimals 0 to 9, starts below zero and far from it, steps that are not 1.
const GridCase grid_cases[] = {
    {"whole", 0, 1, 0},
    {"one decimal", 0, 1, 1},
    {"two decimals, negative start", -500, 3, 2},
    {"three decimals, epoch milliseconds", 1'704'448'800'000, 125, 3},
    {"four decimals", 0, 1, 4},
    {"five decimals, negative start", -123'457, 7, 5},
    {"six decimals", 999'999, 1, 6},
    {"seven decimals", 12'345'678, 25, 7},
    {"eight decimals, negative start", -99'999'999, 1, 8},
    {"nine decimals, negative start", -123'456'789, 7, 9},
    {"half steps", 5, 5, 1},
};

// The times' texts and their plain reads (strtod rounds correctly).
std::vector<std::string> texts_of(const GridCase& c, std::size_t n) {
    std::vector<std::string> texts;
    for (std::size_t k = 0; k < n; ++k)
        texts.push_back(fixed_text(c.start + static_cast<long long>(k) * c.step, c.decimals));
    return texts;
}
std::vector<double> read_plainly(const std::vector<std::string>& texts) {
    std::vector<double> times;
    for (const std::string& t : texts) times.push_back(std::strtod(t.c_str(), nullptr));
    return times;
}

// Takes `times` into `store` through room() and add(), in pieces of `piece`.
void add_in_pieces(Samples& store, const std::vector<double>& times, std::size_t piece) {
    for (std::size_t done = 0; done < times.size();) {
        const Samples::Room r = store.room(std::min(piece, times.size() - done));
        ASSERT_GT(r.size, 0u);
        for (std::size_t i = 0; i < r.size; ++i) {
            r.times[i] = times[done + i];
            r.first[i] = static_cast<float>(done + i);
            r.second[i] = 1.0f;
        }
        ASSERT_TRUE(store.add(r.size));
        done += r.size;
    }
}

// Every time of `got` as `want` bit for bit: the first that differs.
std::string first_difference(const SampleTimes& got, const std::vector<double>& want) {
    for (std::size_t i = 0; i < want.size(); ++i)
        if (bits(got[i]) != bits(want[i]))
            return "time " + std::to_string(i) + ": " + std::to_string(got[i]) + " for " +
                   std::to_string(want[i]);
    return "";
}

TEST(TimeGrid, TimesOnAGridAreTheirPlainReadBitForBit) {
    for (const GridCase& c : grid_cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> want = read_plainly(texts_of(c, 150'000));
        for (const std::size_t piece : {std::size_t{1}, std::size_t{1000}, std::size_t{1} << 20}) {
            SCOPED_TRACE(piece);
            Samples store(want.size());
            add_in_pieces(store, std::vector<double>(want.begin(), want.begin() + 3000), piece);
            const std::vector<float> values(want.size() - 3000, 2.5f);
            ASSERT_TRUE(
                store.append(want.data() + 3000, values.data(), values.data(), values.size()));
            EXPECT_FALSE(store.times_written());
            EXPECT_EQ(first_difference(store.times(), want), "");
            EXPECT_EQ(first_difference(store.times() + 777,
                                       std::vector<double>(want.begin() + 777, want.end())),
                      "");
            EXPECT_EQ(store.summary().times.low, want.front());
            EXPECT_EQ(store.summary().times.high, want.back());
            EXPECT_TRUE(store.summary().times_sorted);
        }
    }
}

// Frames at a rate: k / rate, a whole rate found from two times alone.
TEST(TimeGrid, FramesAtARateAreFoundFromTwoTimes) {
    for (const double rate : {44100.0, 48000.0, 250.0, 3.0}) {
        SCOPED_TRACE(rate);
        std::vector<double> want;
        for (int k = 0; k < 100'000; ++k) want.push_back(static_cast<double>(k) / rate);
        Samples store(want.size());
        add_in_pieces(store, want, 4096);
        EXPECT_FALSE(store.times_written());
        EXPECT_EQ(first_difference(store.times(), want), "");
        const TimeGrid g = TimeGrid::of_rate(rate);
        EXPECT_EQ(g.matching(want.data(), 0, want.size()), want.size());
    }
}

TEST(TimeGrid, NoGridThroughTimesThatHaveNone) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Pair {
        double t0, t1;
    } none[] = {{1.0, 1.0},     {2.0, 1.0},      {0.0, nan},          {nan, 1.0},
                {0.0, inf},     {-inf, 0.0},     {0.0, 0.1234567891}, {0.0, 0.1 + 0.2},
                {1e300, 2e300}, {0.1 + 0.2, 0.4}};
    for (const Pair& p : none) {
        SCOPED_TRACE(std::to_string(p.t0) + " " + std::to_string(p.t1));
        EXPECT_FALSE(TimeGrid::through(0, p.t0, p.t1));
    }
    // -0 is no time 0 + 0 × step: written out, not lost.
    EXPECT_FALSE(TimeGrid::one(-0.0));
    Samples store(10);
    const double times[] = {-0.0, 1.0, 2.0};
    const float values[] = {1, 2, 3};
    ASSERT_TRUE(store.append(times, values, values, 3));
    EXPECT_TRUE(store.times_written());
    EXPECT_TRUE(std::signbit(store.times()[0]));
}

// The grid's searches find what std::lower_bound and upper_bound find in the
// times written out, for times on it, between, beyond and NaN.
TEST(TimeGrid, SearchesOnAGridAgreeWithSearchesOfTheTimesWrittenOut) {
    std::mt19937_64 random(21);
    for (const GridCase& c : grid_cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> want = read_plainly(texts_of(c, 5000));
        const std::optional<TimeGrid> g = TimeGrid::through(0, want[0], want[1]);
        ASSERT_TRUE(g);
        ASSERT_EQ(g->matching(want.data(), 0, want.size()), want.size());
        const SampleTimes grid(*g), written(want.data());
        std::vector<double> probes = {want.front(), want.back(), -1e300, 1e300,
                                      std::numeric_limits<double>::quiet_NaN()};
        for (int i = 0; i < 300; ++i) {
            const double t = want[random() % want.size()];
            probes.insert(probes.end(), {t, std::nextafter(t, -1e300), std::nextafter(t, 1e300),
                                         t + (want[1] - want[0]) / 2});
        }
        for (const double t : probes) {
            const std::size_t from = random() % 100, to = want.size() - random() % 100;
            ASSERT_EQ(grid.lower_bound(from, to, t), written.lower_bound(from, to, t)) << t;
            ASSERT_EQ(grid.upper_bound(from, to, t), written.upper_bound(from, to, t)) << t;
            ASSERT_EQ(grid.partition_point(from, to, [t](double v) { return v < t; }),
                      written.lower_bound(from, to, t))
                << t;
        }
    }
}

// Where the times leave the grid, and how.
struct Leaving {
    const char* name;
    std::size_t at;
    double (*moved)(double t, double step);
};
double one_ulp_up(double t, double) {
    return std::nextafter(t, 1e300);
}
double back_in_time(double t, double step) {
    return t - 10 * step;
}
double half_a_step(double t, double step) {
    return t + step / 2;
}

const Leaving leavings[] = {
    {"second time, one ulp", 1, one_ulp_up},  {"third time, back", 2, back_in_time},
    {"in the first room", 1000, half_a_step}, {"at the start of a room", 4096 * 16, one_ulp_up},
    {"far on, back", 150'001, back_in_time},
};

// A time off the grid writes every time out once; snapshots taken before
// keep their grid, and every time stays what it was read as.
TEST(Samples, ATimeOffTheGridWritesEveryTimeOutAndOldSnapshotsStay) {
    const GridCase c{"", -500, 3, 2};
    for (const Leaving& l : leavings) {
        SCOPED_TRACE(l.name);
        std::vector<double> want = read_plainly(texts_of(c, 200'000));
        const double step = want[1] - want[0];
        want[l.at] = l.moved(want[l.at], step);
        const auto store = std::make_shared<Samples>(want.size());
        add_in_pieces(*store, std::vector<double>(want.begin(), want.begin() + l.at), 4096);
        ASSERT_FALSE(store->times_written());
        const Snapshot before = Snapshot::of(store);
        add_in_pieces(*store, std::vector<double>(want.begin() + l.at, want.end()), 4096);
        EXPECT_TRUE(store->times_written());
        EXPECT_EQ(first_difference(store->times(), want), "");
        const Snapshot after = Snapshot::of(store);
        EXPECT_EQ(after.channel(0).times.written(), store->times().written());
        EXPECT_EQ(first_difference(after.channel(1).times, want), "");
        // The old snapshot: its samples, still on its grid.
        ASSERT_EQ(before.size(), l.at);
        EXPECT_EQ(before.channel(0).times.written(), nullptr);
        EXPECT_EQ(first_difference(before.channel(0).times,
                                   std::vector<double>(want.begin(), want.begin() + l.at)),
                  "");
        EXPECT_EQ(store->summary().times_sorted, l.moved != back_in_time);
    }
}

// Files read through the real reader, on one thread and in blocks on all,
// against a plain read of the same text: times on the grid are kept as the
// grid, and a file that leaves it keeps every time.
TEST(TimeGrid, FilesReadKeepTheGridOrEveryTimeAsThePlainRead) {
    TempFolder folder;
    const std::string path = folder.file("TAVO.DAT");
    struct FileCase {
        const char* name;
        GridCase grid;
        std::size_t leaves_at; // SIZE_MAX: never
    } cases[] = {
        {"four decimals", {"", 0, 1, 4}, SIZE_MAX},
        {"nine decimals, negative", {"", -123'456'789, 7, 9}, SIZE_MAX},
        {"epoch milliseconds", {"", 1'704'448'800'000, 125, 3}, SIZE_MAX},
        {"leaves in the first block", {"", 0, 1, 4}, 100},
        {"leaves late", {"", -500, 3, 2}, 55'000},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> texts = texts_of(c.grid, 60'000);
        if (c.leaves_at != SIZE_MAX) texts[c.leaves_at] += "5";
        std::string text = "t a b\n";
        for (std::size_t k = 0; k < texts.size(); ++k)
            text += texts[k] + " " + std::to_string(k % 100) + " 1.5\n";
        write_file(path, text);
        const ReferenceRead want = stream_read(text);
        ASSERT_EQ(want.times.size(), texts.size());
        for (const bool parallel : {false, true}) {
            SCOPED_TRACE(parallel ? "in blocks" : "one thread");
            ReadOptions o;
            o.parallel_from = parallel ? 0 : UINT64_MAX;
            o.block_bytes = 16 << 10;
            MeasurementFile f(path, o);
            ASSERT_TRUE(f.open());
            ASSERT_TRUE(f.read());
            const Samples& s = *f.samples();
            ASSERT_EQ(s.size(), want.times.size());
            EXPECT_EQ(s.times_written(), c.leaves_at != SIZE_MAX);
            EXPECT_EQ(first_difference(s.times(), want.times), "");
            for (std::size_t i = 0; i < s.size(); ++i)
                ASSERT_EQ(bits(s.first()[i]), bits(want.first[i])) << i;
        }
    }
}

// Date-times a fixed step apart are seconds on a grid of their decimals.
TEST(TimeGrid, DateTimesAFixedStepApartAreAGrid) {
    TempFolder folder;
    const std::string path = folder.file("log.csv");
    struct DateCase {
        const char* name;
        int step_ms;
        bool zone;
    } cases[] = {{"seconds", 1000, false},
                 {"eighths of a second", 125, false},
                 {"tenths, with a zone", 100, true},
                 {"milliseconds", 1, false}};
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "time,a\n";
        for (int k = 0; k < 20'000; ++k) {
            const long long ms = 36'000'000LL + static_cast<long long>(k) * c.step_ms;
            const long long s = ms / 1000;
            char line[96];
            std::snprintf(line, sizeof line, "2024-01-05T%02lld:%02lld:%02lld.%03lld%s,%d\n",
                          s / 3600 % 24, s / 60 % 60, s % 60, ms % 1000, c.zone ? "Z" : "", k % 10);
            text += line;
        }
        write_file(path, text);
        MeasurementFile f(path, ReadOptions{});
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.read());
        const ReferenceRead want = table_read(text, f.layout());
        ASSERT_EQ(want.times.size(), 20'000u);
        ASSERT_EQ(f.samples()->size(), want.times.size());
        EXPECT_FALSE(f.samples()->times_written());
        EXPECT_EQ(first_difference(f.samples()->times(), want.times), "");
    }
}

// Following a file on a grid: appended samples stay on it, and a time that
// leaves it writes every time out; snapshots handed out before stay as they
// were.
TEST(TimeGrid, FollowingLeavesTheGridAtTheFirstTimeOffIt) {
    TempFolder folder;
    const std::string path = folder.file("TAVO.DAT");
    const GridCase grid{"", 0, 1, 3};
    const std::vector<std::string> texts = texts_of(grid, 3000);
    auto lines = [&](std::size_t from, std::size_t to) {
        std::string text;
        for (std::size_t k = from; k < to; ++k) text += texts[k] + " 1 2\n";
        return text;
    };
    write_file(path, "t a b\n" + lines(0, 1000));
    MeasurementFile f(path, ReadOptions{});
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.read());
    append_file(path, lines(1000, 2000));
    EXPECT_EQ(f.follow(), MeasurementFile::Change::grown);
    EXPECT_FALSE(f.samples()->times_written());
    const Snapshot on_grid = Snapshot::of(f.samples());
    append_file(path, "2000.0005 1 2\n" + lines(2001, 3000));
    EXPECT_EQ(f.follow(), MeasurementFile::Change::grown);
    std::vector<double> want = read_plainly(texts);
    want[2000] = 2000.0005;
    EXPECT_TRUE(f.samples()->times_written());
    ASSERT_EQ(f.samples()->size(), 3000u);
    EXPECT_EQ(first_difference(f.samples()->times(), want), "");
    ASSERT_EQ(on_grid.size(), 2000u);
    EXPECT_EQ(on_grid.channel(0).times.written(), nullptr);
    EXPECT_EQ(first_difference(on_grid.channel(0).times,
                               std::vector<double>(want.begin(), want.begin() + 2000)),
              "");
}

} // namespace
