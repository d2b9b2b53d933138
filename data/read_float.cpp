#include "data/read_float.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#include <locale.h>

namespace {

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

FloatRead convert_float(const char* first, const char* last) {
    const bool negative = *first == '-';
    const char* const unsigned_start = first + (*first == '+' || *first == '-');
    // from_chars reads every whole number these characters can form, without
    // a sign; what it leaves over ("1e", "1e+", ".") makes the read fail.
    float value = 0.0f;
    const auto [end, error] = std::from_chars(unsigned_start, last, value);
    if (error == std::errc::invalid_argument || end != last) {
        return {FloatRead::Status::not_a_number, 0.0f, last};
    }
    if (error == std::errc::result_out_of_range) {
        value = c_locale_strtof(first, last);
        if (std::isinf(value)) return {FloatRead::Status::out_of_range, 0.0f, last};
        return {FloatRead::Status::ok, value, last};
    }
    return {FloatRead::Status::ok, negative ? -value : value, last};
}

FloatRead read_float(const char* first, const char* last) {
    while (first != last && is_white_space(*first)) ++first;
    if (first == last) return {FloatRead::Status::end_of_text, 0.0f, last};
    return scan_float(first, last);
}
