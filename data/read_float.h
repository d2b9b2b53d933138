#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Reading one decimal number from text, with the result, the failures and the
// characters taken all exactly as `std::istream >> float` (or `>> double`) in
// the classic locale gives them with libstdc++, but straight from a buffer.

enum class ReadStatus {
    ok,
    end_of_text,  // nothing but white space before the end
    not_a_number, // no complete number at this place
    out_of_range  // a complete number beyond the range of the type
};

struct FloatRead {
    using Status = ReadStatus;
    Status status;
    float value;     // when ok; underflow gives 0 or a denormal
    const char* end; // just past the characters taken: where the next read starts
};

struct DoubleRead {
    using Status = ReadStatus;
    Status status;
    double value; // when ok; underflow gives 0 or a denormal
    const char* end;
};

// Space, \t, \n, \v, \f and \r.
[[nodiscard]] inline bool is_white_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

[[nodiscard]] inline bool is_decimal_digit(char c) {
    return c >= '0' && c <= '9';
}

// Converts the characters [first, last) that scan_float took (not empty) the
// exact, general way: the correctly rounded float.
[[nodiscard]] FloatRead convert_float(const char* first, const char* last);

// The same for the characters scan_double took: the correctly rounded double.
[[nodiscard]] DoubleRead convert_double(const char* first, const char* last);

// Exact powers of ten: 10^k is exact in a float up to k = 10 (5^10 < 2^24) and
// in a double up to k = 22 (5^22 < 2^53).
inline constexpr float float_powers_of_ten[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
inline constexpr double double_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The correctly rounded double of mantissa * 10^power, when one operation on
// exact operands gives it; false otherwise.
[[nodiscard]] inline bool exact_double_power(std::uint64_t mantissa, int power, double& value) {
    if (mantissa > (std::uint64_t{1} << 53) || power < -22 || power > 22) return false;
    const auto m = static_cast<double>(static_cast<std::int64_t>(mantissa));
    value = power < 0 ? m / double_powers_of_ten[-power] : m * double_powers_of_ten[power];
    return true;
}

// The correctly rounded float of mantissa * 10^power, when one operation on
// exact operands gives it; false otherwise.
[[nodiscard]] inline bool exact_float_power(std::uint64_t mantissa, int power, float& value) {
    if (mantissa <= (std::uint64_t{1} << 24) && power >= -10 && power <= 10) {
        const auto m = static_cast<float>(mantissa);
        value = power < 0 ? m / float_powers_of_ten[-power] : m * float_powers_of_ten[power];
        return true;
    }
    // The correctly rounded double, rounded again to float, is the correctly
    // rounded float unless the double lies exactly half-way between two
    // floats: every such half-way point is a double, so the exact value lies
    // on the same side of it as the double. Here the value is 0 or between
    // 1e-22 and 1e38, a normal float, whose half-way points have the low 29
    // bits of the double's fraction 1000...0.
    double as_double;
    if (!exact_double_power(mantissa, power, as_double)) return false;
    std::uint64_t bits;
    std::memcpy(&bits, &as_double, sizeof bits);
    if ((bits & 0x1FFFFFFFu) == 0x10000000u) return false;
    value = static_cast<float>(as_double);
    return true;
}

namespace read_float_detail {

// The characters of one number as scan_float and scan_double take them; the
// value of the digits is meaningful while digits <= 19, the power of ten it
// is scaled by while the exponent has digits.
struct Scanned {
    const char* end;
    std::uint64_t mantissa;
    int digits; // capped at a large count
    int power;  // exponent - digits after the point, capped at a large size
    bool negative;
    bool has_exponent;  // an exponent mark was taken
    bool exponent_ends; // it is followed by digits
};

[[nodiscard]] inline Scanned scan_characters(const char* first, const char* last) {
    Scanned s{first, 0, 0, 0, false, false, false};
    const char* p = first;
    s.negative = p != last && *p == '-';
    if (p != last && (*p == '+' || *p == '-')) ++p;
    const char* const unsigned_start = p;
    for (; p != last && is_decimal_digit(*p); ++p) s.mantissa = s.mantissa * 10 + (*p - '0');
    std::ptrdiff_t digits = p - unsigned_start, fraction_digits = 0;
    if (p != last && *p == '.') {
        const char* const fraction_start = ++p;
        for (; p != last && is_decimal_digit(*p); ++p) s.mantissa = s.mantissa * 10 + (*p - '0');
        fraction_digits = p - fraction_start;
        digits += fraction_digits;
    }
    constexpr std::ptrdiff_t cap = 100000;
    std::ptrdiff_t exponent = 0;
    if (digits > 0 && p != last && (*p == 'e' || *p == 'E')) {
        s.has_exponent = true;
        ++p;
        const bool negative_exponent = p != last && *p == '-';
        if (p != last && (*p == '+' || *p == '-')) ++p;
        const char* const exponent_start = p;
        for (; p != last && is_decimal_digit(*p); ++p) {
            if (exponent < cap) exponent = exponent * 10 + (*p - '0');
        }
        s.exponent_ends = p != exponent_start;
        if (negative_exponent) exponent = -exponent;
    }
    s.digits = static_cast<int>(digits < cap ? digits : cap);
    if (fraction_digits > cap) fraction_digits = cap;
    s.power = static_cast<int>(exponent - fraction_digits);
    s.end = p;
    return s;
}

} // namespace read_float_detail

// Reads the number that starts at `first` (no white space is skipped) from the
// text [first, last). The characters taken are an optional sign, then digits
// with at most one point and, after a digit, one exponent mark that may be
// followed directly by a sign; they end at any other character, at a second
// point or at a point after the exponent mark. The read fails when those
// characters do not make a whole number ("", "+", ".", "1e", "1e+").
// Inline: loading a file calls it for every number.
[[nodiscard]] inline FloatRead scan_float(const char* first, const char* last) {
    const read_float_detail::Scanned s = read_float_detail::scan_characters(first, last);
    // Most numbers in measurement files are short.
    float value;
    if (s.digits > 0 && s.digits <= 19 && s.has_exponent == s.exponent_ends &&
        exact_float_power(s.mantissa, s.power, value)) {
        return {FloatRead::Status::ok, s.negative ? -value : value, s.end};
    }
    if (s.end == first) return {FloatRead::Status::not_a_number, 0.0f, s.end};
    return convert_float(first, s.end);
}

// The same as `stream >> double` reads: the same characters and failures, the
// correctly rounded double, out_of_range beyond the range of a double.
[[nodiscard]] inline DoubleRead scan_double(const char* first, const char* last) {
    const read_float_detail::Scanned s = read_float_detail::scan_characters(first, last);
    double value;
    if (s.digits > 0 && s.digits <= 19 && s.has_exponent == s.exponent_ends &&
        exact_double_power(s.mantissa, s.power, value)) {
        return {DoubleRead::Status::ok, s.negative ? -value : value, s.end};
    }
    if (s.end == first) return {DoubleRead::Status::not_a_number, 0.0, s.end};
    return convert_double(first, s.end);
}

// As `stream >> value`: skips white space, then as scan_float.
[[nodiscard]] FloatRead read_float(const char* first, const char* last);

// As `stream >> value` for a double: skips white space, then as scan_double.
[[nodiscard]] DoubleRead read_double(const char* first, const char* last);
