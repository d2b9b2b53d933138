#include "chart/calendar_step.h"

#include "chart/calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <random>
#include <string>
#include <vector>

namespace {

using U = CalendarUnit;

// The whole steps, finest first, as an axis offers them.
const std::vector<CalendarStep> whole_steps = {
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
    {U::year, 50000000}, {U::year, 100000000}, {U::year, 200000000}, {U::year, 500000000}};

std::string name(CalendarStep s) {
    const char* units[] = {"subsecond", "second", "day", "month", "year"};
    return std::string(units[static_cast<int>(s.unit)]) + " " + std::to_string(s.count) +
           (s.unit == U::subsecond ? "e-" + std::to_string(s.decimals) : "");
}

// From the finest step to the coarsest and back: 1, 2, 5 × 10^-d for every
// d from the finest, then the whole steps, each gap longer than the last.
TEST(CalendarStep, TheLadderOfSteps) {
    std::vector<CalendarStep> walked;
    std::optional<CalendarStep> s = CalendarStep{U::subsecond, 1, finest_step_decimals};
    EXPECT_FALSE(finer_step(*s));
    for (; s; s = coarser_step(*s)) {
        ASSERT_TRUE(is_calendar_step(*s)) << name(*s);
        if (!walked.empty()) {
            EXPECT_GT(shortest_gap(*s), shortest_gap(walked.back())) << name(*s);
            EXPECT_TRUE(finer_step(*s) == walked.back()) << name(*s);
        }
        walked.push_back(*s);
    }
    ASSERT_EQ(walked.size(), 3 * finest_step_decimals + whole_steps.size());
    const int counts[] = {1, 2, 5};
    for (int d = finest_step_decimals; d >= 1; --d)
        for (int k = 0; k < 3; ++k) {
            const CalendarStep want{U::subsecond, counts[k], d};
            EXPECT_TRUE(walked[(finest_step_decimals - d) * 3 + k] == want) << name(want);
        }
    for (std::size_t k = 0; k < whole_steps.size(); ++k)
        EXPECT_TRUE(walked[3 * finest_step_decimals + k] == whole_steps[k]) << name(whole_steps[k]);
    EXPECT_EQ(shortest_gap({U::subsecond, 5, 1}), 0.5);
    EXPECT_EQ(shortest_gap({U::second, 900}), 900.0);
    EXPECT_EQ(shortest_gap({U::day, 15}), 13 * 86400.0); // 16 February to 1 March
    EXPECT_EQ(shortest_gap({U::month, 1}), 28 * 86400.0);
    EXPECT_EQ(shortest_gap({U::month, 3}), 90 * 86400.0); // January to April

    for (CalendarStep odd :
         {CalendarStep{U::second, 3}, CalendarStep{U::subsecond, 3, 2},
          CalendarStep{U::subsecond, 1, 0}, CalendarStep{U::subsecond, 1, finest_step_decimals + 1},
          CalendarStep{U::day, 7}, CalendarStep{U::year, 3}}) {
        EXPECT_FALSE(is_calendar_step(odd)) << name(odd);
        EXPECT_FALSE(finer_step(odd)) << name(odd);
        EXPECT_FALSE(coarser_step(odd)) << name(odd);
    }
}

// The days of the month with a tick of each day step, walked from tick to
// tick through leap and common Februaries and months of 30 and 31 days.
TEST(CalendarStep, DayTicksInEachMonth) {
    const struct {
        int count;
        int year, month;
        std::vector<int> days;
    } cases[] = {
        {1, 2024, 2, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                      16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}},
        {2, 2024, 1, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29}}, // not the 31st
        {2, 2024, 2, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27}},     // not the 29th
        {2, 2025, 2, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27}},
        {2, 2024, 4, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29}},
        {5, 2024, 1, {1, 6, 11, 16, 21, 26}},
        {5, 2024, 2, {1, 6, 11, 16, 21}},
        {5, 2024, 4, {1, 6, 11, 16, 21, 26}},
        {10, 2024, 1, {1, 11, 21}},
        {10, 2024, 2, {1, 11}},
        {10, 2024, 4, {1, 11, 21}},
        {15, 2024, 2, {1, 16}},
        {15, 2025, 2, {1, 16}},
        {15, 2024, 3, {1, 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " days in " << c.year << "-" << c.month);
        const CalendarStep step{U::day, c.count};
        const long long first = days_from_civil({c.year, c.month, 1});
        EXPECT_EQ(tick_at_or_before(step, first * 86400.0 + 0.5), first);
        std::vector<int> days;
        long long i = first;
        for (; civil_from_days(i).month == c.month; i = next_tick(step, i)) {
            days.push_back(civil_from_days(i).day);
            EXPECT_EQ(tick_time(step, i), i * 86400.0);
            EXPECT_EQ(previous_tick(step, next_tick(step, i)), i);
        }
        EXPECT_EQ(days, c.days);
        EXPECT_EQ(civil_from_days(i).day, 1); // the next month's first
        // The last tick of the month stands for the days after it.
        EXPECT_EQ(tick_at_or_before(step, i * 86400.0 - 1),
                  days_from_civil({c.year, c.month, c.days.back()}));
    }
}

