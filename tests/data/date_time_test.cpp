/*
 * Checks the reading of date-times into seconds since 1970, and the two small tests that tell a
 * day from a time of day. Fixed tables cover accepted and refused texts, and random texts compare
 * the fractions with strtod. Results are compared exactly, without a tolerance, because the reader
 * is expected to give the double nearest to the written time.
 */
#include "data/date_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

namespace {

// Passes the text as a begin and end pointer, so an empty string becomes an empty range.
DateTimeRead read(const std::string& text) {
    return read_date_time(text.data(), text.data() + text.size());
}

// Days, times of day, zones and fractions, against seconds worked out by hand.
TEST(DateTime, ReadsSecondsSince1970) {
    // A zone's offset is subtracted: 11:00 at +01:00 is 10:00 UTC, 1704448800, and 04:30 at -05:30
    // is the same moment. In the +23:59 case the 1800 is the half hour past midnight and 86340 the
    // offset in seconds. A text without a zone is counted as if it were UTC, with zoned left
    // false.
    const struct {
        const char* text;
        double seconds;
        bool zoned;
    } cases[] = {
        {"1970-01-01", 0, false},
        {"1970-01-01T00:00:00Z", 0, true},
        {"1970-01-02 00:00", 86400, false},
        {"2024-01-05T10:00:00", 1704448800, false},
        {"2024-01-05 10:00:00.125", 1704448800.125, false},
        {"2024-01-05T10:00", 1704448800, false},
        {"2024-01-05", 1704412800, false},
        {"2024-01-05T10:00:00Z", 1704448800, true},
        {"2024-01-05T11:00:00+01:00", 1704448800, true},
        {"2024-01-05T11:00:00+0100", 1704448800, true},
        {"2024-01-05T11:00:00+01", 1704448800, true},
        {"2024-01-05T04:30:00-05:30", 1704448800, true},
        {"2024-01-05T00:30:00+23:59", 1704412800 + 1800 - 86340, true},
        {"2024-01-05T10:00+01:00", 1704445200, true},
        {"2024-01-05T10:00:00.5-00:00", 1704448800.5, true},
        // Leap days: every fourth year, but not in whole centuries unless
        // they divide by 400.
        {"2024-02-29", 1709164800, false},
        {"2000-02-29", 951782400, false},
        {"2024-03-01", 1709251200, false},
        {"2023-12-31T23:59:59", 1704067199, false},
        {"2100-03-01", 4107542400, false},
        // Before 1970, also with fractions.
        {"1969-12-31T23:59:59", -1, false},
        {"1969-12-31T23:59:59.5", -0.5, false},
        {"1969-12-31T23:59:59.75", -0.25, false},
        {"1969-12-31T23:59:58.000", -2, false},
        {"1900-01-01", -2208988800, false},
        {"0000-01-01", -62167219200, false},
        {"9999-12-31T23:59:59", 253402300799, false},
        // The end of a day is the next one's midnight; a leap second, which
        // POSIX time does not count, is read as the second after it.
        {"2024-01-05T24:00:00", 1704499200, false},
        {"2024-01-05T24:00", 1704499200, false},
        {"2024-01-05T24:00:00.000", 1704499200, false},
        {"2024-12-31T24:00:00", 1735689600, false},
        {"2016-12-31T23:59:60", 1483228800, false},
        {"2016-12-31T23:59:60Z", 1483228800, true},
        {"2016-12-31T23:59:60.5", 1483228800.5, false},
        {"2017-01-01T00:59:60+01:00", 1483228800, true},
        {"2016-12-31T18:59:60-05:00", 1483228800, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const DateTimeRead r = read(c.text);
        ASSERT_TRUE(r.ok);
        // The fractions in the table, such as .125 and .75, are sums of powers of two, so a double
        // holds them exactly.
        EXPECT_EQ(r.seconds, c.seconds);
        EXPECT_EQ(r.zoned, c.zoned);
    }
}

// The whole text must fit, so a space at either end is refused too. A :60 is judged in UTC:
// 23:59:60+01:00 is 22:59:60 there and refused, while 00:59:60+01:00 in the table above is
// 23:59:60 and accepted.
TEST(DateTime, RefusesWhatIsNoDateTime) {
    for (const char* text :
         {"", "2024", "2024-01", "2024-1-5", "24-01-05", "2024/01/05", "2024-01-05T",
          "2024-01-05T10", "2024-01-05T10:0", "2024-01-05T1:00", "2024-01-05  10:00",
          "2024-01-05x10:00", "2024-01-05T10:00:0", "2024-01-05T10:00:00.", "2024-01-05T10:00:00,5",
          "2024-01-05T10:00:00Z+01:00", "2024-01-05T10:00:00+1", "2024-01-05T10:00:00+01:0",
          "2024-01-05T10:00:00+01:000", "2024-01-05T10:00:00 Z", "2024-01-05T10:00:00z",
          "2024-01-05Z", "2024-01-05+01:00", " 2024-01-05", "2024-01-05 ", "2024-01-05T10:00:00 ",
          "+2024-01-05", "2024-01-05T10:00:00.5x",
          // Numbers out of their ranges.
          "2024-00-05", "2024-13-05", "2024-01-00", "2024-01-32", "2024-04-31", "2023-02-29",
          "1900-02-29", "2100-02-29", "2024-02-30", "2024-01-05T10:60:00", "2024-01-05T10:00:60",
          "2024-01-05T10:00:00+24:00", "2024-01-05T10:00:00+01:60", "2024-01-05T-1:00:00",
          // Past the end of the day, and :60 where no leap second can be.
          "2024-01-05T24:00:01", "2024-01-05T24:01", "2024-01-05T24:00:00.5", "2024-01-05T25:00",
          "2024-01-05T23:58:60", "2024-01-05T23:59:61", "2024-01-05T23:59:60+01:00",
          "2024-01-05T00:59:60"}) {
        EXPECT_FALSE(read(text).ok) << text;
    }
}

// Fractions give the correctly rounded double of the exact decimal time, for
// any number of digits: against strtod of that decimal, with the whole
// seconds from timegm.
TEST(DateTime, FractionsAreExactToTheDigitsGiven) {
    // The fixed seed makes every run try the same texts.
    std::mt19937_64 rng(42);
    for (int i = 0; i < 20000; ++i) {
        std::tm t{};
        t.tm_year = 70 + static_cast<int>(rng() % 400); // 1970 to 2369
        t.tm_mon = static_cast<int>(rng() % 12);
        // Days stop at 28, which every month has, so no date here is invalid.
        t.tm_mday = 1 + static_cast<int>(rng() % 28);
        t.tm_hour = static_cast<int>(rng() % 24);
        t.tm_min = static_cast<int>(rng() % 60);
        t.tm_sec = static_cast<int>(rng() % 60);
        std::string fraction;
        // From 1 to 24 digits, more than the 17 that are enough to tell any two doubles apart.
        for (int d = 1 + static_cast<int>(rng() % 24); d > 0; --d)
            fraction += static_cast<char>('0' + rng() % 10);
        char text[96];
        // tm_year counts from 1900 and tm_mon from 0, hence the additions.
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%s", t.tm_year + 1900,
                      t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, fraction.c_str());
        // The digits are joined as text, so strtod rounds once; adding a rounded fraction to the
        // seconds could round twice. This works because the years start at 1970: before that the
        // seconds are negative, and appended digits would count away from zero. timegm takes the
        // fields as UTC, whatever the local zone.
        const std::string expected_decimal =
            std::to_string(static_cast<long long>(timegm(&t))) + "." + fraction;
        const DateTimeRead r = read(text);
        ASSERT_TRUE(r.ok) << text;
        ASSERT_EQ(r.seconds, std::strtod(expected_decimal.c_str(), nullptr)) << text;
    }
    // Before 1970 the fraction counts towards the later second.
    EXPECT_EQ(read("1969-12-31T23:59:59.000000000000000000001").seconds, -1 + 1e-21);
    // The second itself is -2177452800, and adding 0.1234567891 gives the decimal below.
    EXPECT_EQ(read("1901-01-01T00:00:00.1234567891").seconds,
              std::strtod("-2177452799.8765432109", nullptr));
    // A fraction of zeros alone must leave the whole second as it is, with no step to a
    // neighbouring one.
    EXPECT_EQ(read("1960-01-01T00:00:00.000000000000").seconds, -315619200);
}

TEST(DateTime, TellsADayAndATimeOfDayApart) {
    const auto day = [](const std::string& s) {
        return is_date_form(s.data(), s.data() + s.size());
    };
    const auto time_of_day = [](const std::string& s) {
        return starts_time_of_day(s.data(), s.data() + s.size());
    };
    EXPECT_TRUE(day("2024-01-05"));
    EXPECT_TRUE(day("2024-99-99")); // the form only
    EXPECT_FALSE(day("2024-01-05T10:00"));
    EXPECT_FALSE(day("2024-1-05"));
    EXPECT_FALSE(day("2024.01.05"));
    // Two digits and a colon are enough here, even with nothing after them; "10.5" stays a plain
    // number and "1:00" lacks a digit.
    EXPECT_TRUE(time_of_day("10:00:00"));
    EXPECT_TRUE(time_of_day("10:"));
    EXPECT_FALSE(time_of_day("10"));
    EXPECT_FALSE(time_of_day("1:00"));
    EXPECT_FALSE(time_of_day("10.5"));
}

} // namespace
