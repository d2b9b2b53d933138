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
// have them, hours 00 to 23, minutes and seconds 00 to 59 (no leap second),
// zone offsets up to 23:59; any number of fraction digits. Anything else is
// refused (ok false).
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

// The correctly rounded double of whole + 0.fraction seconds, where
// [fraction, fraction_end) holds the digits after the point (at least one).
[[nodiscard]] double exact_seconds(std::int64_t whole, const char* fraction,
                                   const char* fraction_end);

} // namespace date_time_detail
