#include "chart/measurement.h"

#include "support/snapshot_of.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Times 0 to 9 s; a has a gap at 2 s, b is constant.
const std::vector<double> times = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
const std::vector<float> a = {1, 2, NAN, 4, 5, 6, 7, 8, 9, 10};
const std::vector<float> b(10, 3.0f);
const std::array<MeasuredChannel, 2> both{{{"V1", "mV", true}, {"V2", "", true}}};

// Between the cursors: their times to the digits of a column (0.1 s here),
// the values at the nearest samples with ΔV, and the statistics of the
// samples between, a missing value left out and counted; cursors in either
// order measure the same samples.
TEST(Measurement, BetweenTheCursors) {
    const Snapshot s = snapshot_of(times, a, b);
    MeasurementAsked asked;
    asked.t1 = 1.2;
    asked.t2 = 4.6;
    asked.pixel_time = 0.1;
    EXPECT_EQ(measurement_lines(s, asked, both),
              (Lines{"t1 = 1.2 s   t2 = 4.6 s   \u0394t = 3.4 s   1/\u0394t = 0.294118 Hz",
                     "V1 [mV]:   at t1 2   at t2 6   \u0394V 4",
                     "  n = 2 (1 missing)   min 4   max 5   p-p 1   mean 4.5   RMS 4.52769   "
                     "\u03c3 0.5",
                     "V2:   at t1 3   at t2 3   \u0394V 0",
                     "  n = 3   min 3   max 3   p-p 0   mean 3   RMS 3   \u03c3 0"}));

    std::swap(asked.t1, asked.t2);
    const Lines swapped = measurement_lines(s, asked, both);
    ASSERT_EQ(swapped.size(), 5u);
    EXPECT_EQ(swapped[0], "t1 = 4.6 s   t2 = 1.2 s   \u0394t = -3.4 s   1/\u0394t = -0.294118 Hz");
    EXPECT_EQ(swapped[2], "  n = 2 (1 missing)   min 4   max 5   p-p 1   mean 4.5   RMS 4.52769   "
                          "\u03c3 0.5");

    // Only the graphs shown; a span with only a missing value has no figures.
    asked.t1 = 1.9;
    asked.t2 = 2.1;
    EXPECT_EQ(
        measurement_lines(s, asked, {{{"V1", "mV", true}, {"V2", "", false}}}),
        (Lines{"t1 = 1.9 s   t2 = 2.1 s   \u0394t = 0.2 s   1/\u0394t = 5 Hz",
               "V1 [mV]:   at t1 \u2013   at t2 \u2013   \u0394V \u2013", "  n = 0 (1 missing)"}));
    EXPECT_EQ(measurement_lines(Snapshot{}, asked, both), Lines{});
}

// One cursor gives its time and the values there; none, with the span in
// view, that span's statistics. Times without a unit of seconds give 1/Δt
// without Hz; dates give date-times, and Δt as a duration.
TEST(Measurement, OneCursorTheSpanInViewAndOtherTimes) {
    const Snapshot s = snapshot_of(times, a, b);
    MeasurementAsked asked;
    asked.t2 = 4.6;
    asked.pixel_time = 0.01;
    EXPECT_EQ(measurement_lines(s, asked, both),
              (Lines{"t2 = 4.60 s", "V1 [mV]:   at t2 6", "V2:   at t2 3"}));

    asked.t2.reset();
    asked.in_view = {0.5, 9};
    asked.pixel_time = 1;
    EXPECT_EQ(measurement_lines(s, asked, {{{"V1", "mV", false}, {"V2", "", true}}}),
              (Lines{"in view: 0 s to 9 s   \u0394t = 8 s",
                     "V2:", "  n = 9   min 3   max 3   p-p 0   mean 3   RMS 3   \u03c3 0"}));

    asked.t1 = 2;
    asked.t2 = 6;
    asked.time_unit = "";
    EXPECT_EQ(measurement_lines(s, asked, both).at(0),
              "t1 = 2   t2 = 6   \u0394t = 4   1/\u0394t = 0.25");

    const Snapshot dated = snapshot_of({1700000000, 1700003725.3}, {1, 2}, {3, 4});
    asked.t1 = 1700000000;
    asked.t2 = 1700003725.3;
    asked.pixel_time = 0.1;
    asked.reading = TimeReading::date;
    EXPECT_EQ(measurement_lines(dated, asked, both).at(0),
              "t1 = 2023-11-14 22:13:20.0   t2 = 2023-11-14 23:15:25.3   \u0394t = 1 h 02 min "
              "05.3 s   1/\u0394t = 0.000268435 Hz");

    // Any year, as the time axis writes them; past the calendar, seconds.
    asked.t1 = 253402300800;
    asked.t2 = 1e17;
    asked.pixel_time = 1;
    const std::string head = measurement_lines(dated, asked, both).at(0);
    EXPECT_EQ(head.rfind("t1 = 10000-01-01 00:00:00   t2 = 100000000000000000   \u0394t = ", 0), 0u)
        << head;
}

TEST(Measurement, DurationsAsPeopleWriteThem) {
    const struct {
        double seconds;
        int decimals;
        const char* want;
    } cases[] = {
        {5.3, 1, "5.3 s"},          {0.25, 2, "0.25 s"},
        {125.3, 1, "2 min 05.3 s"}, {3725.3, 1, "1 h 02 min 05.3 s"},
        {59.96, 1, "1 min 00.0 s"}, // rounded before it is parted
        {-90, 0, "-1 min 30 s"},    {90061, 0, "1 d 01 h 01 min 01 s"},
        {NAN, 1, "\u2013"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(duration_text(c.seconds, c.decimals), c.want) << c.seconds;
}

} // namespace
