#pragma once

// The quick way of reading the usual numbers of measurement files, shared by
// the parsers of the original format (data/OriginalParser.cpp) and of tables
// (data/TableParser.cpp). Internal to them: no other code includes this.
//
// A usual number is an optional sign, 1 to 15 digits, optionally a decimal
// point and 1 to 15 more (19 in all), followed by a character at which
// numbers end. Numbers of up to 8 digits and 9 characters are read 8 bytes at
// a time, as the layout learnt from the number before in the same column
// says: where the point is and how many digits there are. In files written by
// a program the layout of a column seldom changes, so most numbers take a few
// steps without a branch that depends on them. Anything unusual is left to
// the general way (data/read_float.h).
//
// The routines are templates on `Ends`, a type whose static `ends(char)` says
// where a number ends (white space in the original format, a delimiter in a
// table), and on `Point`, the decimal character ('.', or ',' in tables that
// have decimal commas).

#include "data/read_float.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quick {

// The quick way reads up to this many bytes from the start of a token.
constexpr std::ptrdiff_t margin = 48;

// 8 bytes from p, the first in the lowest byte.
inline std::uint64_t load8(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    return w;
}

constexpr std::uint64_t ascii_zeros = 0x3030303030303030u;
constexpr std::uint64_t top_bits = 0x8080808080808080u;

// 0x80 in each byte that is not a decimal digit, given x = w ^ ascii_zeros;
// correct up to the first one. x < 10 in every byte that holds a digit;
// x + 0x76 sets the top bit of each byte from 10 up. A carry out of a byte
// only reaches later bytes, which are past the first non-digit.
inline std::uint64_t non_digit_flags(std::uint64_t x) {
    return (x | (x + 0x7676767676767676u)) & top_bits;
}

// How many of the 8 characters in w, from the first, are decimal digits.
inline int leading_digits(std::uint64_t w) {
    const std::uint64_t non_digits = non_digit_flags(w ^ ascii_zeros);
    return non_digits ? __builtin_ctzll(non_digits) >> 3 : 8;
}

