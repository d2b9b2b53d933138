#pragma once

// Calendar arithmetic on times in seconds since 1970-01-01 00:00:00, apart
// from any surface or font: the proleptic Gregorian calendar with days of
// 86400 s (as in UTC, without leap seconds) and a year 0 (astronomical
// numbering: year 0 is 1 BC, year -1 is 2 BC), exact for whole seconds over
// years -999999999 to 999999999; fractions of a second are carried in double.

// The calendar's times lie in [calendar_begin, calendar_end): from
// -999999999-01-01 00:00:00 to just before 1000000000-01-01 00:00:00, in
// seconds (multiples of 128, so exact in double). Every year there and the
// ticks beyond either end fit an int.
constexpr int calendar_first_year = -999999999;
constexpr int calendar_end_year = 1000000000;
constexpr double calendar_begin = -31557014135596800.0;
constexpr double calendar_end = 31556889832780800.0;
constexpr int seconds_per_day = 86400;

struct CivilDate {
    int year = 1970; // calendar_first_year to calendar_end_year - 1 within the calendar
    int month = 1;   // 1 to 12
    int day = 1;     // 1 to the days of the month
    bool operator==(const CivilDate& o) const {
        return year == o.year && month == o.month && day == o.day;
    }
};

struct CivilTime {
    CivilDate date;
    int hour = 0;          // 0 to 23
    int minute = 0;        // 0 to 59
    int second = 0;        // 0 to 59
    double fraction = 0.0; // of a second, [0, 1)
};

[[nodiscard]] bool is_leap_year(int year);
// 28 to 31; month 1 to 12.
[[nodiscard]] int days_in_month(int year, int month);

// Days since 1970-01-01 of a date (negative before it), and back. Exact for
// every int year.
[[nodiscard]] long long days_from_civil(CivilDate date);
[[nodiscard]] CivilDate civil_from_days(long long days);

// Whether `seconds` lies in the calendar (false for NaN).
[[nodiscard]] bool in_calendar(double seconds);
// The date and time of day of `seconds`, which must lie in the calendar. The
// whole second is floor(seconds) (the second that has begun); the fraction
// is seconds - floor(seconds), rounded to a double.
[[nodiscard]] CivilTime civil_time(double seconds);
// Seconds since 1970 of a date and time: exact for whole seconds, the
// fraction added in double. Fields beyond their ranges carry over (second
// 60 is the next minute).
[[nodiscard]] double epoch_seconds(const CivilTime& time);

// Months counted from January of year 0: year × 12 + month - 1. Month and
// year steps count in these, so that they land on the first of a month.
[[nodiscard]] long long month_number(int year, int month);
// The date of the first of month `number`, and its 00:00:00 in seconds.
[[nodiscard]] CivilDate month_first(long long number);
[[nodiscard]] double month_start(long long number);
