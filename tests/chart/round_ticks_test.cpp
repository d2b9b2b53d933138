/*
 * Checks how an axis chooses round steps of 1, 2 or 5 times a power of ten, writes its labels and
 * places its ticks. The first tests pin the pieces with tables: the least step at or above a size,
 * the label of an index and the value it stands for. The later ones run round_ticks as a whole,
 * against full lists of labels and then over thousands of drawn spans, whose ticks are worked out
 * again from round_tick_value and pixel_position. Those share two label rooms with a simple text
 * measure, so label widths depend on no font.
 */
#include "chart/round_ticks.h"

#include "chart/View.h"
#include "chart/scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Grows evenly with the length, so the pixels of a label can be worked out by hand: "1000000.005"
// has 11 characters and takes 77.
int seven_per_character(const std::string& text) {
    return 7 * static_cast<int>(text.size());
}

// Labels as the axes write them, 7 pixels a character: stacked 13 rows high
// up the value axis, centred 3 pixels apart along the time axis; the plain
// form up to 84 pixels (12 characters).
const LabelRoom up{seven_per_character, 13, true, 0, 84};
const LabelRoom along{seven_per_character, 13, false, 3, 84};

TEST(RoundStep, TheLeastRoundStepAtOrAbove) {
    const struct {
        // The bound is inclusive: 0.05 gives {5, -2} itself, while 0.0500001 is already past it
        // and goes up to {1, -1}. Above 5 in a decade the answer is 1 of the next decade, so 7e11
        // gives {1, 12}.
        double least;
        RoundStep step;
    } cases[] = {
        {0.03, {5, -2}},   {0.05, {5, -2}},      {0.0500001, {1, -1}}, {12.5, {2, 1}},
        {1.0, {1, 0}},     {0.0999999, {1, -1}}, {0.1, {1, -1}},       {3e-5, {5, -5}},
        {7e11, {1, 12}},   {2.0, {2, 0}},        {2.0000001, {5, 0}},  {4e-300, {5, -300}},
        {1e300, {1, 300}}, {0.3, {5, -1}},
    };
    for (const auto& c : cases) {
        const RoundStep s = round_step_at_least(c.least);
        EXPECT_EQ(s, c.step) << c.least << ": " << s.mantissa << "e" << s.exponent;
    }
    // 1 → 2 → 5 → 10, in every decade.
    RoundStep s{1, -2};
    // The walk starts at 0.01, so the first size expected is the one after it. Sizes are compared
    // exactly: size() must give the same double as the decimal literal, with no error gathered
    // from step to step.
    const double sizes[] = {0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10};
    for (double size : sizes) {
        s = coarser(s);
        EXPECT_EQ(s.size(), size);
    }
}

