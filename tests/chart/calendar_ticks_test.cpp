#include "chart/calendar_ticks.h"

#include "chart/calendar.h"
#include "chart/calendar_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <random>
#include <string>
#include <vector>

namespace {

using U = CalendarUnit;

constexpr int gap = 3;
// Labels as a font with 7 pixels to every character writes them.
int seven_per_character(const std::string& text) {
    return 7 * static_cast<int>(text.size());
}

double at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return epoch_seconds({{year, month, day}, hour, minute, second, 0.0});
}

std::string step_name(CalendarStep s) {
    const char* units[] = {"subsecond", "second", "day", "month", "year"};
    return std::string(units[static_cast<int>(s.unit)]) + " " + std::to_string(s.count) +
           (s.unit == U::subsecond ? "e-" + std::to_string(s.decimals) : "");
}

long long floor_div(long long a, long long b) {
    const long long q = a / b;
    return q * b > a ? q - 1 : q;
}

std::string utc_text(long long seconds, const char* format) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

// What a tick's label and context say, written from the C library's UTC
// time and the tick's decimal digits (steps down to 10^-18 s).
struct Expected {
    std::string label;
    std::string context;
};
Expected expected(CalendarStep step, double value) {
    long long whole = static_cast<long long>(std::floor(value));
    std::string fraction;
    if (step.unit == U::subsecond) {
        long long unit = 1;
        for (int d = 0; d < step.decimals; ++d) unit *= 10;
        const long long units = std::llround(static_cast<long double>(value) * unit);
        whole = floor_div(units, unit);
        char digits[32];
        std::snprintf(digits, sizeof digits, "%0*lld", step.decimals, units - whole * unit);
        fraction = digits;
    }
    const std::tm tm = [&] {
        const auto t = static_cast<std::time_t>(whole);
        std::tm r{};
        gmtime_r(&t, &r);
        return r;
    }();
    const bool midnight = tm.tm_hour == 0 && tm.tm_min == 0 && tm.tm_sec == 0 &&
                          fraction.find_first_not_of('0') == std::string::npos;
    const bool new_year = tm.tm_mon == 0 && tm.tm_mday == 1;
    const std::string year = std::to_string(tm.tm_year + 1900);
    char iso[48];
    // Four digits at least after the sign of a year before year 0.
    const long long y = tm.tm_year + 1900LL;
    std::snprintf(iso, sizeof iso, "%s%04lld-%02d-%02d", y < 0 ? "-" : "", y < 0 ? -y : y,
                  tm.tm_mon + 1, tm.tm_mday);
    switch (step.unit) {
    case U::year:
        return {year, ""};
    case U::month:
        return {tm.tm_mon == 0 ? "Jan " + year : utc_text(whole, "%b"), year};
    case U::day:
        return {new_year ? year : utc_text(whole, "%b %d"), year};
    case U::second:
        return {midnight               ? utc_text(whole, "%b %d")
                : step.count % 60 == 0 ? utc_text(whole, "%H:%M")
                                       : utc_text(whole, "%H:%M:%S"),
                iso};
    case U::subsecond:
        return {midnight ? utc_text(whole, "%b %d") : utc_text(whole, "%H:%M:%S") + "." + fraction,
                iso};
    }
    return {};
}

