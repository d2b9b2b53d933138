/*
 * Checks the text written for calendar times: tick labels, the date that goes with them,
 * date-times to a given number of decimals, and the readout of a sample among its neighbours.
 * Times are doubles counting seconds from 1970-01-01 00:00:00, built with at() or given as plain
 * numbers. The rows aim at the places where such text is hard to get right: midnight, the turn of
 * a year, times before 1970, years below 1 or past 9999, fractions no double holds, and both ends
 * of the calendar. A time outside the calendar is expected to give an empty string.
 */
#include "chart/calendar_text.h"

#include "chart/calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <optional>

namespace {

using U = CalendarUnit;

// Parts left out mean 00:00:00. Years run through 0 into negative numbers, so at(0, 1, 1) is the
// day after at(-1, 12, 31).
double at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
          double fraction = 0.0) {
    return epoch_seconds({{year, month, day}, hour, minute, second, fraction});
}

// A whole second, so that rows can add a fraction to it. Doubles of this size lie 2^-22 s, about
// 2.4e-7 s, apart: adding 0.5 or 0.125 is exact, adding 0.07 is not.
const double friday = at(2024, 1, 5, 10, 5, 30); // 2024-01-05 10:05:30

// A tick where something larger begins is labelled with that instead: a one-day step reads "Jan
// 05" but "2025" on 1 January, and a step within the day reads the date at midnight. On 1 January
// such a step still gives "Jan 01", not the year. A thousandth of a second past midnight the clock
// is back.
TEST(CalendarLabel, EachStepShowsWhatChanges) {
    const struct {
        // Unit, count and, below a second, decimals: {U::subsecond, 5, 3} is 5 * 10^-3 s and its
        // labels have three decimals. For steps of seconds the count decides whether seconds are
        // written: 300 is whole minutes and gives "10:05", 30 gives "10:05:30".
        CalendarStep step;
        // The calendar includes calendar_begin but not calendar_end: the first has a label, the
        // second gives "", as does a NaN.
        double seconds;
        const char* label;
    } cases[] = {
        {{U::year, 1}, at(2024, 1, 1), "2024"},
        {{U::year, 1000}, at(1000, 1, 1), "1000"},
        {{U::year, 1}, at(1, 1, 1), "1"},
        {{U::year, 1}, at(0, 1, 1), "0"},
        {{U::year, 1}, at(-1, 1, 1), "-1"},
        {{U::year, 5000}, at(10000, 1, 1), "10000"},
        {{U::month, 1}, at(0, 1, 1), "Jan 0"},
        {{U::day, 1}, at(10000, 1, 1), "10000"},
        {{U::year, 500000000}, calendar_begin, "-999999999"},
        {{U::month, 1}, at(2024, 2, 1), "Feb"},
        {{U::month, 3}, at(2024, 10, 1), "Oct"},
        {{U::month, 1}, at(2024, 1, 1), "Jan 2024"}, // the year where it begins
        {{U::day, 1}, at(2024, 1, 5), "Jan 05"},
        {{U::day, 2}, at(2023, 12, 31), "Dec 31"},
        {{U::day, 1}, at(2024, 2, 29), "Feb 29"},
        {{U::day, 5}, at(2025, 1, 1), "2025"}, // the year that begins
        {{U::second, 3600}, at(2024, 1, 5, 10), "10:00"},
        {{U::second, 300}, at(2024, 1, 5, 10, 5), "10:05"},
        {{U::second, 10800}, at(2024, 1, 6), "Jan 06"}, // midnight: the day that begins
        {{U::second, 30}, friday, "10:05:30"},
        {{U::second, 1}, at(2024, 1, 5, 23, 59, 59), "23:59:59"},
        {{U::second, 1}, at(2024, 1, 1), "Jan 01"},
        {{U::subsecond, 5, 1}, friday + 0.5, "10:05:30.5"},
        {{U::subsecond, 2, 1}, friday, "10:05:30.0"},
        {{U::subsecond, 5, 3}, friday + 0.125, "10:05:30.125"},
        {{U::subsecond, 1, 2}, friday + 0.07, "10:05:30.07"}, // 0.07 is no double
        {{U::subsecond, 1, 6}, 1700000000.000001, "22:13:20.000001"},
        {{U::subsecond, 1, 3}, at(2024, 1, 6), "Jan 06"},
        {{U::subsecond, 1, 3}, at(2024, 1, 6) + 0.001, "00:00:00.001"},
        // Before 1970, from the second that has begun.
        {{U::subsecond, 1, 3}, -0.125, "23:59:59.875"},
        {{U::subsecond, 1, 7}, -1e-7, "23:59:59.9999999"},
        // Near 1970 the doubles tell far smaller steps apart.
        {{U::subsecond, 1, 20}, 3e-20, "00:00:00.00000000000000000003"},
        {{U::subsecond, 1, 20}, -3e-20, "23:59:59.99999999999999999997"},
        {{U::subsecond, 5, 31}, 1e-20 + 5e-31, "00:00:00.0000000000000000000100000000005"},
        {{U::second, 1}, 253402300800.0 - 1, "23:59:59"},
        {{U::second, 4}, calendar_end - 4, "23:59:56"},
        // Outside the calendar.
        {{U::second, 1}, calendar_end, ""},
        {{U::year, 1}, calendar_begin - 86400.0 * 366, ""},
        {{U::second, 1}, std::nan(""), ""},
    };
    // Seventeen significant digits tell any two doubles apart; with the stream's default of six, a
    // failure would print times in 2024 as 1.70445e+09.
    for (const auto& c : cases)
        EXPECT_EQ(calendar_label(c.step, c.seconds), c.label) << std::setprecision(17) << c.seconds;
}

