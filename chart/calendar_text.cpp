/*
 * Turns times in seconds into labels and readouts, and picks how many decimals a reading needs.
 * The label and time texts pass the time through rounded_time first and split only the rounded
 * whole second with civil_time, so a carry from rounding reaches the minute, day and year too; the
 * fraction travels alongside as a string. A time that rounded_time refuses becomes an empty text.
 * The readouts first ask decimals_to_tell_apart, which tries rounded_time at growing precision,
 * and pass its answer on to date_time_text or clock_time_text. No state is kept between calls.
 */
#include "chart/calendar_text.h"

#include "chart/calendar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

const char* const month_names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// 10^d - digits, as d digits, for d digits that are not all zero: the
// fraction of a time before 1970 counted from the second that has begun.
std::string complement(std::string digits) {
    // The last non-zero digit is taken from 10, those before it from 9, and the zeros after it
    // stay: "250" becomes "750". With all zeros there would be no such digit to index, so
    // rounded_time checks for one before calling.
    std::size_t last = digits.find_last_not_of('0');
    digits[last] = static_cast<char>('0' + 10 - (digits[last] - '0'));
    for (std::size_t i = 0; i < last; ++i)
        digits[i] = static_cast<char>('0' + 9 - (digits[i] - '0'));
    return digits;
}

std::string day_text(const CivilDate& d) {
    char text[16];
    std::snprintf(text, sizeof text, "%s %02d", month_names[d.month - 1], d.day);
    return text;
}

// At least four digits of the year, and as many as it has: "0000-01-01",
// "10000-01-01", "-0001-01-01" (the year before year 0).
std::string iso_date(const CivilDate& d) {
    char text[32];
    const long long year = d.year;
    // The sign is written apart from the number because a minus would count towards the width of
    // %04lld: year -1 would come out as "-001".
    std::snprintf(text, sizeof text, "%s%04lld-%02d-%02d", year < 0 ? "-" : "",
                  year < 0 ? -year : year, d.month, d.day);
    return text;
}

// "10:05" or "10:05:30".
std::string clock_text(const CivilTime& t, bool seconds) {
    char text[16];
    if (seconds)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    else
        std::snprintf(text, sizeof text, "%02d:%02d", t.hour, t.minute);
    return text;
}

// Looks at whole seconds only, so 00:00:00.500 passes too; callers with sub-second steps must also
// check that the fraction is all zeros.
bool midnight(const CivilTime& t) {
    return t.hour == 0 && t.minute == 0 && t.second == 0;
}

// Day 1 is the day of clock time 0.
std::string day_number(long long whole_seconds) {
    long long day = whole_seconds / seconds_per_day;
    // Division truncates toward zero, so a time before 0 that is not a whole number of days needs
    // one day less: -1 gives 0, then -1, and reads "day 0"; -86400 divides evenly and reads "day
    // 0" as well.
    if (day * seconds_per_day > whole_seconds) --day;
    return "day " + std::to_string(day + 1);
}

// The least decimals that write `x` so that it reads back as the same
// double: those of its shortest such text.
int exact_decimals(double x) {
    // The shortest scientific text gives the count as mantissa decimals less exponent: 0.125 is
    // "1.25e-01", so 2 + 1 = 3; 1500 is "1.5e+03", so 1 - 3, held to 0. `x` must be finite, since
    // the text of an infinity or NaN has no exponent to find.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific);
    const std::string_view s(text, static_cast<std::size_t>(written.ptr - text));
    const std::size_t e = s.find('e');
    const std::size_t point = s.find('.');
    const int mantissa_decimals =
        point == std::string_view::npos ? 0 : static_cast<int>(e - point - 1);
    int exponent = 0;
    const char* from = s.data() + e + 1;
    // std::from_chars takes a minus but not a plus, and would leave the exponent at 0.
    if (*from == '+') ++from;
    std::from_chars(from, s.data() + s.size(), exponent);
    return std::max(0, mantissa_decimals - exponent);
}

} // namespace