// Everything that must hold of the ticks of a span on an axis of `length`
// pixels; `labelled` is the least number of labels expected.
void check_ticks(Span span, int length, std::size_t labelled,
                 const LabelWidth& width = seven_per_character) {
    SCOPED_TRACE(testing::Message()
                 << std::setprecision(17) << span.low << ".." << span.high << " on " << length);
    const CalendarTicks result = calendar_ticks(span, length, width, gap);
    const CalendarStep step = result.step;
    SCOPED_TRACE(step_name(step));
    ASSERT_TRUE(is_calendar_step(step));
    const std::vector<CalendarTick>& ticks = result.ticks;
    ASSERT_FALSE(ticks.empty());

    // The finest step that suits the axis.
    const std::optional<CalendarStep> finer = finer_step(step);
    if (finer) {
        EXPECT_FALSE(labelled_ticks(*finer, span, length, seven_per_character, gap));
    }

    // Each tick where a sample of its time is drawn, on the axis, in order;
    // none of the step left out, at either end or between.
    const float scale = pixel_scale(length, span.low, span.high);
    long long index = tick_at_or_before(step, ticks.front().value);
    const double before = tick_time(step, previous_tick(step, index));
    EXPECT_TRUE(before < calendar_begin || pixel_position(before, span.low, scale) < 0);
    for (std::size_t k = 0; k < ticks.size(); ++k, index = next_tick(step, index)) {
        const CalendarTick& t = ticks[k];
        ASSERT_EQ(t.value, tick_time(step, index)) << k;
        EXPECT_EQ(t.position, pixel_position(t.value, span.low, scale));
        EXPECT_GE(t.position, 0);
        EXPECT_LE(t.position, length - 1);
        if (k > 0) {
            EXPECT_GT(t.value, ticks[k - 1].value);
        }
    }
    const double after = tick_time(step, index);
    EXPECT_TRUE(after >= calendar_end || pixel_position(after, span.low, scale) > length - 1);

    // Month and year ticks on the 1st at 00:00, day ticks at 00:00.
    for (const CalendarTick& t : ticks) {
        const CivilTime c = civil_time(t.value);
        const bool clock = step.unit == U::second || step.unit == U::subsecond;
        EXPECT_TRUE(clock || c.hour * 3600 + c.minute * 60 + c.second + c.fraction == 0.0);
        EXPECT_TRUE(c.date.day == 1 || (step.unit != U::month && step.unit != U::year));
        EXPECT_TRUE(c.date.month == 1 || step.unit != U::year);
    }

    // Labels as written from the C library's calendar, neighbours differing,
    // none left out but where an outermost one moved inward; the context
    // from the first.
    std::vector<std::pair<int, int>> boxes; // left, width
    std::string previous;
    const CalendarTick* first = nullptr;
    for (std::size_t k = 0; k < ticks.size(); ++k) {
        const CalendarTick& t = ticks[k];
        const int w = width(calendar_label(step, t.value));
        const bool moved = t.position - w / 2 < 0 || t.position - w / 2 + w > length;
        if (t.label.empty()) {
            EXPECT_TRUE(moved) << k;
            continue;
        }
        // The reference writes digits down to 10^-18 s.
        if (step.decimals <= 18) {
            EXPECT_EQ(t.label, expected(step, t.value).label) << k;
        }
        EXPECT_NE(t.label, previous);
        previous = t.label;
        if (!first) first = &t;
        boxes.emplace_back(std::clamp(t.position - w / 2, 0, std::max(0, length - w)), w);
    }
    EXPECT_GE(boxes.size(), labelled);
    ASSERT_TRUE(first);
    if (step.decimals <= 18) {
        EXPECT_EQ(result.context, expected(step, first->value).context);
    }
    // No two labels closer than the gap.
    std::sort(boxes.begin(), boxes.end());
    for (std::size_t k = 1; k < boxes.size(); ++k)
        EXPECT_GE(boxes[k].first, boxes[k - 1].first + boxes[k - 1].second + gap) << k;
}

const double year = 365.25 * 86400;
const double day = 86400;
const double friday = at(2024, 1, 5, 10, 5, 30) + 0.125;

TEST(CalendarTicks, FromDecadesToMicroseconds) {
    const struct {
        const char* name;
        double low, width;
        std::size_t labels = 10; // at the least on 16383 pixels
    } spans[] = {
        {"30 years", friday - 15 * year, 30 * year},
        {"5 years", friday, 5 * year},
        {"a year", friday, year},
        {"3 months across a leap February", at(2024, 1, 20), 90 * day},
        {"a month", friday, 31 * day},
        {"10 days across the new year", at(2023, 12, 27, 5), 10 * day},
        {"2 days", friday, 2 * day},
        {"a day", friday, day},
        {"6 hours across midnight", at(2024, 1, 5, 21, 7), 6 * 3600},
        {"an hour", friday, 3600},
        {"10 minutes", friday, 600},
        {"a minute", friday, 60},
        {"10 seconds", friday, 10},
        {"a second", friday, 1},
        {"100 ms", friday, 0.1},
        {"10 ms", friday, 0.01},
        {"a millisecond in 2024", friday, 1e-3},
        {"a microsecond in 2024: four doubles", friday, 1e-6, 2},
        {"a millisecond after 1970", 1.0, 1e-3},
        {"100 µs after 1970", 1.0, 1e-4},
        {"10 µs after 1970", 1.0, 1e-5},
        {"a microsecond after 1970", 1.0, 1e-6},
        {"10 µs across 1970", -5e-6, 1e-5},
        {"a microsecond across 1970", -5e-7, 1e-6},
        {"a nanosecond after 1970", 1e-3, 1e-9},
        {"the first days of the calendar", calendar_begin - 2 * day, 5 * day},
        {"the last hours of the calendar", calendar_end - 5 * 3600, 6 * 3600},
        {"the whole calendar and more", calendar_begin - 100 * year, 10200 * year},
        {"year 0", at(0, 1, 1), year},
        {"the months around year 0", at(-1, 11, 1), 120 * day},
        {"across year 10000", at(9999, 6, 1), year},
        {"days of year 123456", at(123456, 7, 1), 10 * day},
        {"a million years after 1970", 1e6 * year, 1e6 * year},
        {"ten thousand years before year 0", -1e4 * year + at(0, 1, 1), 1e4 * year},
        {"all the calendar's years", calendar_begin, calendar_end - calendar_begin, 3},
    };
    for (const auto& s : spans) {
        SCOPED_TRACE(s.name);
        // Labels of long times on 320 pixels may leave room for one only.
        for (int length : {320, 16383})
            check_ticks({s.low, s.low + s.width}, length, length == 320 ? 1 : s.labels);
    }
}

