#pragma once

#include <cstdint>

// Reading ISO 8601 date-times, as data loggers write them in tables, to
// seconds since 1970-01-01 00:00:00 UTC.

// A date-time read: `seconds` is the correctly rounded double of the exact
// time the digits spell. Without a zone the time is taken as written, as if
// it were UTC; with one ("Z", "+01:00") it is converted to UTC, and `zoned`
// says so.
struct DateTimeRead {
    bool ok = false; // the text is one date-time
    double seconds = 0.0;
    bool zoned = false;
};

// Reads [first, last), all of it, as one date-time in the extended format:
//   YYYY-MM-DD                       a day, at 00:00
//   YYYY-MM-DDThh:mm[:ss[.f...]]     'T' or one space between date and time
// followed by an optional zone: Z, ±hh:mm, ±hhmm or ±hh. Years 0000 to 9999
// (proleptic Gregorian), months 01 to 12, days as the month and leap year
// have them, hours 00 to 23, minutes and seconds 00 to 59, and the two
// times of day ISO 8601 adds (date_time_detail::second_of_day): 24:00:00, the
// end of the day, and the leap second 23:59:60 (in UTC); zone offsets up to
// 23:59; any number of fraction digits. Anything else is refused (ok false).
[[nodiscard]] DateTimeRead read_date_time(const char* first, const char* last);

// Whether [first, last) is a day, YYYY-MM-DD, in form (its numbers are not
// checked): in a table of fields apart by white space, it joins the time of
// day that follows it into one date-time.
[[nodiscard]] bool is_date_form(const char* first, const char* last);

// Whether [first, last) starts like a time of day: two digits and a colon.
[[nodiscard]] bool starts_time_of_day(const char* first, const char* last);

// The calendar arithmetic that read_date_time and the other forms of times
// (data/time_text.h) share.
namespace date_time_detail {

[[nodiscard]] inline bool leap_year(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Month m in 1 to 12.
[[nodiscard]] inline int days_in_month(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap_year(y) ? 29 : days[m - 1];
}

// Days from 1970-01-01 to the day y-m-d of the proleptic Gregorian calendar
// (negative before it), counted in eras of 400 years that start on 1 March.
[[nodiscard]] inline std::int64_t days_from_civil(int y, int m, int d) {
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int year_of_era = y - era * 400;                                   // [0, 399]
    const int day_of_year = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1; // [0, 365]
    const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return std::int64_t{era} * 146097 + day_of_era - 719468;
}

// The seconds from midnight of a time of day hh:mm:ss in a zone `offset`
// seconds ahead of UTC, or -1 where it is none. Hours 00 to 23, minutes and
// seconds 00 to 59; and 24:00:00 (without a fraction that is not zero), the
// end of the day, which is the next day's midnight: 86400. A leap second,
// :60 in the last minute of a UTC day (23:59:60Z, 00:59:60+01:00), has no
// number of its own in POSIX time, which counts every day as 86400 seconds:
// it is read as the second after it, the next day's 00:00:00 UTC, so that
// times keep their order.
[[nodiscard]] inline int second_of_day(int hour, int minute, int second, bool fraction_nonzero,
                                       int offset) {
    if (hour == 24) return minute == 0 && second == 0 && !fraction_nonzero ? 86400 : -1;
    if (hour > 23 || minute > 59 || second > 60) return -1;
    const int start_of_minute = hour * 3600 + minute * 60;
    if (second == 60 && ((start_of_minute - offset) % 86400 + 86400) % 86400 != 86340) return -1;
    return start_of_minute + second;
}

// The correctly rounded double of whole + 0.fraction seconds, where
// [fraction, fraction_end) holds the digits after the point (at least one).
[[nodiscard]] double exact_seconds(std::int64_t whole, const char* fraction,
                                   const char* fraction_end);

} // namespace date_time_detail
