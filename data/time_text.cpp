#include "data/time_text.h"

#include "data/read_float.h"

#include <algorithm>
#include <cstdint>

using namespace date_time_detail;

namespace {

constexpr int seconds_per_day = 86400;

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Spaces and tabs between the words of one time.
bool is_gap(char c) {
    return c == ' ' || c == '\t';
}

// Takes the digits at p: their count, or 0 when there are none or more than
// `most` (then p stays).
int take_digits(const char*& p, const char* last, int most, int& value) {
    const char* q = p;
    int v = 0;
    while (q != last && is_decimal_digit(*q)) {
        if (q - p == most) return 0;
        v = v * 10 + (*q - '0');
        ++q;
    }
    value = v;
    const auto n = static_cast<int>(q - p);
    p = q;
    return n;
}

// Takes exactly n digits at p, whatever follows them.
bool take_exactly(const char*& p, const char* last, int n, int& value) {
    if (last - p < n) return false;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (!is_decimal_digit(p[i])) return false;
        v = v * 10 + (p[i] - '0');
    }
    value = v;
    p += n;
    return true;
}

// Takes a run of gaps at p: whether there was one.
bool take_gap(const char*& p, const char* last) {
    const char* const start = p;
    while (p != last && is_gap(*p)) ++p;
    return p != start;
}

// Takes an English month's name at p, in full or in three letters ("Sept"
// too), in any case: the month, 1 to 12, or 0 (then p stays).
int take_month_name(const char*& p, const char* last) {
    static constexpr const char* names[] = {"january",   "february", "march",    "april",
                                            "may",       "june",     "july",     "august",
                                            "september", "october",  "november", "december"};
    // The first three letters of each, lower case, in one number.
    constexpr auto key = [](const char* s) {
        return (s[0] | 0x20) << 16 | (s[1] | 0x20) << 8 | (s[2] | 0x20);
    };
    static constexpr int keys[] = {key(names[0]), key(names[1]), key(names[2]),  key(names[3]),
                                   key(names[4]), key(names[5]), key(names[6]),  key(names[7]),
                                   key(names[8]), key(names[9]), key(names[10]), key(names[11])};
    const char* q = p;
    while (q != last && is_letter(*q)) ++q;
    const auto length = q - p;
    if (length < 3) return 0;
    const int k = key(p);
    int m = 0;
    while (m < 12 && keys[m] != k) ++m;
    if (m == 12) return 0;
    // Three letters, "sept", or the whole name.
    const char* const name = names[m];
    std::ptrdiff_t i = 3;
    while (i < length && name[i] != '\0' && lower(p[i]) == name[i]) ++i;
    if (i != length || (length != 3 && name[i] != '\0' && !(m == 8 && length == 4))) return 0;
    p = q;
    return m + 1;
}

// Takes AM or PM at p, in any case, also with a point after each letter
// ("p.m."): 1 for AM, 2 for PM, 0 for neither (then p stays).
int take_meridiem(const char*& p, const char* last) {
    if (p == last) return 0;
    const char c = lower(*p);
    if (c != 'a' && c != 'p') return 0;
    const char* q = p + 1;
    const bool points = q != last && *q == '.';
    q += points;
    if (q == last || lower(*q) != 'm') return 0;
    ++q;
    if (points) {
        if (q == last || *q != '.') return 0;
        ++q;
    }
    p = q;
    return c == 'a' ? 1 : 2;
}

