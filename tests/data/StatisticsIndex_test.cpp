#include "data/Snapshot.h"
#include "data/StatisticsIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// What a plain pass finds over the samples that `in` takes: count, sum and
// extremes, the mean of squares, then the squared deviations from the mean
// in a second pass. It adds in long double: a plain sum in double of a
// million squared deviations is off by 1e-11 itself, a hundred times more
// than the index, and the errors measured would be its own.
struct Plain {
    std::size_t count = 0, missing = 0;
    float low = 0, high = 0;
    std::size_t not_positive = 0; // what a logarithmic scale leaves out
    float least_positive = std::numeric_limits<float>::infinity();
    double mean = 0, rms = 0, sd = 0;
    double magnitude = 0; // mean of |value|
};

template <class In> Plain plain(const float* v, std::size_t from, std::size_t to, In in) {
    Plain p;
    long double sum = 0, squares = 0, magnitudes = 0;
    for (std::size_t k = from; k < to; ++k) {
        if (!in(k)) continue;
        if (std::isnan(v[k])) {
            ++p.missing;
            continue;
        }
        if (p.count++ == 0) p.low = p.high = v[k];
        p.low = std::min(p.low, v[k]);
        p.high = std::max(p.high, v[k]);
        if (v[k] > 0)
            p.least_positive = std::min(p.least_positive, v[k]);
        else
            ++p.not_positive;
        const long double x = v[k];
        sum += x;
        squares += x * x;
        magnitudes += std::fabs(x);
    }
    if (p.count == 0) return p;
    const auto n = static_cast<long double>(p.count);
    const long double mean = sum / n;
    p.mean = static_cast<double>(mean);
    p.rms = static_cast<double>(std::sqrt(squares / n));
    p.magnitude = static_cast<double>(magnitudes / n);
    long double m2 = 0;
    for (std::size_t k = from; k < to; ++k)
        if (in(k) && !std::isnan(v[k])) m2 += (v[k] - mean) * (v[k] - mean);
    p.sd = static_cast<double>(std::sqrt(m2 / n));
    return p;
}

// The worst relative errors seen, printed at the end of each test.
struct Worst {
    double mean = 0, rms = 0, sd = 0;
    void print() const {
        std::printf("worst relative error: mean %.3g, rms %.3g, standard deviation %.3g\n", mean,
                    rms, sd);
    }
};

void expect_like(const Statistics& got, const Plain& want, Worst& worst) {
    ASSERT_EQ(got.count(), want.count);
    ASSERT_EQ(got.missing, want.missing);
    ASSERT_EQ(got.moments.not_positive, want.not_positive);
    ASSERT_EQ(got.moments.least_positive, want.least_positive);
    if (want.least_positive <= want.high)
        ASSERT_EQ(got.positive_extremes(), (Range{want.least_positive, want.high}));
    else
        ASSERT_TRUE(got.positive_extremes().empty());
    if (want.count == 0) {
        EXPECT_TRUE(got.extremes.empty());
        EXPECT_TRUE(std::isnan(got.mean()) && std::isnan(got.rms()) &&
                    std::isnan(got.standard_deviation()) && std::isnan(got.peak_to_peak()));
        return;
    }
    ASSERT_EQ(got.extremes.low, want.low);
    ASSERT_EQ(got.extremes.high, want.high);
    ASSERT_EQ(got.peak_to_peak(), double{want.high} - double{want.low});
    // A mean of values that cancel (a sine about 0) is known in floating point
    // only to a part of their magnitudes, whatever sums them: the bound is
    // against the mean of |value|, which is |mean| for values of one sign.
    const double mean_error = std::fabs(got.mean() - want.mean) / want.magnitude;
    ASSERT_LE(mean_error, 1e-12) << got.mean() << " for " << want.mean;
    worst.mean = std::max(worst.mean, mean_error);
    const double rms_error = std::fabs(got.rms() - want.rms) / want.rms;
    ASSERT_LE(rms_error, 1e-9) << got.rms() << " for " << want.rms;
    worst.rms = std::max(worst.rms, rms_error);
    // The plain pass's mean is rounded to a part in 1e16 of itself, and its
    // deviations with it: a spread far below 1e-9 of the mean (a constant run
    // on an offset) is measured against that floor, not against itself.
    const double sd = got.standard_deviation();
    ASSERT_GE(sd, 0.0);
    const double sd_error =
        std::fabs(sd - want.sd) / std::max(want.sd, 1e-9 * std::fabs(want.mean));
    ASSERT_LE(sd_error, 1e-9) << sd << " for " << want.sd;
    worst.sd = std::max(worst.sd, sd_error);
}