// The number that 8 digit values (0 to 9), the first in the lowest byte,
// spell: pairs, then quads and the eight are combined by multiplication.
inline std::uint64_t eight_digits(std::uint64_t v) {
    v = v * 10 + (v >> 8);
    return (((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
            (((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
           32;
}

// The value of the first n (1 to 8) characters of w, all digits: they move
// to the top bytes, zeros before them.
inline std::uint64_t digits_value(std::uint64_t w, int n) {
    return eight_digits((w - ascii_zeros) << (64 - 8 * n));
}

constexpr std::uint64_t integer_powers_of_ten[] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// Reads 1 to 15 digits at p into m (m * 10^count + their value) and moves p
// past them; false when there are none or more.
inline bool quick_digits(const char*& p, std::uint64_t& m, int& count) {
    std::uint64_t w = load8(p);
    int n = leading_digits(w);
    if (n == 0) return false;
    m = m * integer_powers_of_ten[n] + digits_value(w, n);
    p += n;
    count = n;
    if (n < 8) return true;
    w = load8(p);
    n = leading_digits(w);
    if (n == 8) return false;
    if (n > 0) {
        m = m * integer_powers_of_ten[n] + digits_value(w, n);
        p += n;
        count += n;
    }
    return true;
}

// The usual number at p, without its sign, of any length: where it ends
// (nullptr when it is not usual), its digits as an integer and how many of
// them follow the point.
template <char Point>
const char* long_quick_number(const char* p, std::uint64_t& mantissa, int& fraction_digits) {
    std::uint64_t m = 0;
    int integer_digits = 0;
    fraction_digits = 0;
    if (!quick_digits(p, m, integer_digits)) return nullptr;
    if (*p == Point) {
        ++p;
        if (!quick_digits(p, m, fraction_digits)) return nullptr;
    }
    if (integer_digits + fraction_digits > 19) return nullptr;
    mantissa = m;
    return p;
}

// The layout of a usual number of at most 8 digits and 9 characters (after
// its sign), learnt from one number to read the next ones of a column with
// fewer steps: the characters are checked against it, the point is taken out
// by masks, and the digits, padded to eight, are read at once.
struct NumberLayout {
    std::uint64_t before = 0;      // 0xFF in the bytes before the point: all 8 for an integer
    std::uint64_t point = 0;       // the point character in its byte, 0 for an integer
    std::uint64_t point_byte = 0;  // 0xFF in the point's byte, 0 for an integer
    std::uint64_t digits = 0;      // 0xFF in each digit's byte once the point is out
    std::uint64_t digit_flags = 0; // 0x80 in those bytes
    int length = 0;                // characters
    int fraction_digits = 0;       // 8 - digits before the point
    // Before anything is learnt: eight digits, and an end right at the start
    // or a token one byte on, which no text has.
    NumberLayout() : before(~std::uint64_t{0}), digits(~std::uint64_t{0}), digit_flags(top_bits) {}
};

// Reads the number at p (after its sign) when it has the layout: true when
// it has, with an end character after it. At least `margin` bytes must
// follow p.
template <class Ends>
[[gnu::always_inline]] inline bool read_in_layout(const char* p, const NumberLayout& layout,
                                                  std::uint64_t& mantissa) {
    const std::uint64_t w = load8(p);
    // Bytes before the point from w, those after it from one byte on.
    const std::uint64_t x = ((w & layout.before) | (load8(p + 1) & ~layout.before)) ^ ascii_zeros;
    mantissa = eight_digits(x & layout.digits);
    return ((non_digit_flags(x) & layout.digit_flags) | ((w & layout.point_byte) ^ layout.point)) ==
               0 &&
           Ends::ends(p[layout.length]);
}

// Learns the layout of the number at p (after its sign); false when it has
// none: not a usual number, or too long.
template <class Ends, char Point> inline bool learn_layout(const char* p, NumberLayout& layout) {
    const std::uint64_t w = load8(p);
    const std::uint64_t flags = non_digit_flags(w ^ ascii_zeros);
    const int n = flags ? __builtin_ctzll(flags) >> 3 : 8; // digits before the point
    if (n == 0) return false;
    NumberLayout l;
    l.fraction_digits = 8 - n;
    int digits = n;
    if (n < 8 && p[n] == Point) {
        l.before = (std::uint64_t{1} << (8 * n)) - 1;
        l.point = static_cast<std::uint64_t>(static_cast<unsigned char>(Point)) << (8 * n);
        l.point_byte = std::uint64_t{0xFF} << (8 * n);
        const std::uint64_t merged = (w & l.before) | (load8(p + 1) & ~l.before);
        const std::uint64_t merged_flags = non_digit_flags(merged ^ ascii_zeros);
        digits = merged_flags ? __builtin_ctzll(merged_flags) >> 3 : 8;
        // With no digit after the point ("5.") the number is its integer.
        l.length = digits + 1;
    } else {
        l.before = ~std::uint64_t{0};
        l.length = n;
    }
    l.digits = digits == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * digits)) - 1;
    l.digit_flags = l.digits & top_bits;
    if (!Ends::ends(p[l.length])) return false; // goes on, or ends oddly
    layout = l;
    return true;
}

// A number read apart from its column's layout: where it ends (nullptr when
// it is not usual), its digits as an integer, how many of them follow the
// point, and whether it took the long way.
struct LongRead {
    const char* end;
    std::uint64_t mantissa;
    int fraction_digits;
    bool long_way;
};

// The number at p learnt as a new layout, or read the long way when it has
// none. Apart from the quick way, so that what that way reads stays in
// registers.
template <class Ends, char Point>
[[gnu::noinline]] LongRead learn_or_long(const char* p, NumberLayout& layout) {
    std::uint64_t mantissa = 0;
    if (learn_layout<Ends, Point>(p, layout) && read_in_layout<Ends>(p, layout, mantissa))
        return {p + layout.length, mantissa, layout.fraction_digits, false};
    int fraction_digits = 0;
    const char* const end = long_quick_number<Point>(p, mantissa, fraction_digits);
    if (!(end && Ends::ends(*end) && mantissa <= (std::uint64_t{1} << 53)))
        return {nullptr, 0, 0, true};
    return {end, mantissa, fraction_digits, true};
}

// Reads the usual number at p (after its sign) as the layout of its column
// says, learning a new layout when it has another, or the long way when it
// has none: where it ends, at an end character, or nullptr when it is not
// usual. The value is mantissa / 10^fraction_digits, with mantissa at most
// 2^53 and fraction_digits at most 22; `long_way` is set when it took the
// long way.
template <class Ends, char Point>
[[gnu::always_inline]] inline const char* quick_number(const char* p, NumberLayout& layout,
                                                       std::uint64_t& mantissa,
                                                       int& fraction_digits, bool& long_way) {
    std::uint64_t m;
    if (read_in_layout<Ends>(p, layout, m)) {
        mantissa = m;
        fraction_digits = layout.fraction_digits;
        return p + layout.length;
    }
    const LongRead r = learn_or_long<Ends, Point>(p, layout);
    mantissa = r.mantissa;
    fraction_digits = r.fraction_digits;
    long_way |= r.long_way;
    return r.end;
}

// The correctly rounded float of mantissa / 10^fraction_digits as
// quick_number gives them, by way of the correctly rounded double. That
// double rounds to the correctly rounded float unless it lies half-way
// between two floats and the quotient does not: every half-way point is a
// double, and the quotient lies on the same side of it as its double. For a
// quotient read in a layout (mantissa below 10^8, at most 8 fraction digits,
// 0 or at least 1e-8) that cannot happen: a half-way point it is not on is at
// least 10^-8 of a float step away, more than half a double step (2^-29 of
// it). After the long way: false when the double lies half-way, for the
// general way to decide.
inline bool quick_float(std::uint64_t mantissa, int fraction_digits, bool long_way, float& value) {
    const double quotient = static_cast<double>(static_cast<std::int64_t>(mantissa)) /
                            double_powers_of_ten[fraction_digits];
    value = static_cast<float>(quotient);
    if (!long_way) return true;
    std::uint64_t bits;
    std::memcpy(&bits, &quotient, sizeof bits);
    return (bits & 0x1FFFFFFFu) != 0x10000000u;
}

// The double of mantissa / 10^fraction_digits as quick_number gives them:
// correctly rounded, both being exact doubles.
inline double quick_double(std::uint64_t mantissa, int fraction_digits) {
    return static_cast<double>(static_cast<std::int64_t>(mantissa)) /
           double_powers_of_ten[fraction_digits];
}

constexpr double double_signs[] = {1.0, -1.0};
constexpr float float_signs[] = {1.0f, -1.0f};

#if defined(__SSE2__)
// The text of a whole sample of at most 32 bytes as the sample before it was
// written, but for the values of its digits: its numbers (a time and one or
// two values) in the layouts they were read in, with their signs, and what
// lies between and after them (white space, delimiters, quotes, fields not
// in use, the line end), byte for byte. A sample of that shape is read without looking for
// its tokens: where each number stands, and so what it holds, is known.
struct SampleShape {
    __m128i text[2];   // the bytes that are no digits; 0 in digits and beyond the length
    __m128i digits[2]; // 0xFF where a digit stands
    __m128i beyond[2]; // 0xFF past the length
    int length = 0;    // 0: none learnt
    int lines = 0;     // line feeds in it
    int at[3] = {};    // of each number, after its sign
    NumberLayout layouts[3];
    double time_sign = 1.0;
    float first_sign = 1.0f, second_sign = 1.0f;

    // Whether the text at p has this shape; 32 bytes must follow p.
    bool fits(const char* p) const {
        const __m128i zero = _mm_set1_epi8('0'), nine = _mm_set1_epi8(9);
        __m128i all = _mm_set1_epi8(-1);
        for (int k = 0; k < 2; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            const __m128i d = _mm_sub_epi8(v, zero);
            const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(d, nine), d);
            const __m128i same = _mm_cmpeq_epi8(v, text[k]);
            const __m128i ok = _mm_or_si128(
                _mm_or_si128(_mm_and_si128(digit, digits[k]), _mm_andnot_si128(digits[k], same)),
                beyond[k]);
            all = _mm_and_si128(all, ok);
        }
        return _mm_movemask_epi8(all) == 0xFFFF;
    }

    // Learns the shape of the sample [p, next), whose numbers start (after
    // their signs, `negatives`) at `starts` and were read in `layouts`;
    // false when it is too long.
    bool learn(const char* p, const char* next, const char* const starts[3],
               const bool negatives[3], const NumberLayout* read_in) {
        const auto n = static_cast<int>(next - p);
        if (n > 32) return false;
        alignas(16) unsigned char bytes[32] = {}, digit[32] = {}, past[32] = {};
        lines = 0;
        for (int i = 0; i < 32; ++i) {
            if (i >= n) {
                past[i] = 0xFF;
                continue;
            }
            const char c = p[i];
            if (is_decimal_digit(c))
                digit[i] = 0xFF;
            else
                bytes[i] = static_cast<unsigned char>(c);
            lines += c == '\n';
        }
        for (int k = 0; k < 2; ++k) {
            text[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
            digits[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(digit + 16 * k));
            beyond[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(past + 16 * k));
        }
        for (int k = 0; k < 3; ++k) {
            at[k] = static_cast<int>(starts[k] - p);
            layouts[k] = read_in[k];
        }
        time_sign = double_signs[negatives[0]];
        first_sign = float_signs[negatives[1]];
        second_sign = float_signs[negatives[2]];
        length = n;
        return true;
    }

    // Reads the sample at p, which has this shape, into sample `at` of the
    // arrays: as the quick way reads its numbers in their layouts. A second
    // value read in no layout is missing.
    void read(const char* p, std::size_t at, double* times, float* first, float* second) const {
        float a = 0.0f, b = 0.0f;
        quick_float(mantissa(p + this->at[1], layouts[1]), layouts[1].fraction_digits, false, a);
        if (layouts[2].length > 0)
            quick_float(mantissa(p + this->at[2], layouts[2]), layouts[2].fraction_digits, false,
                        b);
        times[at] =
            quick_double(mantissa(p + this->at[0], layouts[0]), layouts[0].fraction_digits) *
            time_sign;
        first[at] = a * first_sign;
        second[at] =
            layouts[2].length > 0 ? b * second_sign : std::numeric_limits<float>::quiet_NaN();
    }

private:
    // The digits of a number of this shape at p, as read_in_layout reads them.
    static std::uint64_t mantissa(const char* p, const NumberLayout& layout) {
        const std::uint64_t w = load8(p);
        const std::uint64_t x =
            ((w & layout.before) | (load8(p + 1) & ~layout.before)) ^ ascii_zeros;
        return eight_digits(x & layout.digits);
    }
};

// The shapes of the last two samples of other shapes, each learnt in place of
// the older: values that change sign now and then take two.
class RecentShapes {
public:
    // The one the text at p has, if any; 32 bytes must follow p.
    const SampleShape* fitting(const char* p) const {
        for (const SampleShape& s : shapes)
            if (s.length > 0 && s.fits(p)) return &s;
        return nullptr;
    }
    // SampleShape::learn, in place of the older shape.
    void learn(const char* p, const char* next, const char* const starts[3],
               const bool negatives[3], const NumberLayout* read_in) {
        if (shapes[older].learn(p, next, starts, negatives, read_in)) older ^= 1;
    }

private:
    SampleShape shapes[2];
    int older = 0;
};

#endif

} // namespace quick
