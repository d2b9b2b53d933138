/*
 * Turns the samples inside a time span into CSV text, gathered in one string and handed to the
 * stream in chunks. write_csv builds the two header lines with joined, narrows the range of
 * samples where the times are sorted, then passes each time to append_time, which writes a number,
 * a date-time or a time of day by the file's format. Numbers go through std::to_chars, which
 * ignores the locale, so a decimal comma cannot split a field. The stream is flushed but left open
 * for the caller.
 */
#include "data/csv_export.h"

#include "data/date_time.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

constexpr double seconds_a_day = 86400.0;

// A quote inside is doubled: a"b becomes "a""b".
std::string quoted(const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string q = "\"";
    for (const char c : field) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

// The type of `v` decides the digits: the float 0.1 is written 0.1, but widened to double first it
// would become 0.10000000149011612. Channel values must therefore arrive as float.
template <class Number> void append_number(std::string& line, Number v) {
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, v); // the shortest that reads back
    line.append(text, r.ptr);
}

// `width` is a minimum, filled with zeros: 7 at width 2 gives "07", and a longer number is kept
// whole.
void append_digits(std::string& line, std::int64_t v, int width) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*lld", width, static_cast<long long>(v));
    line += text;
}

// The day 1970-01-01 + `days` as year, month, day of the proleptic Gregorian
// calendar: the inverse of date_time_detail::days_from_civil.
void civil_from_days(std::int64_t days, std::int64_t& y, int& m, int& d) {
    // Counts days from 0000-03-01 instead. Years that begin in March end with the leap day, so one
    // formula gives the month starts. 1970-01-01 becomes day 719468, which is day 135080 of era 4.
    days += 719468;
    // Division rounds towards zero, so a negative day is lowered first to round down: day -1 falls
    // in era -1, which keeps day_of_era from going negative.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t day_of_era = days - era * 146097; // [0, 146096]
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) /
        365; // [0, 399]
    const std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100); // [0, 365]
    // Five months from March on take 153 days. For 1970-01-01 day_of_year is 306, so mp is 1532 /
    // 153 = 10, d is 306 - 1532 / 5 + 1 = 1 and m is 10 - 9 = 1.
    const std::int64_t mp = (5 * day_of_year + 2) / 153;                        // [0, 11]
    d = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close a year that began in March, so they add one: 369 + 1600 + 1 =
    // 1970.
    y = year_of_era + era * 400 + (m <= 2);
}

// `t` seconds since 1970 (a date-time) or since midnight (a time of day) as
// text: whole seconds, then the fewest fraction digits (up to 12) whose exact
// time, as the readers round it, is `t` again.
void append_time_of(std::string& line, double t, bool with_date, bool zoned) {
    // Rounding down keeps the fraction at 0 or above before 1970: -0.25 is second -1 plus 0.75,
    // written as 23:59:59.75 of the day before.
    const double whole = std::floor(t);
    const double fraction = t - whole; // exact: both are near the same power of two
    std::int64_t seconds = static_cast<std::int64_t>(whole);
    std::string digits;
    // Each pass starts again from `seconds` and reads its own text back. A fraction of 0.125 fails
    // as none, "1" and "13", then stops at "125". At 12 digits the nearest text is taken even if
    // it does not give `t`.
    for (int n = 0; n <= 12; ++n) {
        const double scale = std::pow(10.0, n);
        std::int64_t scaled = std::llround(fraction * scale);
        std::int64_t s = seconds;
        // 0.96 at one digit scales to 10, which would need two digits; it becomes the next second
        // with fraction 0.
        if (scaled >= static_cast<std::int64_t>(scale)) { // rounds up to the next second
            scaled = 0;
            ++s;
        }
        std::string candidate;
        if (n > 0) append_digits(candidate, scaled, n);
        const double back = n == 0 ? static_cast<double>(s)
                                   : date_time_detail::exact_seconds(
                                         s, candidate.data(), candidate.data() + candidate.size());
        digits = candidate;
        if (back == t || n == 12) {
            seconds = s;
            break;
        }
    }
    // Also rounds down: second -1 gives day -1 and of_day 86399, so the time of day is never
    // negative.
    const std::int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const std::int64_t of_day = seconds - days * 86400;
    if (with_date) {
        std::int64_t y = 0;
        int m = 0, d = 0;
        civil_from_days(days, y, m, d);
        append_digits(line, y, 4);
        line += '-';
        append_digits(line, m, 2);
        line += '-';
        append_digits(line, d, 2);
        line += 'T';
    }
    append_digits(line, of_day / 3600, 2);
    line += ':';
    append_digits(line, of_day / 60 % 60, 2);
    line += ':';
    append_digits(line, of_day % 60, 2);
    if (!digits.empty()) line += '.' + digits;
    if (zoned) line += 'Z';
}