// Spans of every width from a century to the doubles' resolution, anywhere
// in the calendar, on axes of any length, with labels as wide as 7 pixels
// a character or as narrow as 2 pixels, for steps of a few pixels.
TEST(CalendarTicks, AnywhereAtAnyZoom) {
    std::mt19937_64 rng(29);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> length(100, 4000);
    int spans = 0;
    while (spans < 300) {
        const bool near_1970 = spans % 4 == 0;
        const double low = near_1970 ? (unit(rng) - 0.5) * std::pow(10.0, 6 * unit(rng) - 3)
                                     : calendar_begin + unit(rng) * (calendar_end - calendar_begin);
        const double width = std::pow(10.0, 9.5 - 15 * unit(rng));
        const int l = length(rng);
        // Not finer than the doubles there show; within what steps of 10^-18 s label.
        const double magnitude = std::max(std::fabs(low), std::fabs(low + width));
        if (width < 64.0 * l * magnitude * 2.3e-16 || width < l * 1e-17) continue;
        if (low + width > calendar_end) continue;
        ++spans;
        if (spans % 2)
            check_ticks({low, low + width}, l, 1);
        else
            check_ticks({low, low + width}, l, 1, [](const std::string&) { return 2; });
    }
}

// A span across midnight on the narrowest window: whole hours with the day
// that begins, and the date of the first tick.
TEST(CalendarTicks, HoursAcrossMidnight) {
    const double midnight = at(2024, 1, 5);
    const CalendarTicks t =
        calendar_ticks({midnight - 2 * 3600, midnight + 2 * 3600}, 320, seven_per_character, gap);
    EXPECT_TRUE(t.step == (CalendarStep{U::second, 3600}));
    EXPECT_EQ(t.context, "2024-01-04");
    std::vector<int> positions;
    std::vector<std::string> labels;
    for (const CalendarTick& tick : t.ticks) {
        positions.push_back(tick.position);
        labels.push_back(tick.label);
    }
    EXPECT_EQ(positions, (std::vector<int>{0, 79, 159, 239, 319}));
    EXPECT_EQ(labels, (std::vector<std::string>{"22:00", "23:00", "Jan 05", "01:00", "02:00"}));
}

// A millisecond on 1024 pixels: tenths of a millisecond, the outermost
// labels left out because moved inward they would touch their neighbours.
TEST(CalendarTicks, OutermostLabelsThatWouldCrowdAreLeftOut) {
    const CalendarTicks t = calendar_ticks({friday, friday + 1e-3}, 1024, seven_per_character, gap);
    EXPECT_TRUE(t.step == (CalendarStep{U::subsecond, 1, 4}));
    ASSERT_EQ(t.ticks.size(), 11u);
    EXPECT_EQ(t.ticks.front().label, "");
    EXPECT_EQ(t.ticks[1].label, "10:05:30.1251");
    EXPECT_EQ(t.ticks.back().label, "");
    EXPECT_EQ(t.ticks.back().position, 1023);
    EXPECT_EQ(t.context, "2024-01-05");
    // Narrow labels fit moved inward: the first tick keeps its label.
    const CalendarTicks narrow = calendar_ticks(
        {friday, friday + 1e-3}, 1024, [](const std::string&) { return 20; }, gap);
    ASSERT_FALSE(narrow.ticks.empty());
    EXPECT_EQ(narrow.ticks.front().label, "10:05:30.12500");
}

TEST(CalendarTicks, NoneWhereNothingCanBeDrawn) {
    const struct {
        const char* name;
        Span span;
        int length;
    } cases[] = {
        {"reversed", {friday, friday - 10}, 320},
        {"empty", {friday, friday}, 320},
        {"not a number", {std::nan(""), friday}, 320},
        {"infinite", {friday, HUGE_VAL}, 320},
        {"one pixel", {friday, friday + 10}, 1},
        {"before the calendar", {calendar_begin - 10 * year, calendar_begin - year}, 320},
        {"after the calendar", {calendar_end, calendar_end + 10}, 320},
        {"5000 years less than a pixel apart", {-1e30, 1e30}, 320},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(calendar_ticks(c.span, c.length, seven_per_character, gap).ticks.empty())
            << c.name;
}

} // namespace