bool same(const Statistics& a, const Statistics& b) {
    return a.count() == b.count() && a.missing == b.missing && a.moments.sum == b.moments.sum &&
           a.moments.squared_deviations == b.moments.squared_deviations &&
           a.extremes == b.extremes && a.moments.not_positive == b.moments.not_positive &&
           a.moments.least_positive == b.moments.least_positive;
}

using Values = float (*)(std::size_t k, std::mt19937& rng);

struct Case {
    const char* name;
    std::size_t n; // no multiple of a block
    bool back_and_forth;
    Values value;
};

float normal(std::mt19937& rng) {
    return std::normal_distribution<float>(0.0f, 1.0f)(rng);
}

const Case cases[] = {
    {"noise about an offset", 1'100'003, false,
     [](std::size_t, std::mt19937& r) { return 5.0f + normal(r); }},
    {"sine about zero", 1'100'003, false,
     [](std::size_t k, std::mt19937& r) {
         return 3.0f * std::sin(static_cast<float>(k) * 1e-3f) + 0.1f * normal(r);
     }},
    // Scattered gaps, and stretches missing over whole entries of two levels.
    {"gaps", 1'100'003, false,
     [](std::size_t k, std::mt19937& r) {
         const bool stretch =
             (k >= 5'000 && k < 40'000) || (k >= 600'000 && k < 700'000) || k >= 1'090'000;
         return stretch || r() % 7 == 0 ? nan : 2.0f + normal(r);
     }},
    {"one constant", 70'001, false, [](std::size_t, std::mt19937&) { return 3.25f; }},
    // Constant runs of 3001 samples: short spans fall within one.
    {"constant runs on an offset", 1'100'003, false,
     [](std::size_t k, std::mt19937&) { return 1e6f + 0.5f * static_cast<float>(k / 3001 % 13); }},
    // Floats hold each of these exactly; a plain sum of squares keeps none
    // of the ripple.
    {"1e6 with a ripple", 1'100'003, false,
     [](std::size_t k, std::mt19937&) { return 1e6f + 0.0625f * static_cast<float>(k % 1000); }},
    {"1e6 with the least ripple", 1'100'003, false,
     [](std::size_t k, std::mt19937& r) {
         return k % 5000 == 0 ? nan : 1e6f + 0.0625f * static_cast<float>(r() % 2);
     }},
    {"values of many scales", 1'100'003, false,
     [](std::size_t, std::mt19937& r) {
         return std::ldexp(1.0f + static_cast<float>(r() % 1024) / 1024.0f,
                           static_cast<int>(r() % 40) - 20);
     }},
    {"times back and forth", 100'003, true,
     [](std::size_t k, std::mt19937& r) { return k % 11 == 0 ? nan : 7.0f + normal(r); }},
};

class StatisticsOfChannels : public ::testing::TestWithParam<Case> {};

// Statistics of runs of positions and of time spans, from a store extended
// in pieces of random sizes, equal those of a plain pass over the same
// samples; the answers about samples taken in early never change after.
TEST_P(StatisticsOfChannels, EqualAPlainPassWhileTheStoreGrows) {
    const Case& c = GetParam();
    std::mt19937 rng(1234);
    std::vector<double> t(c.n);
    std::vector<float> a(c.n), b(c.n);
    for (std::size_t k = 0; k < c.n; ++k) {
        const double step = static_cast<double>(k) * 1e-3;
        t[k] = c.back_and_forth ? step + 2.0 * std::sin(static_cast<double>(k) * 0.01) : step;
        a[k] = c.value(k, rng);
        b[k] = -2.0f * a[k];
    }
    auto store = std::make_shared<Samples>(c.n);
    struct Asked {
        std::size_t i, j;
        Span time;
        Statistics of_run, within;
        bool to_the_end; // a span reaching past the last sample then
    };
    std::vector<Asked> early;
    Worst worst;
    std::size_t taken = 0;
    while (taken < c.n) {
        const std::size_t piece =
            std::min(c.n - taken, std::uniform_int_distribution<std::size_t>(1, c.n / 4)(rng));
        ASSERT_TRUE(store->append(t.data() + taken, a.data() + taken, b.data() + taken, piece));
        taken += piece;
        const Snapshot snap = Snapshot::of(store);
        ASSERT_EQ(snap.summary().times_sorted, !c.back_and_forth);
        for (int which = 0; which < 2; ++which) {
            const Channel ch = snap.channel(which);
            const float* v = which == 0 ? a.data() : b.data();
            for (int q = 0; q < 30; ++q) {
                // Short runs, runs over entries of a level or two, and most of all.
                const std::size_t longest = q % 3 == 0 ? 600 : q % 3 == 1 ? 20'000 : taken;
                const std::size_t length =
                    std::uniform_int_distribution<std::size_t>(0, std::min(longest, taken))(rng);
                const std::size_t i =
                    std::uniform_int_distribution<std::size_t>(0, taken - length)(rng);
                const std::size_t j = i + length;
                SCOPED_TRACE(std::to_string(i) + ".." + std::to_string(j) + " of " +
                             std::to_string(taken));
                const Statistics of_run = ch.statistics(i, j);
                expect_like(of_run, plain(v, i, j, [](std::size_t) { return true; }), worst);
                // A time span from a sample's time to a sample's time, a little
                // past one, or past every sample.
                const std::size_t last = j > i ? j - 1 : std::min(i, taken - 1);
                const double past = q % 4 == 1 ? 7e-4 : q % 4 == 3 ? 1e9 : 0.0;
                const Span time{t[std::min(i, last)], t[last] + past};
                const Statistics within = ch.statistics_within(time);
                expect_like(
                    within,
                    plain(v, 0, taken,
                          [&](std::size_t k) { return t[k] >= time.low && t[k] <= time.high; }),
                    worst);
                if (HasFatalFailure()) return;
                if (which == 0 && early.size() < 200)
                    early.push_back({i, j, time, of_run, within, time.high >= t[taken - 1]});
            }
        }
    }
    const Channel last = Snapshot::of(store).channel(0);
    for (const Asked& e : early) {
        EXPECT_TRUE(same(last.statistics(e.i, e.j), e.of_run)) << e.i << ".." << e.j;
        // Later samples lie in spans that reached past the last one, and
        // with times that go back, in any span.
        if (!c.back_and_forth && !e.to_the_end) {
            EXPECT_TRUE(same(last.statistics_within(e.time), e.within));
        }
    }
    EXPECT_TRUE(last.statistics_within({-1e9, -1e8}).count() == 0);
    worst.print();
}

INSTANTIATE_TEST_SUITE_P(Cases, StatisticsOfChannels, ::testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// A constant run's spread is exactly 0 at every level and its mean exactly
// the value, for runs within one entry and across all of them.
TEST(StatisticsIndex, ConstantRunsHaveNoSpread) {
    for (const float value : {0.0f, 3.25f, 1e6f + 0.0625f, -1e-30f, 3e38f}) {
        SCOPED_TRACE(value);
        const std::vector<float> v(300'001, value);
        StatisticsIndex index(v.size());
        ASSERT_TRUE(index.extend(v.data(), v.size()));
        for (const auto& [i, j] :
             {std::pair<std::size_t, std::size_t>{0, 1}, {3, 700}, {255, 70'000}, {0, 300'001}}) {
            Statistics s{index.moments(v.data(), i, j), 0, {value, value}};
            EXPECT_EQ(s.count(), j - i);
            EXPECT_EQ(s.mean(), double{value});
            EXPECT_EQ(s.standard_deviation(), 0.0);
            EXPECT_EQ(s.rms(), std::fabs(double{value}));
        }
    }
}

TEST(StatisticsIndex, RefusesSamplesBeyondItsRoom) {
    std::vector<float> v(10'000, 1.0f);
    StatisticsIndex index(1000);
    EXPECT_TRUE(index.extend(v.data(), 1000));
    EXPECT_FALSE(index.extend(v.data(), 10'000));
    EXPECT_EQ(index.covered(), 1000 / StatisticsIndex::block * StatisticsIndex::block);
    EXPECT_EQ(index.moments(v.data(), 0, 1000).count, 1000u); // what was taken stays usable
}

} // namespace