void append_time(std::string& line, double t, TimeFormat format) {
    switch (format) {
    case TimeFormat::date_time:
    case TimeFormat::date_time_zoned:
        append_time_of(line, t, true, format == TimeFormat::date_time_zoned);
        return;
    // 90000 seconds leave 3600 and are written as 01:00:00.
    case TimeFormat::clock:
        // The readers count a clock that goes back by more than half a day
        // as past midnight: the time of day alone reads back as it was.
        append_time_of(line, std::fmod(t, seconds_a_day), false, false);
        return;
    case TimeFormat::number:
    case TimeFormat::epoch:
    case TimeFormat::row:
        append_number(line, t);
        return;
    }
}

std::string joined(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + quoted(fields[i]);
    return line + "\n";
}

} // namespace

std::string write_csv(std::FILE* out, const Description& file, const Snapshot& data, Span span) {
    if (!out) return std::strerror(EBADF);
    const bool original = file.format == Description::Format::original;
    const bool dates = file.time_format == TimeFormat::date_time ||
                       file.time_format == TimeFormat::date_time_zoned ||
                       file.time_format == TimeFormat::clock;
    const int channels = original || file.second_column >= 0 ? 2 : 1; // the original has two

    // The names and units as the chart labels them (chart/chart_text.cpp).
    std::vector<std::string> names, units;
    if (original) {
        names = {"t", "V1", "V2"};
        units = {"s", "V", "V"};
    } else {
        const std::string time = file.name_of(file.time_column);
        names.push_back(file.time_format == TimeFormat::row ? "row" : time.empty() ? "time" : time);
        // Dates and clock times are written as text that needs no unit, so their field in the
        // units line stays empty.
        units.push_back(dates ? "" : file.unit_of(file.time_column));
        const int columns[] = {file.first_column, file.second_column};
        for (int c = 0; c < channels; ++c) {
            const std::string name = file.name_of(columns[c]);
            names.push_back(name.empty() ? "column " + std::to_string(columns[c] + 1) : name);
            units.push_back(file.unit_of(columns[c]));
        }
    }
    names.resize(static_cast<std::size_t>(channels) + 1);
    units.resize(names.size());

    std::string text = joined(names) + joined(units);
    // Channel 0 gives the times for both columns; the values of channel 1 are read only when
    // `channels` is 2.
    const Channel first = data.channel(0), second = data.channel(1);
    const SampleTimes& times = first.times;
    std::size_t from = 0, to = data.size();
    if (first.times_sorted) { // the run inside the span, else every sample is looked at
        from = times.lower_bound(0, to, span.low);
        to = times.upper_bound(from, to, span.high);
    }
    const float* values[] = {first.values, second.values};
    constexpr std::size_t block = std::size_t{1} << 16; // bytes written at a time
    for (std::size_t i = from; i < to; ++i) {
        const double t = times[i];
        // This is the real filter when times go back and the range is the whole snapshot. The
        // negated form also skips a NaN time.
        if (!(t >= span.low && t <= span.high)) continue;
        append_time(text, t, file.time_format);
        for (int c = 0; c < channels; ++c) {
            text += ',';
            const float v = values[c][i];
            if (!std::isnan(v)) append_number(text, v);
        }
        text += '\n';
        // Tested after a whole line, so a chunk ends at a line's end and may pass `block` by part
        // of one. If a later chunk fails, the earlier ones have already been handed over.
        if (text.size() >= block) {
            // Cleared so that an older error is not reported; if fwrite fails without setting
            // errno, EIO is used.
            errno = 0;
            if (std::fwrite(text.data(), 1, text.size(), out) != text.size())
                return std::strerror(errno != 0 ? errno : EIO);
            text.clear();
        }
    }
    errno = 0;
    // Flushing brings out errors of data still in the stream's buffer, such as a full disk, while
    // they can be returned; ferror also catches an error the stream already carried.
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0 ||
        std::ferror(out))
        return std::strerror(errno != 0 ? errno : EIO);
    return "";
}
