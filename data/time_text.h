#pragma once

#include "data/date_time.h"

#include <cstdint>
#include <optional>
#include <vector>

// Reading the times people write in measurement tables, beside ISO 8601:
// clock times ("14:03:05.5", "11:24:42 AM"), dates with '/', '.' or '-' and
// month numbers or English names ("2/27/2003", "27.02.2003", "05-Jan-2024",
// "Jan 5, 2024"), each optionally followed by a clock time, a zone after the
// time ("UTC", "GMT", "Z", "+0100", "-05:00", "+01"), and seconds in brackets
// as ping -D writes them ("[1798889081.804672]"). A column's times share one
// pattern, found once from its first texts (time_pattern_of for each, then
// common_pattern); read_time then reads every text of the column with it.
// Seconds are the correctly rounded double of the exact time the digits
// spell, as read_date_time gives them.
//
// The forms, where ␣ is a run of spaces and tabs, and s one of '/', '.',
// '-' or ␣, the same twice in one date:
//   date   N s N s Y (day and month in either order; s not ␣), Y s N s N
//          (s not ␣), D s Mon s Y, Mon s D s Y (also "Mon␣D,␣Y"), Y s Mon s D
//   clock  H:MM, H:MM:SS, H:MM:SS<decimal>F... (H of one or two digits),
//          then optionally [␣]AM or PM (any case, also "a.m.") and [␣]zone
//   date and clock: a date, [','], ␣ and a clock; also 'T' between a
//          year-first numeric date and a clock
// Months and days have one or two digits, years four (0000 to 9999) or two
// (POSIX %y: 69 to 99 are 1969 to 1999, 00 to 68 are 2000 to 2068). Month
// names are English, in full or in three letters ("Sept" too), in any case.
// Hours are 0 to 23, or 1 to 12 with AM or PM (12 AM is midnight, 12 PM
// noon); minutes and seconds 00 to 59. Zones: Z, UTC, GMT, ±hh, ±hhmm,
// ±hh:mm up to 23:59, attached or after white space.

enum class TimeKind : std::uint8_t {
    iso,             // ISO 8601 as read_date_time reads it
    date,            // a day alone: its start
    date_and_clock,  // a day and a time of day
    clock,           // a time of day alone
    bracketed_number // seconds in brackets: "[1798889081.804672]"
};

// The order of a date's fields as written: year, month, day.
enum class DateOrder : std::uint8_t { ymd, dmy, mdy };

// How one column's times are written. Built by time_pattern_of from one text
// and by common_pattern from a column's; tests may build it directly.
struct TimePattern {
    TimeKind kind = TimeKind::iso;
    // Of kinds with a date: the order of its fields, and whether the text
    // settles it. A numeric date whose day and month are both 12 or less
    // fits either order: `order` is then the default, mdy for '/' and '-',
    // dmy for '.'.
    DateOrder order = DateOrder::ymd;
    bool order_settled = true;
    char separator = '-';        // between a date's fields: '/', '.', '-', or ' ' for white space
    bool month_names = false;    // the month is a name, not a number
    bool two_digit_year = false; // the year has two digits
    bool twelve_hour = false;    // the clock has AM or PM
    bool zoned = false;          // a zone follows the time: read as UTC
    char decimal = '.';          // the mark before a fraction of a second: '.' or ','
    // Times with a zone and times without alike (zoned is then true): those
    // without are read as if they were UTC.
    bool any_zone = false;
    // White-space-separated words the text spans ("Jan 5 2024 10:00:00" = 4,
    // "11:24:42 AM" = 2): a table whose fields are apart by white space joins
    // that many words into the time field.
    int words = 1;

    friend bool operator==(const TimePattern& a, const TimePattern& b) {
        return a.kind == b.kind && a.order == b.order && a.order_settled == b.order_settled &&
               a.separator == b.separator && a.month_names == b.month_names &&
               a.two_digit_year == b.two_digit_year && a.twelve_hour == b.twelve_hour &&
               a.zoned == b.zoned && a.decimal == b.decimal && a.any_zone == b.any_zone &&
               a.words == b.words;
    }
    friend bool operator!=(const TimePattern& a, const TimePattern& b) { return !(a == b); }
};
static_assert(sizeof(TimePattern) <= 16, "read_time takes a TimePattern in two registers");

// The pattern that [first, last), all of it, fits (its order maybe not yet
// settled), or none: also for an impossible date or time. `decimal` is the
// table's decimal point, '.' or ',': a fraction of a second after a clock
// (not in ISO 8601, which takes '.') is marked by it.
[[nodiscard]] std::optional<TimePattern> time_pattern_of(const char* first, const char* last,
                                                         char decimal);

// The one pattern that all of a column's patterns agree on, with its order
// settled: by the texts (a first field above 12 makes it day-first, a second
// above 12 month-first) or else by the default of the separator. Times with
// a zone and without agree, as any_zone. None when they disagree in
// anything else but an unsettled order (also when texts settle the order
// both ways), or when there are none.
[[nodiscard]] std::optional<TimePattern> common_pattern(const std::vector<TimePattern>& patterns);

struct TimeRead {
    bool ok = false;
    double seconds = 0.0;
    bool zoned = false;
};

namespace time_text_detail {
// read_time for every kind but ISO 8601.
[[nodiscard]] TimeRead read_written_time(TimePattern pattern, const char* first, const char* last);
} // namespace time_text_detail

// Reads [first, last), all of it, with the pattern. Seconds since 1970-01-01
// 00:00:00 UTC for kinds with a date (without a zone as if it were UTC, as
// read_date_time does); seconds since midnight, 0 <= s < 86400, for a clock
// alone (with a zone, the time of day in UTC); the number itself for a
// bracketed number. Anything that does not fit the pattern exactly (another
// form, order, separator, number of words, a zone where the pattern has none
// or none where it has one, but with any_zone), or an impossible date or time (31.02., 25:00,
// 13 PM), is ok = false. Allocates nothing. Inline, and the pattern by
// value (it fits two registers, and a caller's loop keeps it there), so that
// ISO 8601, the commonest kind, costs what read_date_time does.
[[nodiscard]] inline TimeRead read_time(TimePattern pattern, const char* first, const char* last) {
    if (pattern.kind == TimeKind::iso) {
        const DateTimeRead r = read_date_time(first, last);
        return {r.ok && (r.zoned == pattern.zoned || pattern.any_zone), r.seconds, r.zoned};
    }
    return time_text_detail::read_written_time(pattern, first, last);
}

// The number of words (see TimePattern::words) of the longest text starting
// at `first` on a line ending at `line_end` that time_pattern_of accepts, 0
// for none: for finding, in tables apart by white space, where a time spans
// several words. `first` is the start of a word.
[[nodiscard]] int time_words_at(const char* first, const char* line_end, char decimal);

// A date that stands as one word in a header line, in a form above without
// a clock, as sysstat's sar, iostat and mpstat write their first line:
// "Linux 6.1.0-18-amd64 (host) \t01/02/27 \t_x86_64_\t(2 CPU)" in the C
// locale, "01/02/2027" in en_US, "02.01.2027" in de_DE, "2027-01-02" with
// S_TIME_FORMAT=ISO. The start of that day in seconds since 1970, or none.
// The last such word counts (a kernel's release "5.10.40" before it looks
// like one); its order is the default unless a field above 12 settles it.
[[nodiscard]] std::optional<double> date_in_line(const char* first, const char* last);
