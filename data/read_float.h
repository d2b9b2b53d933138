#pragma once

#include <cstddef>
#include <cstdint>

// Reading one decimal number from text, with the result, the failures and the
// characters taken all exactly as `std::istream >> float` in the classic
// locale gives them with libstdc++, but straight from a buffer.

struct FloatRead {
    enum class Status {
        ok,
        end_of_text,  // nothing but white space before the end
        not_a_number, // no complete number at this place
        out_of_range  // a complete number beyond the range of a float
    } status;
    float value;     // when ok; underflow gives 0 or a denormal
    const char* end; // just past the characters taken: where the next read starts
};

// Space, \t, \n, \v, \f and \r.
[[nodiscard]] inline bool is_white_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

[[nodiscard]] inline bool is_decimal_digit(char c) {
    return c >= '0' && c <= '9';
}

// Converts the characters [first, last) that scan_float took (not empty) the
// exact, general way.
[[nodiscard]] FloatRead convert_float(const char* first, const char* last);

// Reads the number that starts at `first` (no white space is skipped) from the
// text [first, last). The characters taken are an optional sign, then digits
// with at most one point and, after a digit, one exponent mark that may be
// followed directly by a sign; they end at any other character, at a second
// point or at a point after the exponent mark. The read fails when those
// characters do not make a whole number ("", "+", ".", "1e", "1e+").
// Inline: loading a file calls it for every number.
[[nodiscard]] inline FloatRead scan_float(const char* first, const char* last) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (p != last && (*p == '+' || *p == '-')) ++p;
    const char* const unsigned_start = p;

    // Digits, with at most one point among them; the value of the digits is
    // meaningful while there are few.
    std::uint64_t mantissa = 0;
    for (; p != last && is_decimal_digit(*p); ++p) mantissa = mantissa * 10 + (*p - '0');
    std::ptrdiff_t digits = p - unsigned_start, fraction_digits = 0;
    if (p != last && *p == '.') {
        const char* const fraction_start = ++p;
        for (; p != last && is_decimal_digit(*p); ++p) mantissa = mantissa * 10 + (*p - '0');
        fraction_digits = p - fraction_start;
        digits += fraction_digits;
    }

    if (digits > 0 && p != last && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != last && (*p == '+' || *p == '-')) ++p;
        while (p != last && is_decimal_digit(*p)) ++p;
    } else if (digits > 0 && digits <= 9 && mantissa <= (1u << 24)) {
        // Most numbers in measurement files are short plain decimals. When
        // both the digits and the power of ten are exact floats, one correctly
        // rounded division gives the correctly rounded value.
        constexpr float powers_of_ten[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f,
                                           1e5f, 1e6f, 1e7f, 1e8f, 1e9f};
        const float value = static_cast<float>(mantissa) / powers_of_ten[fraction_digits];
        return {FloatRead::Status::ok, negative ? -value : value, p};
    }

    if (p == first) return {FloatRead::Status::not_a_number, 0.0f, p};
    return convert_float(first, p);
}

// As `stream >> value`: skips white space, then as scan_float.
[[nodiscard]] FloatRead read_float(const char* first, const char* last);