// Takes a zone at p: Z, UTC, GMT, ±hh, ±hhmm or ±hh:mm, ending the text.
// Its offset east of UTC in seconds; false when there is none or it is out
// of range.
bool take_zone(const char*& p, const char* last, int& offset) {
    const auto left = last - p;
    if (left == 1 && *p == 'Z') {
        offset = 0;
    } else if (left == 3 && ((p[0] == 'U' && p[1] == 'T' && p[2] == 'C') ||
                             (p[0] == 'G' && p[1] == 'M' && p[2] == 'T'))) {
        offset = 0;
    } else if (left >= 3 && (*p == '+' || *p == '-')) {
        const char* q = p + 1;
        int hours = 0, minutes = 0;
        if (!take_exactly(q, last, 2, hours)) return false;
        if (q != last) {
            q += *q == ':';
            if (last - q != 2 || !take_exactly(q, last, 2, minutes)) return false;
        }
        if (hours > 23 || minutes > 59) return false;
        offset = (*p == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
    } else {
        return false;
    }
    p = last;
    return true;
}

// What one text holds, in the order written; its date's order is applied
// later (seconds_of).
struct Scanned {
    TimeKind kind = TimeKind::date;
    char separator = 0;
    bool month_names = false;
    bool year_first = false; // the first field is a year of four digits
    bool two_digit_year = false;
    int words = 1;
    // The date's fields as written; with a month's name, the field that
    // holds it (its number).
    int fields[3] = {0, 0, 0};
    int name_at = -1;
    // The time of day.
    int hour = 0, minute = 0, second = 0;
    int meridiem = 0; // 0 none, 1 AM, 2 PM
    const char* fraction = nullptr;
    const char* fraction_end = nullptr;
    bool zoned = false;
    int zone_offset = 0; // seconds east of UTC
};

// A year at p: four digits, or two (taken as written; seconds_of applies %y).
bool take_year(const char*& p, const char* last, Scanned& s, int& year) {
    const int n = take_digits(p, last, 4, year);
    if (n != 2 && n != 4) return false;
    s.two_digit_year = n == 2;
    return true;
}

// The separator of a date's fields at p, taken: '/', '.', '-', or ' ' for a
// run of gaps; 0 for none.
char take_separator(const char*& p, const char* last, Scanned& s) {
    if (p == last) return 0;
    if (*p == '/' || *p == '.' || *p == '-') return *p++;
    if (take_gap(p, last)) {
        ++s.words;
        return ' ';
    }
    return 0;
}

bool take_same_separator(const char*& p, const char* last, Scanned& s) {
    const char c = s.separator;
    return take_separator(p, last, s) == c;
}

// The clock at p, to the end of the text.
bool scan_clock(const char* p, const char* last, char decimal, Scanned& s) {
    if (take_digits(p, last, 2, s.hour) == 0 || p == last || *p != ':') return false;
    ++p;
    if (take_digits(p, last, 2, s.minute) != 2) return false;
    if (p != last && *p == ':') {
        ++p;
        if (take_digits(p, last, 2, s.second) != 2) return false;
        if (p != last && *p == decimal) {
            s.fraction = ++p;
            while (p != last && is_decimal_digit(*p)) ++p;
            s.fraction_end = p;
            if (s.fraction == p) return false;
        }
    }
    if (p == last) return true;
    const char* q = p;
    bool gap = take_gap(q, last);
    if ((s.meridiem = take_meridiem(q, last)) != 0) {
        s.words += gap;
        p = q;
        if (p == last) return true;
        gap = take_gap(q, last);
    }
    if (!take_zone(q, last, s.zone_offset)) return false;
    s.words += gap;
    s.zoned = true;
    return true;
}

// The date at p, then the clock after it if any, to the end of the text.
bool scan_date(const char* p, const char* last, char decimal, Scanned& s) {
    int n0 = 0;
    if (is_letter(*p)) {
        // Mon D Y, where a comma may follow D before a gap.
        s.month_names = true;
        s.name_at = 0;
        if ((s.fields[0] = take_month_name(p, last)) == 0) return false;
        if ((s.separator = take_separator(p, last, s)) == 0) return false;
        if (take_digits(p, last, 2, s.fields[1]) == 0) return false;
        if (s.separator == ' ' && p != last && *p == ',') ++p;
        if (!take_same_separator(p, last, s) || !take_year(p, last, s, s.fields[2])) return false;
    } else {
        n0 = take_digits(p, last, 4, s.fields[0]);
        if (n0 == 0 || n0 == 3) return false;
        s.year_first = n0 == 4;
        if ((s.separator = take_separator(p, last, s)) == 0 || p == last) return false;
        if (is_letter(*p)) {
            s.month_names = true;
            s.name_at = 1;
            if ((s.fields[1] = take_month_name(p, last)) == 0) return false;
        } else if (s.separator == ' ' || take_digits(p, last, 2, s.fields[1]) == 0) {
            return false; // numbers alone are no date
        }
        if (!take_same_separator(p, last, s)) return false;
        if (s.year_first) {
            if (take_digits(p, last, 2, s.fields[2]) == 0) return false;
        } else {
            if (n0 > 2 || !take_year(p, last, s, s.fields[2])) return false;
        }
    }
    if (p == last) return true;
    s.kind = TimeKind::date_and_clock;
    if (*p == 'T' && s.year_first && !s.month_names) {
        ++p;
    } else {
        if (*p == ',') ++p;
        if (!take_gap(p, last)) return false;
        ++s.words;
    }
    return scan_clock(p, last, decimal, s);
}

bool scan(const char* first, const char* last, char decimal, Scanned& s) {
    if (first == last) return false;
    // A clock starts with one or two digits and a colon.
    const char* p = first;
    int ignored = 0;
    if (take_digits(p, last, 2, ignored) != 0 && p != last && *p == ':') {
        s.kind = TimeKind::clock;
        return scan_clock(first, last, decimal, s);
    }
    return scan_date(first, last, decimal, s);
}

// The order of a date's fields that the text itself shows, if any.
bool settled_order(const Scanned& s, DateOrder& order) {
    if (s.month_names) {
        order = s.name_at == 0 ? DateOrder::mdy : s.year_first ? DateOrder::ymd : DateOrder::dmy;
        return true;
    }
    if (s.year_first) {
        order = DateOrder::ymd;
        return true;
    }
    if (s.fields[0] > 12) {
        order = DateOrder::dmy;
        return true;
    }
    if (s.fields[1] > 12) {
        order = DateOrder::mdy;
        return true;
    }
    order = s.separator == '.' ? DateOrder::dmy : DateOrder::mdy;
    return false;
}

// The seconds of the whole text read with `order`, if it is a possible time.
bool seconds_of(const Scanned& s, DateOrder order, double& seconds) {
    std::int64_t whole = 0;
    if (s.kind != TimeKind::clock) {
        int year, month, day;
        if (s.month_names) {
            // The name fixes the order.
            DateOrder own;
            settled_order(s, own);
            if (own != order) return false;
        } else if (s.year_first != (order == DateOrder::ymd)) {
            return false;
        }
        switch (order) {
        case DateOrder::ymd:
            year = s.fields[0], month = s.fields[1], day = s.fields[2];
            break;
        case DateOrder::dmy:
            day = s.fields[0], month = s.fields[1], year = s.fields[2];
            break;
        default:
            month = s.fields[0], day = s.fields[1], year = s.fields[2];
            break;
        }
        if (s.two_digit_year) year += year >= 69 ? 1900 : 2000;
        if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return false;
        whole = days_from_civil(year, month, day) * seconds_per_day;
    }
    int hour = s.hour;
    if (s.meridiem != 0) {
        if (hour < 1 || hour > 12) return false;
        hour = hour % 12 + (s.meridiem == 2 ? 12 : 0);
    }
    const bool fraction_nonzero =
        s.fraction && std::any_of(s.fraction, s.fraction_end, [](char c) { return c != '0'; });
    // 24:00:00 and a leap second are read as date_time_detail says.
    const int of_day = second_of_day(hour, s.minute, s.second, fraction_nonzero, s.zone_offset);
    if (of_day < 0) return false;
    // Local time = UTC + offset.
    whole += of_day - s.zone_offset;
    if (s.kind == TimeKind::clock && (whole < 0 || whole >= seconds_per_day))
        whole = (whole + seconds_per_day) % seconds_per_day;
    seconds =
        s.fraction ? exact_seconds(whole, s.fraction, s.fraction_end) : static_cast<double>(whole);
    return true;
}

// "[digits]" or "[digits.digits]": the number, correctly rounded.
bool bracketed_seconds(const char* first, const char* last, double& seconds) {
    if (last - first < 3 || *first != '[' || last[-1] != ']') return false;
    const char* const inside = first + 1;
    const char* const end = last - 1;
    const char* p = inside;
    while (p != end && is_decimal_digit(*p)) ++p;
    if (p == inside) return false;
    if (p != end) {
        if (*p != '.' || ++p == end) return false;
        while (p != end && is_decimal_digit(*p)) ++p;
        if (p != end) return false;
    }
    const DoubleRead r = scan_double(inside, end);
    seconds = r.value;
    return r.status == ReadStatus::ok && r.end == end;
}

TimePattern pattern_of(const Scanned& s, char decimal) {
    TimePattern p;
    p.kind = s.kind;
    if (s.kind != TimeKind::clock) {
        p.order_settled = settled_order(s, p.order);
        p.separator = s.separator;
        p.month_names = s.month_names;
        p.two_digit_year = s.two_digit_year;
    }
    p.twelve_hour = s.meridiem != 0;
    p.zoned = s.zoned;
    p.decimal = decimal;
    p.words = s.words;
    return p;
}

// Whether a text's pattern and a column's agree in all but the date's order
// and the zone.
bool same_form(const TimePattern& a, const TimePattern& b) {
    return a.kind == b.kind && a.separator == b.separator && a.month_names == b.month_names &&
           a.two_digit_year == b.two_digit_year && a.twelve_hour == b.twelve_hour &&
           a.decimal == b.decimal && a.words == b.words;
}

} // namespace