// Whole second and fraction are both read from one rounded decimal text, so they cannot disagree:
// 59.9996 at 3 decimals is written "60.000" and gives 60 and "000". The range test is phrased as a
// negation so that NaN, which fails every comparison, is refused as well.
std::optional<RoundedTime> rounded_time(double seconds, int decimals) {
    // Beyond these the calendar ends, whatever the rounding; the rounded
    // time is held to the calendar below.
    if (!(seconds >= calendar_begin - 1 && seconds < calendar_end) || decimals < 0)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(decimals) + 32, '\0');
    const auto written = std::to_chars(text.data(), text.data() + text.size(), seconds,
                                       std::chars_format::fixed, decimals);
    text.resize(static_cast<std::size_t>(written.ptr - text.data()));
    const bool negative = text[0] == '-';
    const char* end = text.data() + text.size();
    RoundedTime r;
    const char* whole_end = std::from_chars(text.data() + negative, end, r.whole).ptr;
    if (decimals > 0) r.fraction.assign(whole_end + 1, end);
    // The text holds magnitude and sign, while the result needs the floor and a fraction counted
    // upward from it: -0.25 at 2 decimals is read as 0 and "25", then becomes -1 and "75". An
    // all-zero fraction needs no step down, so "-3.00" stays -3 and "-0.00" stays 0.
    if (negative) {
        r.whole = -r.whole;
        if (r.fraction.find_first_not_of('0') != std::string::npos) {
            r.whole -= 1;
            r.fraction = complement(std::move(r.fraction));
        }
    }
    if (!in_calendar(static_cast<double>(r.whole))) return std::nullopt;
    return r;
}

std::string calendar_label(CalendarStep step, double seconds) {
    const int decimals = step.unit == CalendarUnit::subsecond ? step.decimals : 0;
    const std::optional<RoundedTime> r = rounded_time(seconds, decimals);
    if (!r) return "";
    const CivilTime t = civil_time(static_cast<double>(r->whole));
    const CivilDate& d = t.date;
    switch (step.unit) {
    case CalendarUnit::year:
        return std::to_string(d.year);
    case CalendarUnit::month:
        return d.month == 1 ? "Jan " + std::to_string(d.year) : month_names[d.month - 1];
    case CalendarUnit::day:
        return d.month == 1 && d.day == 1 ? std::to_string(d.year) : day_text(d);
    case CalendarUnit::second:
        // Steps of whole minutes have a count divisible by 60 and leave out the seconds: 300 gives
        // "10:05", 30 gives "10:05:30".
        return midnight(t) ? day_text(d) : clock_text(t, step.count % 60 != 0);
    case CalendarUnit::subsecond:
        if (midnight(t) && r->fraction.find_first_not_of('0') == std::string::npos)
            return day_text(d);
        return clock_text(t, true) + "." + r->fraction;
    }
    return "";
}

std::string clock_label(CalendarStep step, double seconds, bool days) {
    const int decimals = step.unit == CalendarUnit::subsecond ? step.decimals : 0;
    const std::optional<RoundedTime> r = rounded_time(seconds, decimals);
    if (!r) return "";
    const CivilTime t = civil_time(static_cast<double>(r->whole));
    // For second steps the fraction is empty, which counts as whole here, so one test serves both
    // units.
    const bool whole = r->fraction.find_first_not_of('0') == std::string::npos;
    if (days && midnight(t) && whole) return day_number(r->whole);
    if (step.unit == CalendarUnit::subsecond) return clock_text(t, true) + "." + r->fraction;
    return clock_text(t, step.count % 60 != 0);
}

std::string clock_time_text(double seconds, int decimals) {
    const std::optional<RoundedTime> r = rounded_time(seconds, decimals);
    if (!r) return "";
    const CivilTime t = civil_time(static_cast<double>(r->whole));
    std::string text = clock_text(t, true);
    if (decimals > 0) text += "." + r->fraction;
    // The day is taken from the rounded second, so 86399.9996 at 3 decimals already reads "day 2
    // 00:00:00.000".
    if (r->whole < 0 || r->whole >= seconds_per_day) text = day_number(r->whole) + " " + text;
    return text;
}