// For every step at times all over the calendar: the tick at or before a
// time is at or before it, the next one after it, and each tick lies where
// the step's rule puts it; for sub-second steps at the double nearest to
// its decimal digits, as a sample written with them is read.
TEST(CalendarStep, TicksFallWhereTheirStepPutsThem) {
    std::vector<CalendarStep> steps = whole_steps;
    for (int d : {1, 3, 6, 9, 20})
        for (int count : {1, 2, 5}) steps.push_back({U::subsecond, count, d});
    std::mt19937_64 rng(17);
    // Whole seconds are doubles of their own up to 2^53 s (285 million years).
    const double whole_seconds = 9007199254740992.0;
    std::uniform_real_distribution<double> anywhere(-whole_seconds, whole_seconds);
    std::uniform_real_distribution<double> whole_calendar(calendar_begin, calendar_end);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (const CalendarStep& step : steps) {
        SCOPED_TRACE(name(step));
        for (int n = 0; n < 300; ++n) {
            // Sub-second steps only where the doubles tell their ticks apart.
            // Beyond 2^53 s, steps of days and more, whose ticks are doubles.
            double t = step.unit >= U::day && n % 3 == 0 ? whole_calendar(rng) : anywhere(rng);
            if (step.unit == U::subsecond) t = unit(rng) * std::pow(10.0, 15 - step.decimals);
            SCOPED_TRACE(testing::Message() << std::setprecision(17) << t);
            const long long i = tick_at_or_before(step, t);
            const long long next = next_tick(step, i);
            ASSERT_LE(tick_time(step, i), t);
            ASSERT_GT(tick_time(step, next), t);
            ASSERT_EQ(previous_tick(step, next), i);
            // Sub-second ticks are rounded to doubles: their gaps too.
            const double gap = tick_time(step, next) - tick_time(step, i);
            EXPECT_TRUE(step.unit == U::subsecond || gap >= shortest_gap(step)) << gap;
            const double v = tick_time(step, i);
            const CivilTime c = civil_time(v);
            switch (step.unit) {
            case U::subsecond: {
                EXPECT_EQ(i % step.count, 0);
                const std::string digits = std::to_string(i) + "e-" + std::to_string(step.decimals);
                EXPECT_EQ(v, std::strtod(digits.c_str(), nullptr)) << digits;
                break;
            }
            case U::second:
                EXPECT_EQ(v, std::floor(v));
                EXPECT_EQ(std::fmod(v, step.count), 0.0);
                EXPECT_EQ(i, static_cast<long long>(v));
                break;
            case U::year:
                EXPECT_EQ(c.date.month, 1);
                EXPECT_EQ(c.date.year % step.count, 0);
                [[fallthrough]];
            case U::month:
                EXPECT_EQ(c.date.day, 1);
                EXPECT_EQ(month_number(c.date.year, c.date.month) % step.count, 0);
                EXPECT_EQ(i, month_number(c.date.year, c.date.month));
                [[fallthrough]];
            case U::day:
                EXPECT_EQ((c.date.day - 1) % step.count, 0);
                EXPECT_EQ(c.hour + c.minute + c.second, 0);
                EXPECT_EQ(c.fraction, 0.0);
                break;
            }
        }
    }
}

} // namespace