std::optional<TimePattern> time_pattern_of(const char* first, const char* last, char decimal) {
    const DateTimeRead iso = read_date_time(first, last);
    if (iso.ok) {
        TimePattern p;
        p.zoned = iso.zoned;
        p.decimal = decimal;
        p.words = 1;
        for (const char* c = first; c != last; ++c) p.words += *c == ' ';
        return p;
    }
    double seconds;
    if (first != last && *first == '[') {
        if (!bracketed_seconds(first, last, seconds)) return std::nullopt;
        TimePattern p;
        p.kind = TimeKind::bracketed_number;
        p.decimal = decimal;
        return p;
    }
    Scanned s;
    if (!scan(first, last, decimal, s)) return std::nullopt;
    const TimePattern p = pattern_of(s, decimal);
    if (!seconds_of(s, p.order, seconds)) return std::nullopt;
    return p;
}

std::optional<TimePattern> common_pattern(const std::vector<TimePattern>& patterns) {
    if (patterns.empty()) return std::nullopt;
    TimePattern common = patterns.front();
    bool settled = false;
    for (const TimePattern& p : patterns) {
        if (!same_form(p, common)) return std::nullopt;
        if (p.zoned != common.zoned) common.zoned = common.any_zone = true;
        if (!p.order_settled) continue;
        if (settled && p.order != common.order) return std::nullopt;
        common.order = p.order;
        settled = true;
    }
    // Texts whose day and month are both 12 or less fit day-first and
    // month-first alike, but not year-first.
    if (common.order == DateOrder::ymd)
        for (const TimePattern& p : patterns)
            if (!p.order_settled) return std::nullopt;
    common.order_settled = true;
    return common;
}

