#include "data/read_float.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#include <locale.h>

namespace {

// strtof or strtod in the C locale, whatever locale the program has set. Slow;
// only for the results from_chars reports as out of range, where strto* tell
// an overflow (infinity) from an underflow (zero or a denormal).
template <class T> T c_locale_strto(const char* first, const char* last) {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const std::string text(first, last);
    const locale_t previous = uselocale(c_locale);
    T value;
    if constexpr (sizeof(T) == sizeof(float)) {
        value = std::strtof(text.c_str(), nullptr);
    } else {
        value = std::strtod(text.c_str(), nullptr);
    }
    uselocale(previous);
    return value;
}

template <class Read, class T> Read convert(const char* first, const char* last) {
    const bool negative = *first == '-';
    const char* const unsigned_start = first + (*first == '+' || *first == '-');
    // from_chars reads every whole number these characters can form, without
    // a sign; what it leaves over ("1e", "1e+", ".") makes the read fail.
    T value = 0;
    const auto [end, error] = std::from_chars(unsigned_start, last, value);
    if (error == std::errc::invalid_argument || end != last) {
        return {ReadStatus::not_a_number, 0, last};
    }
    if (error == std::errc::result_out_of_range) {
        value = c_locale_strto<T>(first, last);
        if (std::isinf(value)) return {ReadStatus::out_of_range, 0, last};
        return {ReadStatus::ok, value, last};
    }
    return {ReadStatus::ok, negative ? -value : value, last};
}

} // namespace

FloatRead convert_float(const char* first, const char* last) {
    return convert<FloatRead, float>(first, last);
}

DoubleRead convert_double(const char* first, const char* last) {
    return convert<DoubleRead, double>(first, last);
}

FloatRead read_float(const char* first, const char* last) {
    while (first != last && is_white_space(*first)) ++first;
    if (first == last) return {FloatRead::Status::end_of_text, 0.0f, last};
    return scan_float(first, last);
}

DoubleRead read_double(const char* first, const char* last) {
    while (first != last && is_white_space(*first)) ++first;
    if (first == last) return {DoubleRead::Status::end_of_text, 0.0, last};
    return scan_double(first, last);
}