TEST(RoundLabel, TheDigitsOfTheStep) {
    using N = Notation;
    // A label is index times step, with digits down to the decade of the step and no further. In
    // plain form 10 steps of {2, -1} read "2.0", keeping the zero so that neighbours have equal
    // decimals. In exponent form 201 steps of {5, 9} are 1.005e12: from decade 12 down to decade 9
    // makes three digits after the point. Zero carries no exponent.
    const struct {
        long long index;
        RoundStep step;
        Notation notation;
        const char* text;
    } cases[] = {
        {1, {5, -4}, N::plain, "0.0005"},
        {12, {2, -1}, N::plain, "2.4"},
        {10, {2, -1}, N::plain, "2.0"},
        {0, {2, -1}, N::plain, "0.0"},
        {0, {5, 1}, N::plain, "0"},
        {177, {1, 1}, N::plain, "1770"},
        {89, {2, 1}, N::plain, "1780"},
        {-3, {5, -1}, N::plain, "-1.5"},
        {-2, {1, -3}, N::plain, "-0.002"},
        {1000000001, {1, -3}, N::plain, "1000000.001"},
        {-14, {5, -1}, N::plain, "-7.0"},
        {3, {1, 2}, N::plain, "300"},
        {201, {5, 9}, N::exponent, "1.005e+12"},
        {200, {5, 9}, N::exponent, "1.000e+12"},
        {-10, {2, 11}, N::exponent, "-2.0e+12"},
        {-1, {2, 11}, N::exponent, "-2e+11"},
        {-1, {5, -8}, N::exponent, "-5e-08"},
        {0, {5, -8}, N::exponent, "0"},
        {3, {1, 120}, N::exponent, "3e+120"},
        {25, {1, -4}, N::exponent, "2.5e-03"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(round_label(c.index, c.step, c.notation), c.text)
            << c.index << " of " << c.step.mantissa << "e" << c.step.exponent;
}

// The value of a tick is the number its label writes, as a file's text of
// it is read: doubles for times, floats for values.
TEST(RoundTickValue, TheNumberTheLabelWrites) {
    EXPECT_EQ(round_tick_value(3, {1, -1}, Dimension::time), 0.3);
    // Shows why the value cannot be a plain product: in doubles 3 * 0.1 comes out just above 0.3,
    // and a sample read from the text "0.3" would then differ from its tick.
    EXPECT_NE(3 * 0.1, 0.3);
    EXPECT_EQ(round_tick_value(3, {1, -1}, Dimension::value), static_cast<double>(0.3f));
    // Floats near a million lie 1/16 apart, so 1000000.1 falls between .0625 and .125 and goes to
    // the nearer, .125.
    EXPECT_EQ(round_tick_value(10000001, {1, -1}, Dimension::value), 1000000.125);
    EXPECT_EQ(round_tick_value(-7, {5, 300}, Dimension::time), -3.5e301);
    // 3.5e301 fits a double but no float, so the value kind overflows to infinity where the time
    // kind above keeps the number.
    EXPECT_EQ(round_tick_value(7, {5, 300}, Dimension::value),
              std::numeric_limits<double>::infinity());
    EXPECT_EQ(round_tick_value(0, {2, 5}, Dimension::value), 0.0);
}

struct RoundCase {
    const char* name;
    Span span;
    int length;
    Dimension kind;
    // When false, the tick at 0 stays in the list with an empty label, so the labels expected
    // still hold an entry for it.
    bool label_zero;
    RoundStep step;
    std::vector<std::string> labels;
};

TEST(RoundTicks, StepsAndLabels) {
    const Dimension V = Dimension::value, T = Dimension::time;
    // The step starts from a twentieth of the span, rounded up: 1770 to 2020 gives 12.5 and so 20,
    // and the first multiple inside is 1780. It then widens until the labels fit. The million
    // seconds on 500 columns would take 0.005, about 51 pixels, but "1000000.005" needs 77 and a
    // gap of 3, so the step becomes 0.01. Exponents come in where a plain label passes 84 pixels:
    // 1000000000000 has 13 digits and takes 91.
    const RoundCase cases[] = {
        {"values 1.8 to 2.4",
         {1.8f, 2.4f},
         560,
         V,
         true,
         {5, -2},
         {"1.80", "1.85", "1.90", "1.95", "2.00", "2.05", "2.10", "2.15", "2.20", "2.25", "2.30",
          "2.35", "2.40"}},
        {"years 1770 to 2020 along 900 columns",
         {1770, 2020},
         900,
         T,
         false,
         {2, 1},
         {"1780", "1800", "1820", "1840", "1860", "1880", "1900", "1920", "1940", "1960", "1980",
          "2000", "2020"}},
        {"all negative", {-7.0f, -3.0f}, 640, V, true, {2, -1}, {"-7.0", "-6.8", "-6.6", "-6.4",
                                                                 "-6.2", "-6.0", "-5.8", "-5.6",
                                                                 "-5.4", "-5.2", "-5.0", "-4.8",
                                                                 "-4.6", "-4.4", "-4.2", "-4.0",
                                                                 "-3.8", "-3.6", "-3.4", "-3.2",
                                                                 "-3.0"}},
        {"across 0, time 0 unlabelled",
         {-5, 5},
         1024,
         T,
         false,
         {5, -1},
         {"-5.0", "-4.5", "-4.0", "-3.5", "-3.0", "-2.5", "-2.0", "-1.5", "-1.0", "-0.5", "",
          "0.5",  "1.0",  "1.5",  "2.0",  "2.5",  "3.0",  "3.5",  "4.0",  "4.5",  "5.0"}},
        {"across 0 near the top, zero labelled",
         {-9.5f, 0.7f},
         300,
         V,
         true,
         {1, 0},
         {"-9", "-8", "-7", "-6", "-5", "-4", "-3", "-2", "-1", "0"}},
        {"millisecond steps of a million seconds",
         {1e6, 1e6 + 0.049},
         900,
         T,
         true,
         {5, -3},
         {"1000000.000", "1000000.005", "1000000.010", "1000000.015", "1000000.020", "1000000.025",
          "1000000.030", "1000000.035", "1000000.040", "1000000.045"}},
        {"the same on 500 columns: wider steps for the labels",
         {1e6, 1e6 + 0.049},
         500,
         T,
         true,
         {1, -2},
         {"1000000.00", "1000000.01", "1000000.02", "1000000.03", "1000000.04"}},
        // Floats near a million lie 1/16 apart: steps of 0.05 would read
        // otherwise than the floats they are drawn at.
        {"values of a million: steps no finer than the floats",
         {1e6, 1e6 + 1},
         560,
         V,
         true,
         {1, -1},
         {"1000000.0", "1000000.1", "1000000.2", "1000000.3", "1000000.4", "1000000.5", "1000000.6",
          "1000000.7", "1000000.8", "1000000.9", "1000001.0"}},
        {"one float step: a single tick",
         {1000.0f, std::nextafter(1000.0f, 2000.0f)},
         640,
         V,
         true,
         {1, -4},
         {"1000.0000"}},
        {"a span around 1e12: exponents, as the plain digits are too wide",
         {1e12f, 1.1e12f},
         200,
         V,
         true,
         {1, 10},
         {"1.00e+12", "1.01e+12", "1.02e+12", "1.03e+12", "1.04e+12", "1.05e+12", "1.06e+12",
          "1.07e+12", "1.08e+12", "1.09e+12", "1.10e+12"}},
        {"across 0 around 1e12",
         {-2e12, 2e12},
         640,
         V,
         true,
         {2, 11},
         {"-2.0e+12", "-1.8e+12", "-1.6e+12", "-1.4e+12", "-1.2e+12", "-1.0e+12", "-8e+11",
          "-6e+11",   "-4e+11",   "-2e+11",   "0",        "2e+11",    "4e+11",    "6e+11",
          "8e+11",    "1.0e+12",  "1.2e+12",  "1.4e+12",  "1.6e+12",  "1.8e+12",  "2.0e+12"}},
        {"small numbers plain",
         {0.0f, 0.005f},
         300,
         V,
         true,
         {5, -4},
         {"0.0000", "0.0005", "0.0010", "0.0015", "0.0020", "0.0025", "0.0030", "0.0035", "0.0040",
          "0.0045", "0.0050"}},
        {"0..100 along 120 columns: steps wide enough for the labels",
         {0, 100},
         120,
         T,
         false,
         {2, 1},
         {"", "20", "40", "60", "80", "100"}},
        {"0..10 up 200 rows: a label every 13 rows or more",
         {0.0f, 10.0f},
         200,
         V,
         true,
         {1, 0},
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"seconds since 1970 along 1024 columns",
         {1.7e9, 1.7e9 + 600},
         1024,
         T,
         true,
         {5, 1},
         {"1700000000", "1700000050", "1700000100", "1700000150", "1700000200", "1700000250",
          "1700000300", "1700000350", "1700000400", "1700000450", "1700000500", "1700000550",
          "1700000600"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The kind also selects the room: values are labelled up the axis, where height counts,
        // and times along it, where width counts.
        const RoundTicks r =
            round_ticks(c.span, c.length, c.label_zero, c.kind, c.kind == V ? up : along);
        EXPECT_EQ(r.step, c.step) << r.step.mantissa << "e" << r.step.exponent;
        std::vector<std::string> labels;
        for (const Tick& t : r.ticks) labels.push_back(t.label);
        EXPECT_EQ(labels, c.labels);
    }
}

TEST(RoundTicks, NoneWhereNothingCanBeDrawn) {
    const float inf = std::numeric_limits<float>::infinity();
    // The ranges are refused for both kinds, since the pixel scale is a float either way: 639
    // pixels over 1e-38 is more than a float holds.
    const struct {
        const char* name;
        double low, high;
        int length;
    } cases[] = {
        {"range too small for a float scale", 0.0, 1e-38, 640},
        {"empty range", 5.0, 5.0, 640},
        {"reversed range", 5.0, 3.0, 640},
        {"not a number", 0.0, std::nan(""), 640},
        {"infinite end", 0.0, inf, 640},
        {"axis shorter than 20 pixels", 0.0, 10.0, 19},
    };
    for (const auto& c : cases)
        for (Dimension kind : {Dimension::value, Dimension::time})
            EXPECT_TRUE(round_ticks({c.low, c.high}, c.length, true, kind, up).ticks.empty())
                << c.name;
    // 20 pixels is the shortest axis with ticks, one more than the length refused above.
    EXPECT_FALSE(round_ticks({0.0, 10.0}, 20, true, Dimension::value, up).ticks.empty());
}

// Over arbitrary spans of both kinds: every tick lies where a sample written
// as its label is drawn, none that fits the axis is left out, the step is
// at least a twentieth of the span, neighbouring labels differ and keep
// apart, and exponents are written only where a plain label is too wide.
TEST(RoundTicks, EveryTickReadsAsTheNumberItIsDrawnAt) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> length(21, 2000);
    // Counts the spans with at least two ticks, as the checks between neighbours say nothing about
    // the others.
    int spans = 0, with_two = 0;
    while (spans < 6000) {
        // The running count deals out the cases. Even counts are values around the first or third
        // centre, odd counts times around the second or fourth. A span that is skipped leaves the
        // count alone, so the same kind and centre are drawn again.
        const Dimension kind = spans % 2 ? Dimension::time : Dimension::value;
        const int l = length(rng);
        const double centres[] = {unit(rng) * 2e3 - 1e3, -unit(rng) * 1e6, 1.7e9 + unit(rng) * 1e8,
                                  std::pow(10.0, unit(rng) * 30 - 10)};
        const double centre = centres[spans % 4];
        // Widths run from 1e-12 to 100 times the centre. The small addend keeps the width above
        // zero when the centre is close to 0.
        const double width = std::fabs(centre) * std::pow(10.0, -12 + unit(rng) * 14) + 1e-9;
        Span span{centre - width / 2, centre + width / 2};
        // Value axes have float ends. Narrowing can make both ends equal, and such a span is then
        // dropped by showable.
        if (kind == Dimension::value) span = {float(span.low), float(span.high)};
        if (!showable(kind, span, l)) continue;
        ++spans;
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << span.low << ".." << span.high
                                        << " on " << l << (spans % 2 ? " times" : " values"));
        const LabelRoom& room = spans % 3 ? up : along;
        const RoundTicks r = round_ticks(span, l, true, kind, room);
        const std::vector<Tick>& ticks = r.ticks;
        // Fewer where the step the numbers allow is wider than the span.
        with_two += ticks.size() >= 2;
        if (ticks.empty()) continue;
        // Steps of at least a twentieth of the span put at most 21 multiples inside it. One more
        // on each side may lie less than a pixel outside and still be truncated onto the first or
        // last pixel.
        ASSERT_LE(ticks.size(), 21u + 2u);
        EXPECT_GE(r.step.size(), (span.high - span.low) / 20.0);

        const float scale = pixel_scale(l, span.low, span.high);
        auto value = [&](long long i) { return round_tick_value(i, r.step, kind); };
        // The multiples just before the first tick and just after the last must fall off the axis;
        // otherwise a tick that fits was left out.
        EXPECT_LT(pixel_position(value(ticks.front().index - 1), span.low, scale), 0);
        EXPECT_GT(pixel_position(value(ticks.back().index + 1), span.low, scale), l - 1);
        bool exponents = false;
        bool too_wide = false;
        int end = 0;
        for (std::size_t k = 0; k < ticks.size(); ++k) {
            const Tick& t = ticks[k];
            EXPECT_EQ(t.value, value(t.index));
            EXPECT_EQ(t.position, pixel_position(t.value, span.low, scale));
            EXPECT_GE(t.position, 0);
            EXPECT_LE(t.position, l - 1);
            // Read as a file's number is read, the label is the tick's value.
            const double read = std::strtod(t.label.c_str(), nullptr);
            EXPECT_EQ(kind == Dimension::value ? double(float(read)) : read, t.value) << t.label;
            // Both flags gather over the whole axis, because one label that is too wide in plain
            // form switches all of them to exponents. A lone "0" shows no exponent, so a single
            // label could not decide it.
            exponents = exponents || t.label.find('e') != std::string::npos;
            too_wide = too_wide || seven_per_character(
                                       round_label(t.index, r.step, Notation::plain)) > room.widest;
            const int w = seven_per_character(t.label);
            // Up the axis a label takes its height from the tick onwards; along it the text is
            // centred, so "20", 14 pixels wide, begins 7 before its tick.
            const int begin = room.vertical ? t.position : t.position - w / 2;
            if (k > 0) {
                EXPECT_GT(t.index, ticks[k - 1].index);
                EXPECT_NE(t.label, ticks[k - 1].label);
                EXPECT_GE(begin, end + room.gap) << t.label << " after " << ticks[k - 1].label;
            }
            // Kept for the next round, where the following label must begin at least the room's
            // gap after this end.
            end = room.vertical ? t.position + room.height : begin + w;
        }
        EXPECT_EQ(exponents, too_wide);
    }
    // Guards against a run that passes because hardly any span had neighbours to compare: more
    // than 5400 of the 6000 must have two ticks.
    EXPECT_GT(with_two, spans * 9 / 10);
}

} // namespace