TimeRead time_text_detail::read_written_time(TimePattern pattern, const char* first,
                                             const char* last) {
    TimeRead r;
    if (pattern.kind == TimeKind::bracketed_number) {
        r.ok = bracketed_seconds(first, last, r.seconds);
        return r;
    }
    Scanned s;
    if (!scan(first, last, pattern.decimal, s) || s.kind != pattern.kind ||
        s.words != pattern.words || (s.zoned != pattern.zoned && !pattern.any_zone) ||
        (s.meridiem != 0) != pattern.twelve_hour)
        return r;
    if (s.kind != TimeKind::clock &&
        (s.separator != pattern.separator || s.month_names != pattern.month_names ||
         s.two_digit_year != pattern.two_digit_year))
        return r;
    r.ok = seconds_of(s, pattern.order, r.seconds);
    r.zoned = s.zoned;
    return r;
}

int time_words_at(const char* first, const char* line_end, char decimal) {
    // The longest times span six words: "January 5, 2024, 10:00:00 P.M. +01:00".
    constexpr int most = 6;
    const char* ends[most];
    int count = 0;
    const char* p = first;
    while (count < most && p != line_end && !is_white_space(*p)) {
        while (p != line_end && !is_white_space(*p)) ++p;
        ends[count++] = p;
        while (p != line_end && is_gap(*p)) ++p;
    }
    for (int words = count; words > 0; --words)
        if (const auto pattern = time_pattern_of(first, ends[words - 1], decimal);
            pattern && pattern->words == words)
            return words;
    return 0;
}

std::optional<double> date_in_line(const char* first, const char* last) {
    std::optional<double> day;
    for (const char* p = first; p != last;) {
        while (p != last && is_white_space(*p)) ++p;
        const char* end = p;
        while (end != last && !is_white_space(*end)) ++end;
        if (p == end) break;
        if (const auto pattern = time_pattern_of(p, end, '.')) {
            const bool iso_day = pattern->kind == TimeKind::iso && is_date_form(p, end);
            if (iso_day || pattern->kind == TimeKind::date) {
                const TimeRead r = read_time(*pattern, p, end);
                if (r.ok) day = r.seconds;
            }
        }
        p = end;
    }
    return day;
}
