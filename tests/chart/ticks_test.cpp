/*
 * Checks the ticks of an axis divided into twentieths of its span, and the digits their labels
 * need. The first tests cover the text alone: tick_label writes a number with a given count of
 * significant digits, and label_precision finds the least count that tells neighbours apart. The
 * rest call axis_ticks, which brings both together with positions in pixels, on tables of known
 * axes and then on drawn ranges where each tick is computed again from its index. Values count in
 * float and times in double, and the expected numbers follow that difference throughout.
 */
#include "chart/ticks.h"

#include "chart/View.h"
#include "chart/scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(TickLabel, GeneralNotationWithThreeDigits) {
    // Three significant digits, with trailing zeros dropped. The form is chosen after rounding:
    // 999.6 rounds to 1000, which needs four digits before the point, and so reads "1e+03", while
    // 999 stays plain. At the small end 0.0001 is still plain and 0.00001 is not.
    const struct {
        float value;
        const char* text;
    } cases[] = {{0.25f, "0.25"},   {12.34f, "12.3"}, {999.0f, "999"},     {1500.0f, "1.5e+03"},
                 {0.0f, "0"},       {-0.5f, "-0.5"},  {0.0001f, "0.0001"}, {0.00001f, "1e-05"},
                 {999.6f, "1e+03"}, {-7.0f, "-7"},    {1e38f, "1e+38"},    {0.1f, "0.1"}};
    for (const auto& c : cases) EXPECT_EQ(tick_label(c.value, 3), c.text) << c.value;
}

TEST(TickLabel, AgreesWithAStreamWritingTheFloat) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> mantissa(-10.0f, 10.0f);
    std::uniform_int_distribution<int> exponent(-8, 8);
    for (int i = 0; i < 5000; ++i) {
        // Scaling by a power of ten spreads the floats over many decades, so that both the plain
        // and the exponent form come up.
        const float v = mantissa(rng) * std::pow(10.0f, static_cast<float>(exponent(rng)));
        // Three is the least precision that label_precision gives and nine its limit for floats,
        // enough to tell any two floats apart.
        for (int precision : {3, 5, 9}) {
            std::ostringstream stream;
            // A stream in its default format chooses between plain and exponent form by the same
            // rule, which makes it an independent reference.
            stream << std::setprecision(precision) << v;
            ASSERT_EQ(tick_label(v, precision), stream.str()) << v;
        }
    }
}

TEST(LabelPrecision, LeastThatTellsNeighboursApart) {
    // The search starts at three digits and stops once neighbours that differ also read
    // differently. With four digits 229.9f and 229.95f both read 229.9, so that axis needs five.
    // The closest pair decides for the whole list: 1000.2 and 1000.25 ask for six although 1 and 2
    // would do with one.
    const struct {
        const char* name;
        std::vector<double> values;
        int precision;
    } cases[] = {
        {"three digits suffice", {0.0f, 0.5f, 1.0f, 1.5f}, 3},
        {"no values", {}, 3},
        {"230 230 230 at three digits", {229.9f, 229.95f, 230.0f, 230.05f}, 5},
        {"only one pair needs more", {1.0f, 2.0f, 1000.2f, 1000.25f}, 6},
        {"equal values cannot be told apart and do not count", {7.0f, 7.0f, 8.0f}, 3},
        // 100000016 and 100000024 both read 1.0000002e+08 with eight digits.
        {"nine digits for floats one step apart", {100000016.0f, 100000024.0f}, 9},
        {"no more than nine for floats", {1.0, 1.0 + 1e-12}, 9},
    };
    // Without a second argument the limit is the nine digits of a float, which is why 1 and 1 +
    // 1e-12 stop there although they still read alike.
    for (const auto& c : cases) EXPECT_EQ(label_precision(c.values), c.precision) << c.name;
}

