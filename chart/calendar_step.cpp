/*
 * Chooses steps between the ticks of a time axis and walks the ticks of a step. A tick is a whole
 * index whose unit depends on the step: 10^-decimals s, seconds, days since 1970, or months since
 * January of year 0, so an index means nothing without its step. tick_at_or_before finds a first
 * tick, next_tick and previous_tick move on from a tick, and tick_time turns it into seconds.
 * Outside the dates calendar, multiples of 86400 s take the place of days, months and years.
 */
#include "chart/calendar_step.h"

#include "chart/calendar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace {

using U = CalendarUnit;

// The whole steps in order, after the sub-second ones.
const CalendarStep whole_steps[] = {
    {U::second, 1},      {U::second, 2},       {U::second, 5},       {U::second, 10},
    {U::second, 15},     {U::second, 30},      {U::second, 60},      {U::second, 120},
    {U::second, 300},    {U::second, 600},     {U::second, 900},     {U::second, 1800},
    {U::second, 3600},   {U::second, 10800},   {U::second, 21600},   {U::second, 43200},
    {U::day, 1},         {U::day, 2},          {U::day, 5},          {U::day, 10},
    {U::day, 15},        {U::month, 1},        {U::month, 2},        {U::month, 3},
    {U::month, 6},       {U::year, 1},         {U::year, 2},         {U::year, 5},
    {U::year, 10},       {U::year, 20},        {U::year, 50},        {U::year, 100},
    {U::year, 200},      {U::year, 500},       {U::year, 1000},      {U::year, 2000},
    {U::year, 5000},     {U::year, 10000},     {U::year, 20000},     {U::year, 50000},
    {U::year, 100000},   {U::year, 200000},    {U::year, 500000},    {U::year, 1000000},
    {U::year, 2000000},  {U::year, 5000000},   {U::year, 10000000},  {U::year, 20000000},
    {U::year, 50000000}, {U::year, 100000000}, {U::year, 200000000}, {U::year, 500000000},
};

// The day counts of clock steps beyond 12 h.
const int clock_days[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};

// Where `step` is a clock step of whole days, its place in clock_days.
const int* clock_days_of(CalendarStep step) {
    // The end of clock_days stands for "no such step": 43200 s is not a whole number of days,
    // while 172800 s finds the entry 2.
    if (step.unit != U::second || step.count % seconds_per_day != 0) return std::end(clock_days);
    return std::find(std::begin(clock_days), std::end(clock_days), step.count / seconds_per_day);
}

// Rounds down where plain division rounds towards zero, so that times before 1970 fall to the
// earlier tick: -7 / 5 gives -1, but -1 × 5 lies above -7, so the result is -2. b must be
// positive.
long long floor_div(long long a, long long b) {
    const long long q = a / b;
    return q * b > a ? q - 1 : q;
}

// Days to the next 1st that a day tick must leave, or it is left out: the
// step itself, but 13 for half months, which February has.
int least_days_left(int count) {
    return count == 15 ? 13 : count;
}

// Whether day `day` of a month of `days` days carries a tick of a day step.
bool day_has_tick(int day, int days, int count) {
    // Ticks start anew on the 1st, and one too close to the next 1st is dropped. With 10 days in a
    // month of 31, day 31 leaves 1 day and goes, which keeps 1, 11 and 21.
    return (day - 1) % count == 0 && days + 1 - day >= least_days_left(count);
}

// The last day of a month of `days` days with a tick of a day step.
int last_tick_day(int days, int count) {
    // Starts from the last day on the step's grid and walks back past dropped ticks. Day 1 carries
    // a tick for the day steps in the table, so the walk ends there at the latest.
    int day = 1 + (days - 1) / count * count;
    while (!day_has_tick(day, days, count)) day -= count;
    return day;
}

} // namespace

bool is_calendar_step(CalendarStep step) {
    if (step.unit == U::subsecond)
        return step.decimals >= 1 && step.decimals <= finest_step_decimals &&
               (step.count == 1 || step.count == 2 || step.count == 5);
    // Whole steps must match the table: a minute is 60 of U::second, and 4 s is no step.
    return std::find(std::begin(whole_steps), std::end(whole_steps), step) != std::end(whole_steps);
}