// Rounds with the same decimals as calendar_label, so the date belongs to the same rounded second
// as the label it goes with.
std::string calendar_context(CalendarStep step, double seconds) {
    const int decimals = step.unit == CalendarUnit::subsecond ? step.decimals : 0;
    const std::optional<RoundedTime> r = rounded_time(seconds, decimals);
    if (!r || step.unit == CalendarUnit::year) return "";
    const CivilDate d = civil_time(static_cast<double>(r->whole)).date;
    if (step.unit == CalendarUnit::day || step.unit == CalendarUnit::month)
        return std::to_string(d.year);
    return iso_date(d);
}

std::string date_time_text(double seconds, int decimals) {
    const std::optional<RoundedTime> r = rounded_time(seconds, decimals);
    if (!r) return "";
    const CivilTime t = civil_time(static_cast<double>(r->whole));
    std::string text = iso_date(t.date) + " " + clock_text(t, true);
    if (decimals > 0) text += "." + r->fraction;
    return text;
}

// Works upward from 0 decimals in two passes, first until the last digit is fine enough for the
// gap, then until the rounded times differ. `most`, the largest exact_decimals among the time and
// its differing neighbours, bounds both. For 10.25 next to 10.75 the gap is 0.5: a unit of 1 is
// too coarse, 0.1 will do, and the result is 1.
int decimals_to_tell_apart(double seconds, std::optional<double> before,
                           std::optional<double> after) {
    if (!std::isfinite(seconds)) return 0;
    int most = exact_decimals(seconds);
    double gap = std::numeric_limits<double>::infinity();
    double magnitude = std::fabs(seconds);
    double others[2];
    int n = 0;
    for (const std::optional<double>& u : {before, after}) {
        // Equal neighbours are skipped, as no number of decimals could separate them and a gap of
        // 0 would push the result up to `most`.
        if (!u || !std::isfinite(*u) || *u == seconds) continue;
        others[n++] = *u;
        most = std::max(most, exact_decimals(*u));
        gap = std::min(gap, std::fabs(*u - seconds));
        magnitude = std::max(magnitude, std::fabs(*u));
    }
    if (n == 0) return most;
    // Times a step apart differ by the step give or take the doubles' spacing.
    const double spacing =
        std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
    int decimals = 0;
    while (decimals < most && std::pow(10.0, -decimals) > gap + 2 * spacing) ++decimals;
    // Compares rounded values rather than relying on the gap: where ties go to the even digit, 1.5
    // and 2.5 both round to 2 at 0 decimals though they lie a full second apart, and one more
    // decimal is needed. Two times outside the calendar count as alike, since both would be
    // written as empty text.
    auto told_apart = [&](int d) {
        const std::optional<RoundedTime> own = rounded_time(seconds, d);
        for (int i = 0; i < n; ++i) {
            const std::optional<RoundedTime> other = rounded_time(others[i], d);
            if (own.has_value() == other.has_value() &&
                (!own || (own->whole == other->whole && own->fraction == other->fraction)))
                return false;
        }
        return true;
    };
    while (decimals < most && !told_apart(decimals)) ++decimals;
    return decimals;
}

std::string readout_date_time(double seconds, std::optional<double> before,
                              std::optional<double> after) {
    return date_time_text(seconds, decimals_to_tell_apart(seconds, before, after));
}

std::string readout_date_time(const SampleTimes& times, std::size_t size, std::size_t i) {
    // The first and last samples have no neighbour on one side; the index tests keep `times` from
    // being read outside 0 to size - 1.
    return readout_date_time(times[i], i > 0 ? std::optional<double>(times[i - 1]) : std::nullopt,
                             i + 1 < size ? std::optional<double>(times[i + 1]) : std::nullopt);
}

std::string readout_clock_time(const SampleTimes& times, std::size_t size, std::size_t i) {
    const std::optional<double> before = i > 0 ? std::optional<double>(times[i - 1]) : std::nullopt;
    const std::optional<double> after =
        i + 1 < size ? std::optional<double>(times[i + 1]) : std::nullopt;
    return clock_time_text(times[i], decimals_to_tell_apart(times[i], before, after));
}

std::string calendar_title(const std::string& title, bool utc) {
    return utc ? title + " (UTC)" : title;
}