TEST(LabelPrecision, TimesUpToSeventeenDigits) {
    // Epoch seconds use ten digits before the point, and the decimals come on top: milliseconds
    // make 13, microseconds 16. Neighbouring doubles there are about 2.4e-7 apart and take all 17.
    // In the list around 1.0 the addend 1e-16 is lost in rounding, so the first two values are
    // equal and do not count.
    const struct {
        const char* name;
        std::vector<double> values;
        int precision;
    } cases[] = {
        {"whole seconds since 1970", {1700000000.0, 1700000002.0, 1700000004.0}, 10},
        {"milliseconds since 1970", {1700000000.001, 1700000000.002}, 13},
        {"ten microseconds since 1970", {1700000000.00001, 1700000000.00002}, 15},
        {"microseconds since 1970", {1700000000.000001, 1700000000.000002}, 16},
        {"neighbouring doubles since 1970", {1700000000.0, std::nextafter(1700000000.0, 2e9)}, 17},
        {"no more than seventeen", {1.0, 1.0 + 1e-16, 1.0 + 2.3e-16}, 17},
        {"small times", {0.25, 0.5}, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(label_precision(c.values, time_label_max_precision), c.precision) << c.name;
}

struct TickCase {
    const char* name;
    float min, max;
    int length;
    bool label_zero;
    // The tick's value divided by the step, counted from 0 and not from the start of the axis:
    // 1000 in steps of 0.05 is index 20000.
    long long first_index;
    std::vector<int> positions;
    // An empty text marks the tick at 0 when label_zero is false; its position is still expected.
    std::vector<std::string> labels;
};

// Multiples of 639 / 20 = 31.95, cut down to whole pixels: the third is 95.85 and gives 95. These
// two lists must stay above tick_cases, which copies them while the file's globals are initialised
// in order.
const std::vector<int> every_31_9 = {0,   31,  63,  95,  127, 159, 191, 223, 255, 287, 319,
                                     351, 383, 415, 447, 479, 511, 543, 575, 607, 639};
// Multiples of 1023 / 20 = 51.15; the seventh is 358.05, which is why the gap there is 52 and not
// 51.
const std::vector<int> every_51_15 = {0,   51,  102, 153, 204, 255, 306, 358, 409, 460, 511,
                                      562, 613, 664, 716, 767, 818, 869, 920, 971, 1023};

// The ranges mostly begin on a multiple of the step; 0.3 to 10.3 does not, so its first tick is
// 0.5 at 0.2 * 102.3 = 20.46, pixel 20, and only 20 ticks fit. In the last case 1000 divided by
// the exact step is 327680000, yet the first index is 14 lower: the step rounded to float is
// slightly too large, and products a little under 1000 still round to 1000.
const std::vector<TickCase> tick_cases = {
    {"0..10 on 640", 0.0f, 10.0f, 640, true, 0, every_31_9, {"0", "0.5", "1", "1.5", "2", "2.5",
                                                             "3", "3.5", "4", "4.5", "5", "5.5",
                                                             "6", "6.5", "7", "7.5", "8", "8.5",
                                                             "9", "9.5", "10"}},
    {"-5..5 on 640", -5.0f, 5.0f, 640, true, -10, every_31_9, {"-5", "-4.5", "-4", "-3.5",
                                                               "-3", "-2.5", "-2", "-1.5",
                                                               "-1", "-0.5", "0",  "0.5",
                                                               "1",  "1.5",  "2",  "2.5",
                                                               "3",  "3.5",  "4",  "4.5",
                                                               "5"}},
    {"0..100 on 1024, zero unlabelled",
     0.0f,
     100.0f,
     1024,
     false,
     0,
     every_51_15,
     {"",   "5",  "10", "15", "20", "25", "30", "35", "40", "45", "50",
      "55", "60", "65", "70", "75", "80", "85", "90", "95", "100"}},
    {"2..12 starts at 2, not at 0",
     2.0f,
     12.0f,
     1024,
     false,
     4,
     every_51_15,
     {"2",   "2.5", "3",   "3.5", "4",   "4.5", "5",    "5.5", "6",    "6.5", "7",
      "7.5", "8",   "8.5", "9",   "9.5", "10",  "10.5", "11",  "11.5", "12"}},
    {"100..110", 100.0f, 110.0f, 640, true, 200, every_31_9, {"100", "100.5", "101", "101.5",
                                                              "102", "102.5", "103", "103.5",
                                                              "104", "104.5", "105", "105.5",
                                                              "106", "106.5", "107", "107.5",
                                                              "108", "108.5", "109", "109.5",
                                                              "110"}},
    {"1000..1001 walks from index 20000",
     1000.0f,
     1001.0f,
     640,
     true,
     20000,
     every_31_9,
     {"1000",    "1000.05", "1000.1",  "1000.15", "1000.2",  "1000.25", "1000.3",
      "1000.35", "1000.4",  "1000.45", "1000.5",  "1000.55", "1000.6",  "1000.65",
      "1000.7",  "1000.75", "1000.8",  "1000.85", "1000.9",  "1000.95", "1001"}},
    {"229.5..230.5 needs five digits",
     229.5f,
     230.5f,
     640,
     true,
     4590,
     every_31_9,
     {"229.5",  "229.55", "229.6",  "229.65", "229.7",  "229.75", "229.8",
      "229.85", "229.9",  "229.95", "230",    "230.05", "230.1",  "230.15",
      "230.2",  "230.25", "230.3",  "230.35", "230.4",  "230.45", "230.5"}},
    {"all negative", -7.0f, -3.0f, 1024, false, -35, every_51_15, {"-7",   "-6.8", "-6.6", "-6.4",
                                                                   "-6.2", "-6",   "-5.8", "-5.6",
                                                                   "-5.4", "-5.2", "-5",   "-4.8",
                                                                   "-4.6", "-4.4", "-4.2", "-4",
                                                                   "-3.8", "-3.6", "-3.4", "-3.2",
                                                                   "-3"}},
    {"ends between ticks",
     0.3f,
     10.3f,
     1024,
     false,
     1,
     {20,  71,  122, 173, 225, 276, 327, 378, 429, 480,
      531, 583, 634, 685, 736, 787, 838, 890, 941, 992},
     {"0.5", "1", "1.5", "2", "2.5", "3", "3.5", "4", "4.5", "5",
      "5.5", "6", "6.5", "7", "7.5", "8", "8.5", "9", "9.5", "10"}},
    {"one float step: one tick per value",
     1000.0f,
     std::nextafter(1000.0f, 2000.0f),
     640,
     true,
     327679986,
     {0, 639},
     {"1000", "1000.0001"}},
};

TEST(AxisTicks, PositionsAndLabels) {
    for (const auto& c : tick_cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Tick> ticks =
            axis_ticks({c.min, c.max}, c.length, c.label_zero, Dimension::value);
        // Ends the test here, since front() on an empty vector is undefined.
        ASSERT_FALSE(ticks.empty());
        EXPECT_EQ(ticks.front().index, c.first_index);
        // Gathered into whole lists, so that a failure prints the full axis and not a single tick.
        std::vector<int> positions;
        std::vector<std::string> labels;
        for (const Tick& t : ticks) {
            positions.push_back(t.position);
            labels.push_back(t.label);
        }
        EXPECT_EQ(positions, c.positions);
        EXPECT_EQ(labels, c.labels);
    }
}

TEST(AxisTicks, NoneWhereNothingCanBeDrawn) {
    const float inf = std::numeric_limits<float>::infinity();
    // Each range is tried with both kinds, because the pixel scale is a float even when the ends
    // are doubles. The last one is eight of the smallest floats wide, and a twentieth of that
    // rounds to 0.
    const struct {
        const char* name;
        float min, max;
        int length;
    } cases[] = {
        {"range too small for a float scale", 0.0f, 1e-38f, 640},
        {"empty range", 5.0f, 5.0f, 640},
        {"reversed range", 5.0f, 3.0f, 640},
        {"not a number", 0.0f, std::nanf(""), 640},
        {"infinite end", 0.0f, inf, 640},
        {"axis shorter than 20 pixels", 0.0f, 10.0f, 19},
        {"step below the smallest float", 0.0f, 1e-45f * 8, 640},
    };
    for (const auto& c : cases)
        for (Dimension kind : {Dimension::value, Dimension::time})
            EXPECT_TRUE(axis_ticks({c.min, c.max}, c.length, true, kind).empty()) << c.name;
    // The shortest axis with ticks.
    EXPECT_FALSE(axis_ticks({0.0, 10.0}, 20, true, Dimension::value).empty());
    EXPECT_FALSE(axis_ticks({0.0, 10.0}, 20, true, Dimension::time).empty());
}

// Over arbitrary ranges: every tick lies where a sample of its value is drawn,
// no tick that fits the axis is left out, and neighbouring labels differ.
TEST(AxisTicks, ExactlyTheTicksThatFitTheAxis) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> centre(-1e6, 1e6);
    // Widths from 1e-4 to 1e7. Near a million floats are 1/16 apart, so many narrow draws collapse
    // to a single float and are skipped below.
    std::uniform_real_distribution<double> log_width(-4, 7);
    std::uniform_int_distribution<int> length(21, 2000);
    for (int n = 0; n < 3000; ++n) {
        const float min = static_cast<float>(centre(rng));
        const float max = static_cast<float>(min + std::pow(10.0, log_width(rng)));
        if (!(max > min)) continue; // narrower than the floats there
        const int l = length(rng);
        SCOPED_TRACE(testing::Message() << min << ".." << max << " on " << l);
        const std::vector<Tick> ticks = axis_ticks({min, max}, l, true, Dimension::value);
        ASSERT_FALSE(ticks.empty());
        // 21 within the range, and at most one each side less than a pixel beyond it.
        ASSERT_LE(ticks.size(), 23u);

        const float scale = pixel_scale(l, min, max);
        // Repeats the arithmetic of a value axis: the difference is taken in double and the step
        // rounded to float once. Keeping the step in double would give other indexes far from 0.
        const float step = static_cast<float>((static_cast<double>(max) - min) / 20.0);
        // The product is formed in double and only the result rounded to float, so an index beyond
        // the 24 bits of a float loses nothing before it is multiplied.
        auto value = [step](long long i) {
            return static_cast<float>(i * static_cast<double>(step));
        };
        EXPECT_LT(pixel_position(value(ticks.front().index - 1), min, scale), 0);
        // Several indexes can round to the same float when the step is finer than the floats
        // there, and such a run gives one tick, under its first index. The loop passes over the
        // rest of the run, so that the next value that differs is the one tested against the end.
        long long after = ticks.back().index + 1;
        while (value(after) == ticks.back().value) ++after;
        EXPECT_GT(pixel_position(value(after), min, scale), l - 1);
        for (size_t k = 0; k < ticks.size(); ++k) {
            const Tick& t = ticks[k];
            EXPECT_EQ(t.value, value(t.index));
            EXPECT_EQ(t.position, pixel_position(t.value, min, scale));
            EXPECT_GE(t.position, 0);
            EXPECT_LE(t.position, l - 1);
            if (k > 0) {
                // Indexes rise but may jump, as those that repeat a float are left out.
                EXPECT_GT(t.index, ticks[k - 1].index);
                // Two ticks may share a pixel: on an axis of 21 the step is one pixel, and ticks
                // at -0.5 and 0.5 both truncate to 0.
                EXPECT_GE(t.position, ticks[k - 1].position);
                EXPECT_NE(t.label, ticks[k - 1].label);
            }
        }
    }
}

// Seconds since 1970: ticks every 2 s read as whole seconds.
TEST(AxisTicks, EpochSecondsReadInFull) {
    const std::vector<Tick> ticks = axis_ticks({1.7e9, 1.7e9 + 40.0}, 1024, false, Dimension::time);
    // A step of 40 / 20 = 2 s starting on a multiple of 2 gives both ends a tick, hence 21.
    ASSERT_EQ(ticks.size(), 21u);
    std::vector<int> positions;
    for (std::size_t k = 0; k < ticks.size(); ++k) {
        EXPECT_EQ(ticks[k].value, 1.7e9 + 2.0 * k);
        // The expected text is built from integers, so no rounding of a double can creep into it.
        EXPECT_EQ(ticks[k].label, std::to_string(1700000000 + 2 * k));
        positions.push_back(ticks[k].position);
    }
    EXPECT_EQ(ticks[1].label, "1700000002");
    // The same pixels as 0..100 on 1024, since positions depend only on the share of the span.
    EXPECT_EQ(positions, every_51_15);
}

TEST(AxisTicks, NarrowTimeSpansAtEpochSecondsToldApart) {
    // Only the first labels are spelled out. The precision follows the step: 0.02 s gives steps of
    // a millisecond and 13 digits, a quarter of a millisecond takes 14. Trailing zeros are
    // dropped, so a tick on the whole second reads "1700000000".
    const struct {
        const char* name;
        Span span;
        int length;
        std::vector<std::string> first_labels;
    } cases[] = {
        {"milliseconds",
         {1.7e9, 1.7e9 + 0.02},
         1024,
         {"1700000000", "1700000000.001", "1700000000.002"}},
        {"off the whole second",
         {1.7e9 + 0.5, 1.7e9 + 0.52},
         1024,
         {"1700000000.5", "1700000000.501", "1700000000.502"}},
        // About the narrowest showable span on a 320-pixel chart. 0.005 s
        // after 1.7e9 is no double: the ticks fall on multiples of a
        // twentieth of the span there is, 0.25000572 ms.
        {"quarter milliseconds",
         {1.7e9, 1.7e9 + 0.005},
         320,
         {"1700000000.0001", "1700000000.0003", "1700000000.0006"}},
        {"a minute before 1970", {-60.0, 0.0}, 1024, {"-60", "-57", "-54"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Tick> ticks = axis_ticks(c.span, c.length, true, Dimension::time);
        // Must hold before the loop below, which indexes the ticks by the labels expected.
        ASSERT_GE(ticks.size(), c.first_labels.size());
        for (std::size_t k = 0; k < c.first_labels.size(); ++k)
            EXPECT_EQ(ticks[k].label, c.first_labels[k]);
        // For the ticks past the spelled-out ones it is enough that neighbours read differently.
        for (std::size_t k = 1; k < ticks.size(); ++k)
            EXPECT_NE(ticks[k].label, ticks[k - 1].label);
    }
}

TEST(AxisTicks, TimesCountInDoubleWhereValuesCountInFloat) {
    // A step of 1/20 s is no float: the value axis rounds its ticks to floats,
    // the time axis keeps the double.
    const std::vector<Tick> values = axis_ticks({0.0, 1.0}, 1024, true, Dimension::value);
    // The same span with the other kind, so a difference between the two lists comes from the
    // number type alone.
    const std::vector<Tick> times = axis_ticks({0.0, 1.0}, 1024, true, Dimension::time);
    ASSERT_EQ(values.size(), times.size());
    EXPECT_EQ(values[3].value, static_cast<double>(static_cast<float>(3 * 0.05f)));
    // The expected product is deliberately not the literal 0.15: a tick here is index times step,
    // and in double that comes out slightly above it.
    EXPECT_EQ(times[3].value, 3 * 0.05);
    for (std::size_t k = 0; k < times.size(); ++k) {
        // The difference between float and double lies far beyond the digits shown, so both axes
        // read "0.15" and fall on the same pixel.
        EXPECT_EQ(values[k].label, times[k].label);
        EXPECT_EQ(values[k].position, times[k].position);
    }
}

// Time spans anywhere a chart shows them: every tick lies where a sample of
// its time is drawn, none that fits the axis is left out, and neighbouring
// labels differ and read close to their ticks.
TEST(AxisTicks, ExactlyTheTimeTicksThatFitTheAxis) {
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> length(21, 2000);
    int spans = 0;
    while (spans < 5000) {
        const int l = length(rng);
        // Three regions taken in turn: around 0, epoch seconds, and magnitudes from 1 up to 1e30.
        const double centres[] = {unit(rng) * 2e3 - 1e3, 1.7e9 + unit(rng) * 1e8,
                                  std::pow(10.0, unit(rng) * 30)};
        const double centre = centres[spans % 3];
        // From 1e-16 of the centre up to its full size. The narrowest vanish in the rounding of
        // the ends, and the loop draws again without counting them.
        const double width = std::fabs(centre) * std::pow(10.0, -16 + unit(rng) * 16) + 1e-12;
        const Span span{centre - width / 2, centre + width / 2};
        if (!showable(Dimension::value, span, l)) continue;
        ++spans;
        SCOPED_TRACE(testing::Message()
                     << std::setprecision(17) << span.low << ".." << span.high << " on " << l);
        const std::vector<Tick> ticks = axis_ticks(span, l, true, Dimension::time);
        // A span of twenty steps holds at least 20 multiples wherever it begins, and 21 when it
        // begins on one. The upper bound allows one more on each side that truncates onto an end
        // pixel.
        ASSERT_GE(ticks.size(), 20u);
        ASSERT_LE(ticks.size(), 23u);

        const float scale = pixel_scale(l, span.low, span.high);
        const double step = (span.high - span.low) / 20.0;
        // No rounding to float here, unlike the value axis, so the index after the last tick can
        // be tested directly, with no run of equal values to pass over.
        auto value = [step](long long i) { return static_cast<double>(i) * step; };
        EXPECT_LT(pixel_position(value(ticks.front().index - 1), span.low, scale), 0);
        EXPECT_GT(pixel_position(value(ticks.back().index + 1), span.low, scale), l - 1);
        for (size_t k = 0; k < ticks.size(); ++k) {
            const Tick& t = ticks[k];
            EXPECT_EQ(t.value, value(t.index));
            EXPECT_EQ(t.position, pixel_position(t.value, span.low, scale));
            EXPECT_GE(t.position, 0);
            EXPECT_LE(t.position, l - 1);
            // A label has only as many digits as it takes to differ from its neighbours, so it may
            // be off its tick, but by no more than one step.
            EXPECT_NEAR(std::strtod(t.label.c_str(), nullptr), t.value, step) << t.label;
            if (k > 0) {
                // Indexes follow one another without a gap, where value axes may skip some.
                EXPECT_EQ(t.index, ticks[k - 1].index + 1);
                EXPECT_GE(t.position, ticks[k - 1].position);
                EXPECT_NE(t.label, ticks[k - 1].label);
            }
        }
    }
}

} // namespace
