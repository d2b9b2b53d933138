#include "chart/calendar_step.h"
#include "chart/calendar_text.h"
#include "chart/calendar_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <random>
#include <regex>
#include <string>
#include <vector>

// Clock times: seconds from the midnight of the file's first day, shown as
// times of day and days, never as dates.

namespace {

using U = CalendarUnit;
constexpr double hour = 3600;
constexpr double day = 86400;
constexpr int gap = 3;

int seven_per_character(const std::string& text) {
    return 7 * static_cast<int>(text.size());
}

// From the finest step up: the sub-second and second steps of dates up to
// 12 hours, then 1, 2, 5 ... 20000 days, and nothing of months or years.
TEST(ClockSteps, TheLadderOfClockSteps) {
    std::vector<CalendarStep> walked;
    for (std::optional<CalendarStep> s = CalendarStep{U::subsecond, 1, finest_step_decimals}; s;
         s = coarser_step(Calendar::clock, *s)) {
        ASSERT_TRUE(is_step_of(Calendar::clock, *s));
        ASSERT_TRUE(s->unit == U::subsecond || s->unit == U::second);
        if (!walked.empty()) {
            EXPECT_GT(shortest_gap(*s), shortest_gap(walked.back()));
        }
        walked.push_back(*s);
    }
    ASSERT_EQ(walked.size(), 3u * finest_step_decimals + 16 + 14);
    const int days[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    for (int k = 0; k < 14; ++k) {
        const CalendarStep want{U::second, days[k] * 86400};
        EXPECT_TRUE(walked[3 * finest_step_decimals + 16 + k] == want) << days[k];
    }
    EXPECT_TRUE(walked[3 * finest_step_decimals + 15] == (CalendarStep{U::second, 43200}));

    // Steps of dates are no clock steps, and whole days no steps of dates.
    for (const CalendarStep s : {CalendarStep{U::day, 1}, CalendarStep{U::month, 1}}) {
        EXPECT_FALSE(is_step_of(Calendar::clock, s));
        EXPECT_FALSE(coarser_step(Calendar::clock, s));
    }
    EXPECT_FALSE(is_step_of(Calendar::dates, {U::second, 86400}));
    EXPECT_FALSE(is_step_of(Calendar::clock, {U::second, 3 * 86400}));
    EXPECT_TRUE(coarser_step(Calendar::dates, {U::second, 43200}) == (CalendarStep{U::day, 1}));
}

TEST(ClockLabel, TimesOfDayAndTheDaysThatBegin) {
    const struct {
        CalendarStep step;
        double seconds;
        bool days;
        const char* text;
    } cases[] = {
        {{U::second, 3600}, 22 * hour, true, "22:00"},
        {{U::second, 3600}, day, true, "day 2"},
        {{U::second, 3600}, day, false, "00:00"},
        {{U::second, 3600}, 0, true, "day 1"},
        {{U::second, 30}, day + 90, true, "00:01:30"},
        {{U::second, 60}, 2 * day + hour + 300, true, "01:05"},
        {{U::second, 2 * 86400}, 2 * day, true, "day 3"},
        {{U::second, 10}, 0, false, "00:00:00"},
        {{U::subsecond, 5, 1}, hour + 0.5, true, "01:00:00.5"},
        {{U::subsecond, 1, 3}, day, true, "day 2"},
        {{U::subsecond, 1, 3}, day, false, "00:00:00.000"},
        {{U::subsecond, 1, 3}, day + 0.001, true, "00:00:00.001"},
        {{U::second, 3600}, -hour, true, "23:00"},
        {{U::second, 3600}, -day, true, "day 0"},
        {{U::second, 3600}, 400 * day, true, "day 401"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clock_label(c.step, c.seconds, c.days), c.text) << c.seconds;
}

TEST(ClockTimeText, TheTimeOfDayAndTheDayPastTheFirst) {
    const struct {
        double seconds;
        int decimals;
        const char* text;
    } cases[] = {
        {5, 0, "00:00:05"},
        {day - 1, 0, "23:59:59"},
        {day + 5, 0, "day 2 00:00:05"},
        {hour + 0.125, 3, "01:00:00.125"},
        {day - 0.0004, 3, "day 2 00:00:00.000"}, // rounded into the next day
        {-1, 0, "day 0 23:59:59"},
        {10 * day + 3661, 0, "day 11 01:01:01"},
    };
    for (const auto& c : cases) EXPECT_EQ(clock_time_text(c.seconds, c.decimals), c.text);
    const double times[] = {0, 0.5, day, day + 5};
    EXPECT_EQ(readout_clock_time(times, 4, 1), "00:00:00.5");
    EXPECT_EQ(readout_clock_time(times, 4, 2), "day 2 00:00:00");
    EXPECT_EQ(readout_clock_time(times, 4, 3), "day 2 00:00:05");
}

std::vector<std::string> labels_of(const CalendarTicks& t) {
    std::vector<std::string> labels;
    for (const CalendarTick& tick : t.ticks) labels.push_back(tick.label);
    return labels;
}

TEST(ClockTicks, AcrossMidnightTheDayThatBegins) {
    // Half hours on the narrowest window; the outermost labels, moved
    // inward, would crowd their neighbours.
    const CalendarTicks over =
        calendar_ticks({22 * hour, 26 * hour}, 320, seven_per_character, gap, Calendar::clock);
    EXPECT_TRUE(over.step == (CalendarStep{U::second, 1800}));
    EXPECT_EQ(labels_of(over), (std::vector<std::string>{"", "22:30", "23:00", "23:30", "day 2",
                                                         "00:30", "01:00", "01:30", ""}));
    EXPECT_EQ(over.context, "") << "no date goes with clock times";
    // Hours where the labels need the room.
    const CalendarTicks wide = calendar_ticks(
        {22 * hour, 26 * hour}, 320, [](const std::string&) { return 50; }, gap, Calendar::clock);
    EXPECT_TRUE(wide.step == (CalendarStep{U::second, 3600}));
    EXPECT_EQ(labels_of(wide),
              (std::vector<std::string>{"22:00", "23:00", "day 2", "01:00", "02:00"}));

    // Within the first day, midnight at the start is a time like any other.
    const CalendarTicks within = calendar_ticks(
        {0, 4 * hour}, 320, [](const std::string&) { return 50; }, gap, Calendar::clock);
    EXPECT_EQ(labels_of(within),
              (std::vector<std::string>{"00:00", "01:00", "02:00", "03:00", "04:00"}));

    // Many days: days counted from day 1, two at a time from day 1.
    const CalendarTicks days =
        calendar_ticks({0, 10 * day}, 320, seven_per_character, gap, Calendar::clock);
    EXPECT_TRUE(days.step == (CalendarStep{U::second, 2 * 86400}));
    EXPECT_EQ(labels_of(days),
              (std::vector<std::string>{"day 1", "day 3", "day 5", "day 7", "day 9", "day 11"}));
}

// Clock spans of any width over the first months: labels are times of day,
// with fractions, or days that begin, never dates or years.
TEST(ClockTicks, NeverADateOrAYear) {
    const std::regex clock_like(R"(day -?\d+|\d\d:\d\d(:\d\d(\.\d+)?)?)");
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> length(100, 4000);
    for (int n = 0; n < 400; ++n) {
        const double low = unit(rng) * 60 * day - 2 * day;
        const double width = std::pow(10.0, 7 - 10 * unit(rng));
        const int l = length(rng);
        SCOPED_TRACE(testing::Message()
                     << std::setprecision(17) << low << " + " << width << " on " << l);
        const CalendarTicks t =
            calendar_ticks({low, low + width}, l, seven_per_character, gap, Calendar::clock);
        ASSERT_FALSE(t.ticks.empty());
        EXPECT_TRUE(is_step_of(Calendar::clock, t.step));
        EXPECT_EQ(t.context, "");
        const bool spans_midnight = (std::floor(low / day) + 1) * day <= low + width;
        for (const CalendarTick& tick : t.ticks) {
            if (tick.label.empty()) continue;
            EXPECT_TRUE(std::regex_match(tick.label, clock_like)) << tick.label;
            const bool at_midnight = std::fmod(tick.value, day) == 0;
            if (spans_midnight && at_midnight) {
                EXPECT_EQ(tick.label,
                          "day " + std::to_string(static_cast<long long>(tick.value / day) + 1));
            }
        }
    }
}

} // namespace
