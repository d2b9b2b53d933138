#include "data/date_time.h"

#include "data/read_float.h"

#include <cstdint>
#include <string>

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

bool leap_year(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int days_in_month(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap_year(y) ? 29 : days[m - 1];
}

// Days from 1970-01-01 to the day y-m-d of the proleptic Gregorian calendar
// (negative before it), counted in eras of 400 years that start on 1 March.
std::int64_t days_from_civil(int y, int m, int d) {
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int year_of_era = y - era * 400;                                   // [0, 399]
    const int day_of_year = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1; // [0, 365]
    const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return std::int64_t{era} * 146097 + day_of_era - 719468;
}

// The correctly rounded double of whole + fraction, where `fraction` holds
// the digits after the point (at least one).
double exact_seconds(std::int64_t whole, const char* fraction, const char* fraction_end) {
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
    // The general way: the decimal text of the sum, converted exactly. Before
    // 1970 the fraction counts back from the negative whole second:
    // -n + 0.f = -((n - 1) + (1 - 0.f)), and 1 - 0.f has the digits of
    // 10^k - f.
    std::string text;
    if (whole >= 0) {
        text = std::to_string(whole) + "." + std::string(fraction, fraction_end);
    } else {
        std::string complement(fraction, fraction_end);
        bool nonzero = false;
        for (auto i = complement.size(); i-- > 0;) {
            int d = complement[i] - '0';
            if (!nonzero && d == 0) continue; // trailing zeros stay zeros
            d = nonzero ? 9 - d : 10 - d;
            nonzero = true;
            complement[i] = static_cast<char>('0' + d);
        }
        if (!nonzero) return static_cast<double>(whole); // .000...
        text = "-" + std::to_string(magnitude - 1) + "." + complement;
    }
    return convert_double(text.data(), text.data() + text.size()).value;
}

} // namespace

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
    if (p != last) {
        // The time of day: hh:mm, then :ss and a fraction.
        if (*p != 'T' && *p != ' ') return r;
        ++p;
        if (last - p < 5 || !digits(p, 2) || p[2] != ':' || !digits(p + 3, 2)) return r;
        const int hour = number(p, 2), minute = number(p + 3, 2);
        if (hour > 23 || minute > 59) return r;
        seconds += hour * 3600 + minute * 60;
        p += 5;
        if (p != last && *p == ':') {
            if (last - p < 3 || !digits(p + 1, 2)) return r;
            const int second = number(p + 1, 2);
            if (second > 59) return r;
            seconds += second;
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
            // Local time = UTC + offset.
            seconds -= sign * (hours * 3600 + minutes * 60);
            r.zoned = true;
        }
        if (p != last) return r;
    }
    r.seconds =
        fraction ? exact_seconds(seconds, fraction, fraction_end) : static_cast<double>(seconds);
    r.ok = true;
    return r;
}
