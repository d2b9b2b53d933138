#include "data/TextParser.h"

#include "data/read_float.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Skips white space from p, counting line feeds; false at the end of the text.
inline bool skip_white_space(const char*& p, const char* last, long long& line) {
    for (; p != last; ++p) {
        if (!is_white_space(*p)) return true;
        line += *p == '\n';
    }
    return false;
}

// ---- The general way: one token at a time, any text ----

enum class TokenEnd { whole, runs_on, not_a_number };

inline TokenEnd token_end(const char* end, const char* last, bool final) {
    if (end == last) return final ? TokenEnd::whole : TokenEnd::runs_on;
    return is_white_space(*end) ? TokenEnd::whole : TokenEnd::not_a_number;
}

template <class T> struct Token {
    ParseStop refused; // none when the token is taken
    bool runs_on;      // not taken: it may go on in the next piece
    T value;
    const char* end;
};

Token<double> general_time(const char* p, const char* last, bool final) {
    const DoubleRead read = scan_double(p, last);
    const TokenEnd ends = token_end(read.end, last, final);
    if (ends == TokenEnd::runs_on) return {ParseStop::none, true, 0.0, p};
    if (ends == TokenEnd::not_a_number || read.status == ReadStatus::not_a_number) {
        return {ParseStop::not_a_number, false, 0.0, p};
    }
    if (read.status == ReadStatus::ok && std::fabs(read.value) <= FLT_MAX) {
        return {ParseStop::none, false, read.value, read.end};
    }
    // Near the top of the float range only the float itself tells.
    if (read.status == ReadStatus::ok && convert_float(p, read.end).status == ReadStatus::ok) {
        return {ParseStop::none, false, read.value, read.end};
    }
    return {ParseStop::out_of_range, false, 0.0, p};
}

Token<float> general_value(const char* p, const char* last, bool final) {
    const FloatRead read = scan_float(p, last);
    const TokenEnd ends = token_end(read.end, last, final);
    if (ends == TokenEnd::runs_on) return {ParseStop::none, true, 0.0f, p};
    if (ends == TokenEnd::not_a_number || read.status == ReadStatus::not_a_number) {
        return {ParseStop::not_a_number, false, 0.0f, p};
    }
    if (read.status == ReadStatus::out_of_range) return {ParseStop::out_of_range, false, 0.0f, p};
    return {ParseStop::none, false, read.value, read.end};
}

// ---- The quick way: whole samples of usual numbers, far from the end ----
//
// A usual number is an optional sign, 1 to 15 digits, optionally a point and
// 1 to 15 more (19 in all), with white space after it. Numbers of up to 8
// digits and 9 characters are read 8 bytes at a time, as the layout learnt
// from the number before in the same column says: where the point is and how
// many digits there are. In files written by a program the layout of a column
// seldom changes, so most numbers take a few steps without a branch that
// depends on them. Anything unusual goes the general way.

// The quick way reads up to this many bytes from the start of a token.
constexpr std::ptrdiff_t quick_margin = 48;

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

