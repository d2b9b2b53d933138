/*
 * Checks the conversions between seconds since 1970, day numbers, month numbers and civil dates,
 * in both directions. Dates are walked day by day against an expectation kept alongside, and times
 * of day are compared with fixed cases and with gmtime_r at random whole seconds. Leap years and
 * month lengths have a test of their own, since the walk relies on days_in_month to know the next
 * date. The last test settles which times count as inside the calendar.
 */
#include "chart/calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <random>

namespace {

// The C library's broken-down UTC time of whole seconds: a reference that
// glibc keeps for years 1 to 9999 with a 64-bit time_t.
std::tm utc(long long seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

void expect_same(const CivilTime& c, long long seconds) {
    // The C library counts years from 1900 and months from 0, hence the offsets below. Its tm has
    // no fraction, so the caller checks that.
    const std::tm tm = utc(seconds);
    EXPECT_EQ(c.date.year, tm.tm_year + 1900) << seconds;
    EXPECT_EQ(c.date.month, tm.tm_mon + 1) << seconds;
    EXPECT_EQ(c.date.day, tm.tm_mday) << seconds;
    EXPECT_EQ(c.hour, tm.tm_hour) << seconds;
    EXPECT_EQ(c.minute, tm.tm_min) << seconds;
    EXPECT_EQ(c.second, tm.tm_sec) << seconds;
}

TEST(Calendar, LeapYearsAndMonthLengths) {
    // The years take the leap rule through its branches: 2024 divides by 4, 1900 and 2100 by 100
    // but not by 400, 2000 by 400. Years 4 and 100 show the same rule carried back.
    const struct {
        int year;
        bool leap;
    } years[] = {{2024, true}, {2023, false}, {2000, true}, {1900, false}, {2100, false},
                 {1600, true}, {4, true},     {1, false},   {100, false},  {9996, true}};
    for (const auto& y : years) {
        EXPECT_EQ(is_leap_year(y.year), y.leap) << y.year;
        EXPECT_EQ(days_in_month(y.year, 2), y.leap ? 29 : 28) << y.year;
    }
    const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(days_in_month(2023, m), lengths[m - 1]) << m;
}

// Days from year 0 to 9999 and around the calendar's ends in turn: each date
// follows the one before it by the lengths of the months, 1970-01-01 is day
// 0, and the way back agrees.
TEST(Calendar, EveryDayFollowsTheOneBefore) {
    EXPECT_EQ(days_from_civil({calendar_first_year, 1, 1}) * seconds_per_day, calendar_begin);
    EXPECT_EQ(days_from_civil({calendar_end_year, 1, 1}) * seconds_per_day, calendar_end);
    EXPECT_EQ(days_from_civil({1970, 1, 1}), 0);
    EXPECT_EQ(days_from_civil({1, 1, 1}) * seconds_per_day, -62135596800.0);
    // Each stretch stops just before its second date. Two of them reach a year past the calendar's
    // ends, so the day conversions have to hold a little beyond the range that in_calendar
    // accepts.
    const struct {
        CivilDate from, to;
    } stretches[] = {
        {{0, 1, 1}, {10000, 1, 1}},
        {{calendar_first_year - 1, 1, 1}, {calendar_first_year + 1000, 1, 1}},
        {{calendar_end_year - 1000, 1, 1}, {calendar_end_year + 1, 1, 1}},
        {{-5, 1, 1}, {1, 1, 1}},
    };
    for (const auto& stretch : stretches) {
        const long long first = days_from_civil(stretch.from);
        const long long end = days_from_civil(stretch.to);
        CivilDate expected = stretch.from;
        for (long long day = first; day < end; ++day) {
            const CivilDate date = civil_from_days(day);
            ASSERT_TRUE(date == expected)
                << day << ": " << date.year << "-" << date.month << "-" << date.day;
            ASSERT_EQ(days_from_civil(date), day);
            // The expected date is advanced on its own and never reset from a result, so an error
            // cannot cancel itself out. Having to arrive at the stretch's second date also checks
            // the number of days between the two.
            if (++expected.day > days_in_month(expected.year, expected.month)) {
                expected.day = 1;
                if (++expected.month > 12) {
                    expected.month = 1;
                    ++expected.year;
                }
            }
        }
        EXPECT_TRUE(expected == stretch.to);
    }
}

TEST(Calendar, TimesOfDayAgreeWithTheCLibrary) {
    const struct {
        double seconds;
        CivilTime want;
    } cases[] = {
        {0.0, {{1970, 1, 1}, 0, 0, 0, 0.0}},
        {-1.0, {{1969, 12, 31}, 23, 59, 59, 0.0}},
        // The second that has begun: a quarter before 1970 is 23:59:59.75.
        {-0.25, {{1969, 12, 31}, 23, 59, 59, 0.75}},
        {1e9, {{2001, 9, 9}, 1, 46, 40, 0.0}},
        {1709208000.5, {{2024, 2, 29}, 12, 0, 0, 0.5}},
        {-2203891200.0, {{1900, 3, 1}, 0, 0, 0, 0.0}},
        {-62135596800.0, {{1, 1, 1}, 0, 0, 0, 0.0}},
        {253402300800.0 - 0.25, {{9999, 12, 31}, 23, 59, 59, 0.75}},
        {253402300800.0, {{10000, 1, 1}, 0, 0, 0, 0.0}},
        {-62167219200.0 - 1, {{-1, 12, 31}, 23, 59, 59, 0.0}},
        {calendar_begin, {{calendar_first_year, 1, 1}, 0, 0, 0, 0.0}},
        // The doubles there are 4 s apart.
        {calendar_end - 4, {{calendar_end_year - 1, 12, 31}, 23, 59, 56, 0.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const CivilTime t = civil_time(c.seconds);
        EXPECT_TRUE(t.date == c.want.date);
        EXPECT_EQ(t.hour, c.want.hour);
        EXPECT_EQ(t.minute, c.want.minute);
        EXPECT_EQ(t.second, c.want.second);
        EXPECT_EQ(t.fraction, c.want.fraction);
        // An exact comparison works because quarters and halves of a second are exact in binary,
        // even at year 9999, where doubles are 2^-15 s apart.
        EXPECT_EQ(epoch_seconds(t), c.seconds);
    }

    std::mt19937_64 rng(3);
    // The C library's reference, over whole seconds that doubles hold.
    std::uniform_int_distribution<long long> second(-(1LL << 53), 1LL << 53);
    for (int i = 0; i < 20000; ++i) {
        const long long s = second(rng);
        const CivilTime t = civil_time(static_cast<double>(s));
        expect_same(t, s);
        EXPECT_EQ(t.fraction, 0.0);
        ASSERT_EQ(epoch_seconds(t), static_cast<double>(s));
    }
}

TEST(Calendar, FieldsBeyondTheirRangesCarryOver) {
    // Second 60 and hour 24 are neither refused nor cut: 23:59:60 is 86400 s into the day, which
    // is the next midnight.
    EXPECT_EQ(epoch_seconds({{2023, 12, 31}, 23, 59, 60, 0.0}), 1704067200.0); // 2024-01-01
    EXPECT_EQ(epoch_seconds({{2024, 1, 1}, 24, 0, 0, 0.0}), 1704153600.0);     // 2024-01-02
    EXPECT_EQ(epoch_seconds({{2024, 1, 1}, 0, 0, 0, 0.25}), 1704067200.25);
}

TEST(Calendar, MonthsCountFromYearZero) {
    // January counts as 0 within its year, so March 2024 is 24288 + 2 = 24290.
    EXPECT_EQ(month_number(2024, 3), 2024 * 12 + 2);
    // Numbers below 0 need a division that rounds down: -1 is month 12 of year -1, where
    // truncating would give year 0. The last row starts at calendar_end, which in_calendar
    // refuses, yet month_start still has to give it.
    const struct {
        long long number;
        CivilDate first;
        double start;
    } cases[] = {
        {month_number(2024, 3), {2024, 3, 1}, 1709251200.0},
        {month_number(1970, 1), {1970, 1, 1}, 0.0},
        {month_number(1969, 12), {1969, 12, 1}, -2678400.0},
        {month_number(1, 1), {1, 1, 1}, -62135596800.0},
        {month_number(10000, 1), {10000, 1, 1}, 253402300800.0},
        {-1, {-1, 12, 1}, -62135596800.0 - 31 * 86400.0 - 366 * 86400.0}, // year 0 leaps
        {month_number(calendar_first_year, 1), {calendar_first_year, 1, 1}, calendar_begin},
        {month_number(calendar_end_year, 1), {calendar_end_year, 1, 1}, calendar_end},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(month_first(c.number) == c.first) << c.number;
        EXPECT_EQ(month_start(c.number), c.start) << c.number;
    }
}

TEST(Calendar, TheCalendarsEnds) {
    // The range includes its beginning and leaves out its end. The last double below calendar_end,
    // 4 s earlier, is still inside.
    EXPECT_TRUE(in_calendar(calendar_begin));
    EXPECT_TRUE(in_calendar(0.0));
    EXPECT_TRUE(in_calendar(std::nextafter(calendar_end, 0.0)));
    // Year 0 and years of five digits and more.
    EXPECT_TRUE(in_calendar(-62135596800.0 - 1));
    EXPECT_TRUE(in_calendar(253402300800.0));
    EXPECT_FALSE(in_calendar(calendar_end));
    EXPECT_FALSE(in_calendar(std::nextafter(calendar_begin, -1e300)));
    // Comparisons with NaN are false, so a check that only looked for times before the beginning
    // or past the end would let it in.
    EXPECT_FALSE(in_calendar(std::nan("")));
    EXPECT_FALSE(in_calendar(HUGE_VAL));
}

} // namespace
