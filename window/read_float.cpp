#include "window/read_float.h"

#include <charconv>
#include <cmath>
#include <cstdint>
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

    // Digits, with at most one point among them; the value of the digits is
    // meaningful while there are few.
    std::uint64_t mantissa = 0;
    for (; p != last && is_digit(*p); ++p) mantissa = mantissa * 10 + (*p - '0');
    std::ptrdiff_t digits = p - unsigned_start, fraction_digits = 0;
    if (p != last && *p == '.') {
        const char* const fraction_start = ++p;
        for (; p != last && is_digit(*p); ++p) mantissa = mantissa * 10 + (*p - '0');
        fraction_digits = p - fraction_start;
        digits += fraction_digits;
    }

    if (digits > 0 && p != last && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != last && (*p == '+' || *p == '-')) ++p;
        while (p != last && is_digit(*p)) ++p;
    } else if (digits > 0 && digits <= 9 && mantissa <= (1u << 24)) {
        // Most numbers in measurement files are short plain decimals. When
        // both the digits and the power of ten are exact floats, one correctly
        // rounded division gives the correctly rounded value.
        constexpr float powers_of_ten[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f,
                                           1e5f, 1e6f, 1e7f, 1e8f, 1e9f};
        const float value = static_cast<float>(mantissa) / powers_of_ten[fraction_digits];
        return {FloatRead::Status::ok, negative ? -value : value, p};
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
