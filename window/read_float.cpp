#include "window/read_float.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#include <locale.h>

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// strtof in the C locale, whatever locale the program has set. Slow; only for
// the results from_chars reports as out of range, where strtof tells an
// overflow (infinity) from an underflow (zero).
float c_locale_strtof(const char* first, const char* last) {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const std::string text(first, last);
    const locale_t previous = uselocale(c_locale);
    const float value = std::strtof(text.c_str(), nullptr);
    uselocale(previous);
    return value;
}

} // namespace

FloatRead scan_float(const char* first, const char* last) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (p != last && (*p == '+' || *p == '-')) ++p;
    const char* const unsigned_start = p;
    bool digit_seen = false, point_seen = false, exponent_seen = false;
    for (; p != last; ++p) {
        const char c = *p;
        if (is_digit(c)) {
            digit_seen = true;
        } else if (c == '.' && !point_seen && !exponent_seen) {
            point_seen = true;
        } else if ((c == 'e' || c == 'E') && digit_seen && !exponent_seen) {
            exponent_seen = true;
            if (p + 1 != last && (p[1] == '+' || p[1] == '-')) ++p;
        } else {
            break;
        }
    }

    // from_chars reads every whole number these characters can form, without
    // a sign; what it leaves over ("1e", "1e+", ".") makes the read fail.
    float value = 0.0f;
    const auto [end, error] = std::from_chars(unsigned_start, p, value);
    if (error == std::errc::invalid_argument || end != p) {
        return {FloatRead::Status::not_a_number, 0.0f, p};
    }
    if (error == std::errc::result_out_of_range) {
        value = c_locale_strtof(first, p);
        if (std::isinf(value)) return {FloatRead::Status::out_of_range, 0.0f, p};
        return {FloatRead::Status::ok, value, p};
    }
    return {FloatRead::Status::ok, negative ? -value : value, p};
}

FloatRead read_float(const char* first, const char* last) {
    while (first != last && is_space(*first)) ++first;
    if (first == last) return {FloatRead::Status::end_of_text, 0.0f, last};
    return scan_float(first, last);
}
