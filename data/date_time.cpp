#include "data/date_time.h"

#include "data/read_float.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

using namespace date_time_detail;

namespace {

bool digits(const char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (!is_decimal_digit(p[i])) return false;
    return true;
}

int number(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) v = v * 10 + (p[i] - '0');
    return v;
}

} // namespace

namespace {

// The correctly rounded double of whole + 0.fraction, the general way: the
// decimal text of the sum, converted exactly, in a buffer of its own
// (nothing is allocated). Before 1970 the fraction counts back from the
// negative whole second: -n + 0.f = -((n - 1) + (1 - 0.f)), and 1 - 0.f has
// the digits of 10^k - f. Of the digits past the first `kept`, only whether
// one is not zero matters, and a digit 1 after the kept ones says so: every
// point half-way between two doubles has at most 1075 digits after the
// point, so none lies between the number and the one written. Out of line,
// so that the quick way in exact_seconds needs none of its stack.
[[gnu::noinline]] double seconds_from_text(std::int64_t whole, const char* fraction,
                                           const char* fraction_end) {
    const std::uint64_t magnitude = static_cast<std::uint64_t>(whole < 0 ? -whole : whole);
    constexpr std::ptrdiff_t kept = 1100;
    char text[1 + 20 + 1 + kept + 1];
    char* out = text;
    const char* const cut = fraction_end - fraction > kept ? fraction + kept : fraction_end;
    bool tail = false; // a digit past the cut is not zero
    for (const char* p = cut; p != fraction_end; ++p) tail = tail || *p != '0';
    if (whole < 0) *out++ = '-';
    out = std::to_chars(out, out + 20, whole < 0 ? magnitude - 1 : magnitude).ptr;
    *out++ = '.';
    char* const digits = out;
    out = std::copy(fraction, cut, out);
    if (whole < 0) {
        // 10^k - f: ten less the last digit that is not zero (past the cut
        // with a tail), nine less each before it.
        bool nonzero = tail;
        for (char* p = out; p-- != digits;) {
            const int d = *p - '0';
            if (!nonzero && d == 0) continue; // trailing zeros stay zeros
            *p = static_cast<char>('0' + (nonzero ? 9 - d : 10 - d));
            nonzero = true;
        }
        if (!nonzero) return static_cast<double>(whole); // .000...
    }
    if (tail) *out++ = '1';
    return convert_double(text, out).value;
}

} // namespace

double date_time_detail::exact_seconds(std::int64_t whole, const char* fraction,
                                       const char* fraction_end) {
    const auto k = static_cast<int>(fraction_end - fraction);
    const std::uint64_t magnitude = static_cast<std::uint64_t>(whole < 0 ? -whole : whole);
    // One exact division when all the digits fit a double's mantissa:
    // whole + f / 10^k = ±(|whole| * 10^k ± f) / 10^k.
    if (k <= 9) {
        std::uint64_t scale = 1, f = 0;
        for (const char* p = fraction; p != fraction_end; ++p) {
            scale *= 10;
            f = f * 10 + static_cast<std::uint64_t>(*p - '0');
        }
        double value;
        if (magnitude <= (std::uint64_t{1} << 53) / scale &&
            exact_double_power(whole < 0 ? magnitude * scale - f : magnitude * scale + f, -k,
                               value))
            return whole < 0 ? -value : value;
    }
    return seconds_from_text(whole, fraction, fraction_end);
}

bool is_date_form(const char* first, const char* last) {
    return last - first == 10 && digits(first, 4) && first[4] == '-' && digits(first + 5, 2) &&
           first[7] == '-' && digits(first + 8, 2);
}

bool starts_time_of_day(const char* first, const char* last) {
    return last - first >= 3 && digits(first, 2) && first[2] == ':';
}

DateTimeRead read_date_time(const char* first, const char* last) {
    DateTimeRead r;
    const char* p = first;
    if (last - p < 10 || !is_date_form(p, p + 10)) return r;
    const int year = number(p, 4), month = number(p + 5, 2), day = number(p + 8, 2);
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return r;
    p += 10;
    std::int64_t seconds = days_from_civil(year, month, day) * 86400;
    const char* fraction = nullptr;
    const char* fraction_end = nullptr;
    int offset = 0; // of the zone, seconds ahead of UTC
    if (p != last) {
        // The time of day: hh:mm, then :ss and a fraction.
        if (*p != 'T' && *p != ' ') return r;
        ++p;
        if (last - p < 5 || !digits(p, 2) || p[2] != ':' || !digits(p + 3, 2)) return r;
        const int hour = number(p, 2), minute = number(p + 3, 2);
        int second = 0;
        p += 5;
        if (p != last && *p == ':') {
            if (last - p < 3 || !digits(p + 1, 2)) return r;
            second = number(p + 1, 2);
            p += 3;
            if (p != last && *p == '.') {
                fraction = ++p;
                while (p != last && is_decimal_digit(*p)) ++p;
                fraction_end = p;
                if (fraction == fraction_end) return r;
            }
        }
        // The zone.
        if (p != last && *p == 'Z') {
            r.zoned = true;
            ++p;
        } else if (p != last && (*p == '+' || *p == '-')) {
            const int sign = *p == '-' ? -1 : 1;
            ++p;
            if (last - p < 2 || !digits(p, 2)) return r;
            const int hours = number(p, 2);
            p += 2;
            int minutes = 0;
            if (p != last) {
                const char* const m = p + (*p == ':');
                if (last - m != 2 || !digits(m, 2)) return r;
                minutes = number(m, 2);
                p = last;
            }
            if (hours > 23 || minutes > 59) return r;
            offset = sign * (hours * 3600 + minutes * 60);
            r.zoned = true;
        }
        const bool fraction_nonzero =
            fraction && std::any_of(fraction, fraction_end, [](char c) { return c != '0'; });
        const int of_day = second_of_day(hour, minute, second, fraction_nonzero, offset);
        if (of_day < 0) return r;
        // Local time = UTC + offset.
        seconds += of_day - offset;
        if (p != last) return r;
    }
    r.seconds =
        fraction ? exact_seconds(seconds, fraction, fraction_end) : static_cast<double>(seconds);
    r.ok = true;
    return r;
}
