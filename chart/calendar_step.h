#pragma once

#include <optional>

// The steps between the ticks of a time axis in seconds since 1970
// (chart/calendar.h), and where the ticks of each step fall. Finest first:
//   sub-second  1, 2, 5 × 10^-decimals s, decimals from finest_step_decimals
//               down to 1 (..., 50, 100, 200, 500 ms)
//   second      1, 2, 5, 10, 15, 30 s; 1, 2, 5, 10, 15, 30 min; 1, 3, 6, 12 h
//   day         1, 2, 5, 10, 15 days
//   month       1, 2, 3, 6 months
//   year        1, 2, 5, 10, 20, 50, ... 500000000 years (the calendar's
//               2 × 10^9 years in 4 steps)
// Ticks of sub-second and second steps fall on the multiples of the step
// (so on the hour, on midnight); day ticks on days 1, 1 + count, 1 + 2 ×
// count, ... of each month, leaving out a last one that would lie closer to
// the next 1st than the step's shortest gap (2 days: the 31st of a long
// month; 15 days: the 1st and 16th, 13 days before 1 March at the least);
// month ticks on the 1st of months counted from January in steps of the
// count; year ticks on 1 January of the multiples of the count. Day, month
// and year ticks lie at 00:00:00.

enum class CalendarUnit { subsecond, second, day, month, year };

// What the times of a time axis are: seconds since 1970 shown as dates, or
// clock times, seconds from the midnight of the first day of the file (0 is
// 00:00:00 of day 1, 86400 that of day 2) shown as times of day and days.
// Clock times have the sub-second steps and the second steps up to 12 h,
// then steps of 1, 2, 5, 10, 20, 50, ... 20000 days counted from day 1:
// second steps of whole days (1, 3, 5, ... for 2 days), so that their ticks
// fall on the multiples of the step like every other second step.
enum class Calendar { dates, clock };

struct CalendarStep {
    CalendarUnit unit = CalendarUnit::second;
    int count = 1;    // in the unit: seconds for second steps, 1 2 or 5 for sub-seconds
    int decimals = 0; // sub-second steps: the step is count × 10^-decimals s
    bool operator==(const CalendarStep& o) const {
        return unit == o.unit && count == o.count && decimals == o.decimals;
    }
    bool operator!=(const CalendarStep& o) const { return !(*this == o); }
};

// Scales are floats, below 3.5e38 pixels per second: no axis needs a step
// below 1e-39 s.
constexpr int finest_step_decimals = 40;

// Whether `step` is one of the steps above.
[[nodiscard]] bool is_calendar_step(CalendarStep step);
// The next step in the order above; none before the finest or after 500000000 years.
[[nodiscard]] std::optional<CalendarStep> finer_step(CalendarStep step);
[[nodiscard]] std::optional<CalendarStep> coarser_step(CalendarStep step);
// The same for the steps of `calendar`: coarser_step for dates; for clock
// times, none after 20000 days.
[[nodiscard]] bool is_step_of(Calendar calendar, CalendarStep step);
[[nodiscard]] std::optional<CalendarStep> coarser_step(Calendar calendar, CalendarStep step);
// The least time between two neighbouring ticks of the step, in seconds;
// for steps of years, 365 days a year (a little less than the least).
[[nodiscard]] double shortest_gap(CalendarStep step);

// A tick of a step is named by an index in the step's unit: units of
// 10^-decimals s, seconds, days since 1970, month numbers (calendar.h).
// Index arithmetic stays within long long for the times of the calendar;
// for sub-second steps, also |seconds| × 10^decimals must stay below 1e18.

// The last tick at or before `seconds` (a time of the calendar).
[[nodiscard]] long long tick_at_or_before(CalendarStep step, double seconds);
[[nodiscard]] long long next_tick(CalendarStep step, long long index);
[[nodiscard]] long long previous_tick(CalendarStep step, long long index);
// A tick's time: the double nearest to it.
[[nodiscard]] double tick_time(CalendarStep step, long long index);
