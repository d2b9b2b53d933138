/*
 * Converts between seconds since 1970, calendar dates and month numbers. Seconds are split into
 * whole days and a second of the day, and days become dates and back through eras of 400 years; a
 * month number goes through the first of its month and the same day count. Quotients of values
 * that may be negative are taken with floor_div, so times before 1970 need no path of their own.
 */
#include "chart/calendar.h"

#include <cmath>

namespace {

// Quotient and remainder rounded toward minus infinity: times before 1970
// belong to the day, month or year that has begun.
long long floor_div(long long a, long long b) {
    const long long q = a / b;
    // Division truncates toward zero, which is one too high for a negative inexact quotient: -1 /
    // 86400 gives 0, and 0 > -1 makes it -1. This holds for b above zero.
    return q * b > a ? q - 1 : q;
}

} // namespace

bool is_leap_year(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int days_in_month(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

// Counted in eras of 400 years (146097 days), each starting on 1 March so
// that the leap day comes last; 1970-01-01 is day 719468 from 0000-03-01.
long long days_from_civil(CivilDate date) {
    // January and February belong to the year that began the March before.
    const long long year = static_cast<long long>(date.year) - (date.month <= 2);
    const long long era = floor_div(year, 400);
    const long long year_of_era = year - era * 400;                                // 0 to 399
    const long long month_from_march = (date.month + 9) % 12;                      // March 0
    // The first term is the days before the month: 31 for April (155 / 5), 61 for May (308 / 5).
    const long long day_of_year = (153 * month_from_march + 2) / 5 + date.day - 1; // 0 to 365
    const long long day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year; // 0 to 146096
    return era * 146097 + day_of_era - 719468;
}

CivilDate civil_from_days(long long days) {
    const long long from_march_0 = days + 719468;
    const long long era = floor_div(from_march_0, 146097);
    const long long day_of_era = from_march_0 - era * 146097; // 0 to 146096
    // Takes the leap days out before dividing. Day 1460, the 29 February that ends the first four
    // years, becomes 1459 and stays in year 3; undiminished it would give year 4.
    const long long year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const long long day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // Inverts the month formula above: day 30 gives 152 / 153 = 0, March, and day 31 gives 157 /
    // 153 = 1, April.
    const long long month_from_march = (5 * day_of_year + 2) / 153; // March 0
    const int day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
    const int month =
        static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
    const long long year = year_of_era + era * 400 + (month <= 2);
    return {static_cast<int>(year), month, day};
}

bool in_calendar(double seconds) {
    return seconds >= calendar_begin && seconds < calendar_end;
}

CivilTime civil_time(double seconds) {
    // Floor, not truncation: -0.25 becomes second -1, so day -1 at 23:59:59 with fraction 0.75.
    const double whole = std::floor(seconds);
    const auto s = static_cast<long long>(whole);
    const long long days = floor_div(s, seconds_per_day);
    const auto of_day = static_cast<int>(s - days * seconds_per_day);
    CivilTime t;
    t.date = civil_from_days(days);
    t.hour = of_day / 3600;
    t.minute = of_day / 60 % 60;
    t.second = of_day % 60;
    t.fraction = seconds - whole;
    return t;
}

double epoch_seconds(const CivilTime& time) {
    const long long whole = days_from_civil(time.date) * seconds_per_day + time.hour * 3600LL +
                            time.minute * 60LL + time.second;
    return static_cast<double>(whole) + time.fraction;
}

long long month_number(int year, int month) {
    return static_cast<long long>(year) * 12 + month - 1;
}

CivilDate month_first(long long number) {
    const long long year = floor_div(number, 12);
    // Number -1 gives year -1 and month -1 + 12 + 1 = 12, the December before year 0.
    return {static_cast<int>(year), static_cast<int>(number - year * 12) + 1, 1};
}

double month_start(long long number) {
    return static_cast<double>(days_from_civil(month_first(number)) * seconds_per_day);
}