std::optional<CalendarStep> finer_step(CalendarStep step) {
    if (!is_calendar_step(step)) return std::nullopt;
    if (step.unit == U::subsecond) {
        if (step.count == 5) return CalendarStep{U::subsecond, 2, step.decimals};
        if (step.count == 2) return CalendarStep{U::subsecond, 1, step.decimals};
        if (step.decimals == finest_step_decimals) return std::nullopt;
        // Below 1 unit of a decimal place comes 5 of the next: 0.1 s is followed by 0.05 s.
        return CalendarStep{U::subsecond, 5, step.decimals + 1};
    }
    const auto* at = std::find(std::begin(whole_steps), std::end(whole_steps), step);
    if (at == std::begin(whole_steps)) return CalendarStep{U::subsecond, 5, 1};
    return *(at - 1);
}

std::optional<CalendarStep> coarser_step(CalendarStep step) {
    if (!is_calendar_step(step)) return std::nullopt;
    if (step.unit == U::subsecond) {
        if (step.count == 1) return CalendarStep{U::subsecond, 2, step.decimals};
        if (step.count == 2) return CalendarStep{U::subsecond, 5, step.decimals};
        // 0.5 s is the coarsest step below a second; the table goes on from there with 1 s.
        if (step.decimals == 1) return whole_steps[0];
        return CalendarStep{U::subsecond, 1, step.decimals - 1};
    }
    const auto* at = std::find(std::begin(whole_steps), std::end(whole_steps), step);
    if (at + 1 == std::end(whole_steps)) return std::nullopt;
    return *(at + 1);
}

bool is_step_of(Calendar calendar, CalendarStep step) {
    if (calendar == Calendar::dates) return is_calendar_step(step);
    // Asked first, because steps such as 86400 s are not in whole_steps and is_calendar_step would
    // refuse them.
    if (clock_days_of(step) != std::end(clock_days)) return true;
    return is_calendar_step(step) && (step.unit == U::subsecond || step.unit == U::second);
}

std::optional<CalendarStep> coarser_step(Calendar calendar, CalendarStep step) {
    if (calendar == Calendar::dates) return coarser_step(step);
    if (!is_step_of(calendar, step)) return std::nullopt;
    const int* days = clock_days_of(step);
    if (days == std::end(clock_days)) {
        const std::optional<CalendarStep> next = coarser_step(step);
        if (next && (next->unit == U::subsecond || next->unit == U::second)) return next;
        // After 12 h the common table goes on in U::day, which this calendar lacks, so the same
        // length is given as 86400 of U::second.
        return CalendarStep{U::second, clock_days[0] * seconds_per_day};
    }
    if (days + 1 == std::end(clock_days)) return std::nullopt;
    // The largest, 20000 × 86400 = 1728000000, still fits an int.
    return CalendarStep{U::second, days[1] * seconds_per_day};
}

double shortest_gap(CalendarStep step) {
    constexpr double day = seconds_per_day;
    switch (step.unit) {
    case U::subsecond:
        return step.count * std::pow(10.0, -step.decimals);
    case U::second:
        return step.count;
    case U::day:
        // The month's end sets the minimum: for half months it is the 13 days from 16 February to
        // 1 March in a common year.
        return least_days_left(step.count) * day;
    case U::month: // February; January to March, to April, to July
        return (step.count == 1 ? 28 : step.count == 2 ? 59 : step.count == 3 ? 90 : 181) * day;
    case U::year:
        // A lower bound, as leap days only lengthen the gap.
        return step.count * 365.0 * day;
    }
    return 0.0;
}