// The context supplies what the labels leave out: the whole date for steps within a day, the year
// for days and months, and nothing for years, whose labels already say it.
TEST(CalendarLabel, TheDateThatGoesWithTheLabels) {
    const struct {
        CalendarStep step;
        double seconds;
        // The date is that of the time rounded to the step's decimals: 23:59:59.9995 on 31
        // December at three decimals is midnight, so the row expects 2024-01-01. Years are padded
        // to four digits after any sign.
        const char* context;
    } cases[] = {
        {{U::second, 60}, friday, "2024-01-05"},
        {{U::subsecond, 1, 3}, -0.001, "1969-12-31"},
        {{U::subsecond, 1, 3}, at(2023, 12, 31, 23, 59, 59, 0.9995), "2024-01-01"},
        {{U::second, 1}, at(1, 1, 1), "0001-01-01"},
        {{U::second, 1}, at(0, 1, 1), "0000-01-01"},
        {{U::second, 1}, at(-1, 12, 31), "-0001-12-31"},
        {{U::second, 1}, at(10000, 1, 1), "10000-01-01"},
        {{U::second, 1}, calendar_begin, "-999999999-01-01"},
        {{U::day, 1}, at(2024, 1, 5), "2024"},
        {{U::month, 2}, at(2024, 3, 1), "2024"},
        {{U::year, 5}, at(2025, 1, 1), ""},
        {{U::second, 1}, calendar_end, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calendar_context(c.step, c.seconds), c.context)
            << std::setprecision(17) << c.seconds;
}

TEST(DateTimeText, RoundedToTheDecimalsAsked) {
    const struct {
        double seconds;
        // Digits after the point, trailing zeros included; 0 drops the point as well.
        int decimals;
        const char* text;
    } cases[] = {
        {friday, 0, "2024-01-05 10:05:30"},
        {friday + 0.125, 3, "2024-01-05 10:05:30.125"},
        {friday + 0.125, 2, "2024-01-05 10:05:30.12"}, // the tie to even, as printf
        {friday + 0.4, 0, "2024-01-05 10:05:30"},
        {friday + 0.6, 0, "2024-01-05 10:05:31"},
        {at(2023, 12, 31, 23, 59, 59, 0.9996), 3, "2024-01-01 00:00:00.000"},
        {-0.25, 2, "1969-12-31 23:59:59.75"},
        {-1e-9, 6, "1970-01-01 00:00:00.000000"},
        {-1e-9, 9, "1969-12-31 23:59:59.999999999"},
        {1.0 + std::ldexp(1.0, -40), 13, "1970-01-01 00:00:01.0000000000009"},
        {1700000000.0000002, 7, "2023-11-14 22:13:20.0000002"},
        {at(1, 1, 1), 0, "0001-01-01 00:00:00"},
        {at(999, 7, 4, 1, 2, 3), 1, "0999-07-04 01:02:03.0"},
        {at(10000, 1, 1) - 0.75, 0, "9999-12-31 23:59:59"},
        {at(10000, 1, 1) - 0.25, 0, "10000-01-01 00:00:00"},
        {at(0, 1, 1, 12), 0, "0000-01-01 12:00:00"},
        {at(-44, 3, 15, 12), 0, "-0044-03-15 12:00:00"},
        {at(123456, 7, 8, 9, 10, 11), 0, "123456-07-08 09:10:11"},
        {calendar_begin, 0, "-999999999-01-01 00:00:00"},
        {calendar_end - 4, 0, "999999999-12-31 23:59:56"},
        {calendar_end, 0, ""},
        {std::nextafter(calendar_begin, -HUGE_VAL), 0, ""},
        {1e300, 0, ""},
        {std::nan(""), 3, ""},
        {-HUGE_VAL, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(date_time_text(c.seconds, c.decimals), c.text)
            << std::setprecision(17) << c.seconds << " to " << c.decimals;

    // The whole part is rounded down, so that the fraction counts forward before 1970 too: -1.5 is
    // -2 + 0.5. The fraction is the digits alone, without a point.
    const std::optional<RoundedTime> r = rounded_time(-1.5, 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->whole, -2);
    EXPECT_EQ(r->fraction, "5");
    // A negative number of decimals has no result, even for a time inside the calendar.
    EXPECT_FALSE(rounded_time(0.0, -1));
}

// The nearer neighbour sets the decimals: 0.01 s away asks for two, 0.6 s for one, a second or
// more for none. A gap a double short of 0.01 s must still give two, or times added up would show
// a stray digit. Without a usable neighbour, the time gets the decimals it would be written with.
TEST(ReadoutDateTime, AsManyDecimalsAsTellTheSampleFromItsNeighbours) {
    const std::optional<double> none;
    const double e = 1700000000.0; // 2023-11-14 22:13:20
    const double next_double = std::nextafter(e, 2e9);
    // The step between doubles at this size, 2^-22 s or about 2.4e-7 s, which is why neighbouring
    // doubles need seven decimals.
    const double ulp = next_double - e;
    const struct {
        const char* name;
        double time;
        // Empty where the sample has no neighbour on that side. An equal or NaN neighbour is
        // passed over and the other one decides.
        std::optional<double> before, after;
        const char* text;
    } cases[] = {
        {"a second apart", e, e - 1, e + 1, "2023-11-14 22:13:20"},
        {"a minute apart", e, e - 60, none, "2023-11-14 22:13:20"},
        {"ten milliseconds apart", e + 0.12, e + 0.11, e + 0.13, "2023-11-14 22:13:20.12"},
        // Times added up rather than read: 10 ms apart give or take a double.
        {"ten milliseconds and a double", e + 0.12 + ulp, e + 0.11, e + 0.13,
         "2023-11-14 22:13:20.12"},
        {"a microsecond apart", e + 1e-6, e, e + 2e-6, "2023-11-14 22:13:20.000001"},
        {"neighbouring doubles", e, none, next_double, "2023-11-14 22:13:20.0000000"},
        {"0.6 s apart reads the tenths", e, e - 0.6, e + 0.6, "2023-11-14 22:13:20.0"},
        {"close across a rounding boundary", e + 0.4999, e + 0.5001, none,
         "2023-11-14 22:13:20.4999"},
        {"half seconds", e + 0.5, e, e + 1, "2023-11-14 22:13:20.5"},
        {"alone: as written", e + 0.125, none, none, "2023-11-14 22:13:20.125"},
        {"alone, 0.1 is no double", e + 0.1, none, none, "2023-11-14 22:13:20.1"},
        {"alone, whole", e, none, none, "2023-11-14 22:13:20"},
        {"an equal neighbour tells nothing", e, e, e + 1, "2023-11-14 22:13:20"},
        {"not a number tells nothing", e, std::nan(""), e + 1, "2023-11-14 22:13:20"},
        {"microseconds after 1970", 1e-6, 0.0, 2e-6, "1970-01-01 00:00:00.000001"},
        {"nanoseconds after 1970", 1.0 + 1e-9, 1.0, 1.0 + 2e-9, "1970-01-01 00:00:01.000000001"},
        {"before 1970", -1e-7, -2e-7, 0.0, "1969-12-31 23:59:59.9999999"},
        {"outside the calendar", calendar_end, calendar_end - 1, none, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readout_date_time(c.time, c.before, c.after), c.text) << c.name;
    EXPECT_EQ(decimals_to_tell_apart(e + 0.12, e + 0.11, e + 0.13), 2);

    // Samples in an array: their neighbours in it, none beyond its ends.
    const double times[] = {e, e + 0.5, e + 1, e + 1.25};
    // The arguments are the array, its size and the sample's index. The first sample has only the
    // one after it, 0.5 s away, hence tenths.
    EXPECT_EQ(readout_date_time(times, 4, 0), "2023-11-14 22:13:20.0");
    // The last sample has only the one before it. At one decimal 21.25 is a tie, which goes to the
    // even digit: 21.2.
    EXPECT_EQ(readout_date_time(times, 4, 3), "2023-11-14 22:13:21.2"); // tenths tell 0.25 apart
    EXPECT_EQ(readout_date_time(times, 3, 2), "2023-11-14 22:13:21.0");
    // With a size of 1 the later samples don't count as neighbours, so the sample stands alone and
    // is written as a whole second.
    EXPECT_EQ(readout_date_time(times, 1, 0), "2023-11-14 22:13:20");
    EXPECT_EQ(decimals_to_tell_apart(std::nan(""), e, e), 0);
}

TEST(CalendarTitle, SaysUtcForTimesReadWithAZone) {
    EXPECT_EQ(calendar_title("tid", true), "tid (UTC)");
    EXPECT_EQ(calendar_title("tid", false), "tid");
}

} // namespace