// How many of the 8 characters in w, from the first, are decimal digits.
inline int leading_digits(std::uint64_t w) {
    // x < 10 in every byte that holds a digit; x + 0x76 sets the top bit of
    // each byte from 10 up. A carry out of a byte only reaches later bytes,
    // which are past the first non-digit.
    const std::uint64_t x = w ^ ascii_zeros;
    const std::uint64_t non_digits = (x | (x + 0x7676767676767676u)) & 0x8080808080808080u;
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
const char* long_quick_number(const char* p, std::uint64_t& mantissa, int& fraction_digits) {
    std::uint64_t m = 0;
    int integer_digits = 0;
    fraction_digits = 0;
    if (!quick_digits(p, m, integer_digits)) return nullptr;
    if (*p == '.') {
        ++p;
        if (!quick_digits(p, m, fraction_digits)) return nullptr;
    }
    if (integer_digits + fraction_digits > 19) return nullptr;
    mantissa = m;
    return p;
}

constexpr std::uint64_t top_bits = 0x8080808080808080u;

// The layout of a usual number of at most 8 digits and 9 characters (after
// its sign), learnt from one number to read the next ones of a column with
// fewer steps: the characters are checked against it, the point is taken out
// by masks, and the digits, padded to eight, are read at once.
struct Layout {
    std::uint64_t before = 0;      // 0xFF in the bytes before the point: all 8 for an integer
    std::uint64_t point = 0;       // '.' in the point's byte, 0 for an integer
    std::uint64_t point_byte = 0;  // 0xFF in the point's byte, 0 for an integer
    std::uint64_t digits = 0;      // 0xFF in each digit's byte once the point is out
    std::uint64_t digit_flags = 0; // 0x80 in those bytes
    int length = 0;                // characters
    int fraction_digits = 0;       // 8 - digits before the point
    // Before anything is learnt: eight digits, and white space right at the
    // start or a token one byte on, which no text has.
    Layout() : before(~std::uint64_t{0}), digits(~std::uint64_t{0}), digit_flags(top_bits) {}
};

// 0x80 in each byte that is not a decimal digit, given x = w ^ ascii_zeros;
// correct up to the first one (a carry out of a byte only reaches later
// bytes).
inline std::uint64_t non_digit_flags(std::uint64_t x) {
    return (x | (x + 0x7676767676767676u)) & top_bits;
}

// Reads the number at p (after its sign) when it has the layout: true when
// it has, with white space after it. At least quick_margin bytes must follow
// p.
[[gnu::always_inline]] inline bool read_in_layout(const char* p, const Layout& layout,
                                                  std::uint64_t& mantissa) {
    const std::uint64_t w = load8(p);
    // Bytes before the point from w, those after it from one byte on.
    const std::uint64_t x = ((w & layout.before) | (load8(p + 1) & ~layout.before)) ^ ascii_zeros;
    mantissa = eight_digits(x & layout.digits);
    return ((non_digit_flags(x) & layout.digit_flags) | ((w & layout.point_byte) ^ layout.point)) ==
               0 &&
           is_white_space(p[layout.length]);
}

// Learns the layout of the number at p (after its sign); false when it has
// none: not a usual number, or too long.
inline bool learn_layout(const char* p, Layout& layout) {
    const std::uint64_t w = load8(p);
    const std::uint64_t flags = non_digit_flags(w ^ ascii_zeros);
    const int n = flags ? __builtin_ctzll(flags) >> 3 : 8; // digits before the point
    if (n == 0) return false;
    Layout l;
    l.fraction_digits = 8 - n;
    int digits = n;
    if (n < 8 && p[n] == '.') {
        l.before = (std::uint64_t{1} << (8 * n)) - 1;
        l.point = static_cast<std::uint64_t>('.') << (8 * n);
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
    if (!is_white_space(p[l.length])) return false; // goes on, or ends oddly
    layout = l;
    return true;
}

// Reads the usual number at p (after its sign) as the layout of its column
// says, learning a new layout when it has another, or the long way when it
// has none: where it ends, at white space, or nullptr when it is not usual.
// The value is mantissa / 10^fraction_digits, with mantissa at most 2^53 and
// fraction_digits at most 22; `long_way` is set when it took the long way.
[[gnu::always_inline]] inline const char* quick_number(const char* p, Layout& layout,
                                                       std::uint64_t& mantissa,
                                                       int& fraction_digits, bool& long_way) {
    if (read_in_layout(p, layout, mantissa) ||
        (learn_layout(p, layout) && read_in_layout(p, layout, mantissa))) {
        fraction_digits = layout.fraction_digits;
        return p + layout.length;
    }
    long_way = true;
    const char* const end = long_quick_number(p, mantissa, fraction_digits);
    return end && is_white_space(*end) && mantissa <= (std::uint64_t{1} << 53) ? end : nullptr;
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

constexpr double double_signs[] = {1.0, -1.0};
constexpr float float_signs[] = {1.0f, -1.0f};

// Where the next token starts after a number that ends at `end`, at white
// space; counts the line feeds passed. Usually one byte lies between.
inline const char* next_token(const char* end, const char* last, long long& lines) {
    lines += *end == '\n';
    const char* p = end + 1; // before last: quick_margin follows the number's start
    if (static_cast<unsigned char>(*p) <= ' ') {
        for (; p != last && is_white_space(*p); ++p) lines += *p == '\n';
    }
    return p;
}

// Parses whole samples the quick way from p, a token start at the start of a
// sample, while their tokens start before `limit` (quick_margin before
// `last`) and the output holds fewer than `size_limit`; `layouts` are those
// of the time, the first and the second value. Returns where it stopped: the
// start of the first sample it did not take, or where white space after the
// last one taken ends.
[[gnu::noinline]] const char* quick_samples(const char* p, const char* limit, const char* last,
                                            const SampleOutput& out, std::size_t& size,
                                            std::size_t size_limit, long long& line,
                                            Layout* layouts) {
    double* const times = out.times;
    float* const first_values = out.first;
    float* const second_values = out.second;
    while (p < limit && size < size_limit) {
        long long lines = 0;
        const bool t_negative = *p == '-', t_signed = t_negative | (*p == '+');
        std::uint64_t t_digits = 0, a_digits = 0, b_digits = 0;
        int t_fraction = 0, a_fraction = 0, b_fraction = 0;
        bool long_way = false; // for any of the three
        const char* const t_end =
            quick_number(p + t_signed, layouts[0], t_digits, t_fraction, long_way);
        if (!t_end) break;
        const char* const a = next_token(t_end, last, lines);
        if (a >= limit) break;
        const bool a_negative = *a == '-', a_signed = a_negative | (*a == '+');
        const char* const a_end =
            quick_number(a + a_signed, layouts[1], a_digits, a_fraction, long_way);
        if (!a_end) break;
        const char* const b = next_token(a_end, last, lines);
        if (b >= limit) break;
        const bool b_negative = *b == '-', b_signed = b_negative | (*b == '+');
        const char* const b_end =
            quick_number(b + b_signed, layouts[2], b_digits, b_fraction, long_way);
        if (!b_end) break;
        float first = 0.0f, second = 0.0f;
        const bool first_exact = quick_float(a_digits, a_fraction, long_way, first);
        const bool second_exact = quick_float(b_digits, b_fraction, long_way, second);
        if (!(first_exact && second_exact)) break;
        // Times are at most 2^53 here: well inside the range of a float.
        // Signs by multiplication: they change too often to branch on.
        const double time = static_cast<double>(static_cast<std::int64_t>(t_digits)) /
                            double_powers_of_ten[t_fraction];
        times[size] = time * double_signs[t_negative];
        first_values[size] = first * float_signs[a_negative];
        second_values[size] = second * float_signs[b_negative];
        ++size;
        p = next_token(b_end, last, lines);
        line += lines;
    }
    return p;
}

ParseResult parse(const char* first, const char* last, bool final, ParseState& state,
                  SampleOutput& out) {
    const char* p = first;
    if (state.in_header) {
        // An empty range may be two null pointers, which memchr must not get.
        const auto* lf =
            p == last ? nullptr : static_cast<const char*>(std::memchr(p, '\n', last - p));
        if (!lf) return {last, ParseStop::none, 0};
        p = lf + 1;
        state.in_header = false;
        state.line = 2;
    }

    // The state in locals while parsing, stored back on every way out.
    long long line = state.line, sample_line = state.sample_line;
    double time = state.time;
    float first_value = state.first, second_value = 0.0f;
    std::size_t size = out.size;
    int numbers = state.numbers;
    Token<double> time_token{};
    Token<float> value_token{};
    // After the quick way found nothing to take, samples to read the general
    // way before it tries again, and that count for the next time.
    int quick_pause = 0, next_quick_pause = 1;
    Layout layouts[3]; // of the time, the first and the second value

    const auto leave = [&](const char* end, ParseStop stop, long long stop_line) {
        state.line = line;
        state.sample_line = sample_line;
        state.time = time;
        state.first = first_value;
        state.numbers = numbers;
        out.size = size;
        return ParseResult{end, stop, stop_line};
    };

    if (numbers == 1) goto read_first;
    if (numbers == 2) goto read_second;
    for (;;) {
        if (!skip_white_space(p, last, line)) break;
        if (quick_pause > 0) {
            --quick_pause;
        } else if (last - p >= 64 + quick_margin && out.capacity - size > 1) {
            const char* const start = p;
            p = quick_samples(p, last - quick_margin, last, out, size, out.capacity - 1, line,
                              layouts);
            if (p != start) {
                next_quick_pause = 1;
                continue;
            }
            quick_pause = next_quick_pause;
            next_quick_pause = next_quick_pause < 256 ? 2 * next_quick_pause : 256;
        }

        sample_line = line;
        time_token = general_time(p, last, final);
        if (time_token.runs_on) return leave(p, ParseStop::none, 0);
        if (time_token.refused != ParseStop::none) return leave(p, time_token.refused, line);
        p = time_token.end;
        time = time_token.value;
        numbers = 1;

    read_first:
        if (!skip_white_space(p, last, line)) break;
        value_token = general_value(p, last, final);
        if (value_token.runs_on) return leave(p, ParseStop::none, 0);
        if (value_token.refused != ParseStop::none) return leave(p, value_token.refused, line);
        p = value_token.end;
        first_value = value_token.value;
        numbers = 2;

    read_second:
        if (!skip_white_space(p, last, line)) break;
        value_token = general_value(p, last, final);
        if (value_token.runs_on) return leave(p, ParseStop::none, 0);
        if (value_token.refused != ParseStop::none) return leave(p, value_token.refused, line);
        // No room: the number that completes the sample waits.
        if (size == out.capacity) return leave(p, ParseStop::none, 0);
        p = value_token.end;
        second_value = value_token.value;
        out.times[size] = time;
        out.first[size] = first_value;
        out.second[size] = second_value;
        ++size;
        numbers = 0;
        if (size == out.capacity) return leave(p, ParseStop::none, 0);
    }
    if (final && numbers != 0) return leave(last, ParseStop::incomplete_sample, sample_line);
    return leave(last, ParseStop::none, 0);
}

} // namespace

ParseResult parse_text(const char* first, const char* last, bool final, ParseState& state,
                       SampleOutput& out) {
    return parse(first, last, final, state, out);
}