long long tick_at_or_before(CalendarStep step, double seconds) {
    switch (step.unit) {
    case U::subsecond: {
        // Near enough to start from: the caller's times lie within 1e18
        // units, and the ticks around are counted exactly from here.
        const double units = std::floor(seconds * std::pow(10.0, step.decimals));
        // The product may round to the wrong side of a tick, so the loops correct the guess
        // against tick_time. For 0.29 s in steps of 0.01 s, 0.29 × 100 comes out just below 29 and
        // gives 28, which the second loop raises to 29.
        long long index = floor_div(static_cast<long long>(units), step.count) * step.count;
        while (tick_time(step, index) > seconds) index -= step.count;
        while (tick_time(step, index + step.count) <= seconds) index += step.count;
        return index;
    }
    case U::second:
        // Both roundings go down: -0.5 s becomes second -1, and with a step of 60 the tick is -60.
        return floor_div(static_cast<long long>(std::floor(seconds)), step.count) * step.count;
    case U::day: {
        const long long days =
            floor_div(static_cast<long long>(std::floor(seconds)), seconds_per_day);
        const CivilDate date = civil_from_days(days);
        const int last = last_tick_day(days_in_month(date.year, date.month), step.count);
        // The cap matters at the month's end: on the 31st with a step of 10 the grid gives 31,
        // which has no tick, so 21 is taken and the index goes back 10 days.
        const int day = std::min(last, 1 + (date.day - 1) / step.count * step.count);
        return days - (date.day - day);
    }
    case U::month: {
        const CivilDate date = civil_time(seconds).date;
        // The month counts in the table divide 12, so ticks fall on the same months each year: May
        // 1970 is month 23644, and a step of 3 gives 23643, April. civil_time needs seconds within
        // the calendar.
        return floor_div(month_number(date.year, date.month), step.count) * step.count;
    }
    case U::year: {
        const CivilDate date = civil_time(seconds).date;
        // The year is rounded down, then turned into a month number, the unit of year ticks: 1970
        // with a step of 20 gives 1960, index 23520.
        return month_number(static_cast<int>(floor_div(date.year, step.count) * step.count), 1);
    }
    }
    return 0;
}

long long next_tick(CalendarStep step, long long index) {
    switch (step.unit) {
    case U::subsecond:
    case U::second:
    case U::month:
        return index + step.count;
    case U::year:
        return index + 12LL * step.count;
    case U::day: {
        const CivilDate date = civil_from_days(index);
        const int days = days_in_month(date.year, date.month);
        const int day = date.day + step.count;
        // Where the month has no further tick, the next is the 1st of the following month: from 21
        // January with a step of 10, the 31st is refused and the index grows by 31 + 1 - 21 = 11.
        return day <= days && day_has_tick(day, days, step.count) ? index + step.count
                                                                  : index + (days + 1 - date.day);
    }
    }
    return index;
}

long long previous_tick(CalendarStep step, long long index) {
    switch (step.unit) {
    case U::subsecond:
    case U::second:
    case U::month:
        return index - step.count;
    case U::year:
        return index - 12LL * step.count;
    case U::day: {
        const CivilDate date = civil_from_days(index);
        // Within a month ticks lie a full step apart, so the irregular gap is met only when going
        // back from a 1st.
        if (date.day > 1) return index - step.count;
        const CivilDate before = civil_from_days(index - 1);
        const int days = days_in_month(before.year, before.month);
        // From 1 March of a common year with a step of 15, index - 1 is 28 February, and 28 - 16 =
        // 12 days more lead to the 16th.
        return index - 1 - (days - last_tick_day(days, step.count));
    }
    }
    return index;
}

double tick_time(CalendarStep step, long long index) {
    switch (step.unit) {
    case U::subsecond: {
        // index × 10^-decimals, correctly rounded: the time that a sample
        // written with these digits is read as.
        char text[48];
        // A long long takes at most 20 characters with its sign, which leaves half the buffer for
        // the exponent.
        char* end = std::to_chars(text, text + 24, index).ptr;
        *end++ = 'e';
        *end++ = '-';
        end = std::to_chars(end, text + sizeof text, step.decimals).ptr;
        double seconds = 0.0;
        // Reading the text rounds once, where multiplying by a power of ten would round twice:
        // 3e-1 gives the double nearest 0.3, but 3 × 0.1 gives the one above it.
        std::from_chars(text, end, seconds);
        return seconds;
    }
    case U::second:
        return static_cast<double>(index);
    case U::day:
        // Exact even at the calendar's ends, which lie beyond 2^53 s, because 86400 is a multiple
        // of 128.
        return static_cast<double>(index * seconds_per_day);
    case U::month:
    case U::year:
        // Both units share month numbers, so a year tick is the start of its January.
        return month_start(index);
    }
    return 0.0;
}
