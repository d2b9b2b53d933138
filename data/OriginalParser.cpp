#include "data/OriginalParser.h"

#include "data/quick_number.h"
#include "data/read_float.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

using namespace quick;

// Skips white space and comment lines from p, counting line feeds; false at
// the end of the text. A comment line starts with '#' or '%' right after a
// line feed (`line_start`: whether one is right before `first`); one that the
// text ends in is marked `in_comment`, for the next piece to go on with.
inline bool skip_white_space(const char*& p, const char* first, const char* last, long long& line,
                             bool& in_comment, bool line_start) {
    for (;;) {
        if (in_comment) {
            const auto* lf =
                p == last ? nullptr : static_cast<const char*>(std::memchr(p, '\n', last - p));
            if (!lf) {
                p = last;
                return false;
            }
            p = lf;
            in_comment = false;
        }
        for (; p != last; ++p) {
            if (!is_white_space(*p)) break;
            line += *p == '\n';
        }
        if (p == last) return false;
        if ((*p == '#' || *p == '%') && (p == first ? line_start : p[-1] == '\n')) {
            in_comment = true;
            continue;
        }
        return true;
    }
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
    T value;           // NaN for a missing value
    const char* end;
};

// The token at p, which is no number: a missing value ("nan", "NaN" or "NA",
// ended by white space or the end of the text), the start of one that may go
// on in the next piece, or not a number.
template <class T> Token<T> missing_or_refused(const char* p, const char* last, bool final) {
    static constexpr std::string_view words[] = {"nan", "NaN", "NA"};
    std::size_t n = 0;
    while (p + n != last && n < 4 && !is_white_space(p[n])) ++n;
    const std::string_view token(p, n);
    const bool whole = n < 4 && (p + n != last || final);
    for (const std::string_view word : words) {
        if (whole && token == word)
            return {ParseStop::none, false, std::numeric_limits<T>::quiet_NaN(), p + n};
        if (!whole && n < 4 && word.substr(0, n) == token) return {ParseStop::none, true, T{}, p};
    }
    return {ParseStop::not_a_number, false, T{}, p};
}

Token<double> general_time(const char* p, const char* last, bool final) {
    const DoubleRead read = scan_double(p, last);
    const TokenEnd ends = token_end(read.end, last, final);
    if (ends == TokenEnd::runs_on) return {ParseStop::none, true, 0.0, p};
    if (ends == TokenEnd::not_a_number || read.status == ReadStatus::not_a_number) {
        return missing_or_refused<double>(p, last, final);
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
        return missing_or_refused<float>(p, last, final);
    }
    if (read.status == ReadStatus::out_of_range) return {ParseStop::out_of_range, false, 0.0f, p};
    return {ParseStop::none, false, read.value, read.end};
}

// ---- The quick way: whole samples of usual numbers, far from the end ----

struct WhiteSpace {
    static bool ends(char c) { return is_white_space(c); }
};

// Where the next token starts after a number that ends at `end`, at white
// space; counts the line feeds passed. Usually one byte lies between.
inline const char* next_token(const char* end, const char* last, long long& lines) {
    lines += *end == '\n';
    const char* p = end + 1; // before last: `margin` follows the number's start
    if (static_cast<unsigned char>(*p) <= ' ') {
        for (; p != last && is_white_space(*p); ++p) lines += *p == '\n';
    }
    return p;
}

// Parses whole samples the quick way from p, a token start at the start of a
// sample, while their tokens start before `limit` (`margin` before `last`)
// and the output holds fewer than `size_limit`; `layouts` are those of the
// time, the first and the second value. Returns where it stopped: the start
// of the first sample it did not take, or a place in the white space after
// the last one taken. Missing values and comment lines are left to the
// general way: they are no usual numbers.
[[gnu::noinline]] const char* quick_samples(const char* p, const char* limit, const char* last,
                                            const SampleOutput& out, std::size_t& size,
                                            std::size_t size_limit, long long& line,
                                            NumberLayout* layouts) {
    double* const times = out.times;
    float* const first_values = out.first;
    float* const second_values = out.second;
#if defined(__SSE2__)
    RecentShapes shapes;
#endif
    while (p < limit && size < size_limit) {
#if defined(__SSE2__)
        if (const SampleShape* shape = shapes.fitting(p)) {
            shape->read(p, size, times, first_values, second_values);
            ++size;
            line += shape->lines;
            p += shape->length;
            continue;
        }
#endif
        long long lines = 0;
        const bool t_negative = *p == '-', t_signed = t_negative | (*p == '+');
        std::uint64_t t_digits = 0, a_digits = 0, b_digits = 0;
        int t_fraction = 0, a_fraction = 0, b_fraction = 0;
        bool long_way = false; // for any of the three
        const char* const t_end =
            quick_number<WhiteSpace, '.'>(p + t_signed, layouts[0], t_digits, t_fraction, long_way);
        if (!t_end) break;
        const char* const a = next_token(t_end, last, lines);
        if (a >= limit) break;
        const bool a_negative = *a == '-', a_signed = a_negative | (*a == '+');
        const char* const a_end =
            quick_number<WhiteSpace, '.'>(a + a_signed, layouts[1], a_digits, a_fraction, long_way);
        if (!a_end) break;
        const char* const b = next_token(a_end, last, lines);
        if (b >= limit) break;
        const bool b_negative = *b == '-', b_signed = b_negative | (*b == '+');
        const char* const b_end =
            quick_number<WhiteSpace, '.'>(b + b_signed, layouts[2], b_digits, b_fraction, long_way);
        if (!b_end) break;
        float first = 0.0f, second = 0.0f;
        const bool first_exact = quick_float(a_digits, a_fraction, long_way, first);
        const bool second_exact = quick_float(b_digits, b_fraction, long_way, second);
        if (!(first_exact && second_exact)) break;
        // Times are at most 2^53 here: well inside the range of a float.
        // Signs by multiplication: they change too often to branch on.
        times[size] = quick_double(t_digits, t_fraction) * double_signs[t_negative];
        first_values[size] = first * float_signs[a_negative];
        second_values[size] = second * float_signs[b_negative];
        ++size;
        const char* const next = next_token(b_end, last, lines);
        line += lines;
#if defined(__SSE2__)
        // Read in the layouts, all three: the next samples may have its shape.
        const char* const starts[3] = {p + t_signed, a + a_signed, b + b_signed};
        const bool negatives[3] = {t_negative, a_negative, b_negative};
        if (!long_way) shapes.learn(p, next, starts, negatives, layouts);
#endif
        p = next;
    }
    return p;
}

ParseResult parse(const char* first, const char* last, bool final, ParseState& state,
                  SampleOutput& out) {
    const char* p = first;
    const bool line_start = state.line_start;
    if (state.in_header) {
        const auto* lf =
            p == last ? nullptr : static_cast<const char*>(std::memchr(p, '\n', last - p));
        if (!lf) return {last, ParseStop::none, 0};
        p = lf + 1;
        state.in_header = false;
        state.line = 2;
    }

    // The state in locals while parsing, stored back on every way out.
    long long line = state.line, sample_line = state.sample_line, skipped = state.skipped;
    double time = state.time;
    float first_value = state.first, second_value = 0.0f;
    std::size_t size = out.size;
    int numbers = state.numbers;
    bool in_comment = state.in_comment;
    Token<double> time_token{};
    Token<float> value_token{};
    // After the quick way found nothing to take, samples to read the general
    // way before it tries again, and that count for the next time.
    int quick_pause = 0, next_quick_pause = 1;
    NumberLayout layouts[3]; // of the time, the first and the second value

    const auto leave = [&](const char* end, ParseStop stop, long long stop_line) {
        state.line = line;
        state.sample_line = sample_line;
        state.time = time;
        state.first = first_value;
        state.numbers = numbers;
        state.in_comment = in_comment;
        state.line_start = end == first ? line_start : end[-1] == '\n';
        state.skipped = skipped;
        out.size = size;
        return ParseResult{end, stop, stop_line};
    };
    const auto skip = [&]() {
        return skip_white_space(p, first, last, line, in_comment, line_start);
    };

    if (numbers == 1) goto read_first;
    if (numbers == 2) goto read_second;
    for (;;) {
        if (!skip()) break;
        if (quick_pause > 0) {
            --quick_pause;
        } else if (last - p >= 64 + margin && out.capacity - size > 1) {
            const char* const start = p;
            p = quick_samples(p, last - margin, last, out, size, out.capacity - 1, line, layouts);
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
        if (!skip()) break;
        value_token = general_value(p, last, final);
        if (value_token.runs_on) return leave(p, ParseStop::none, 0);
        if (value_token.refused != ParseStop::none) return leave(p, value_token.refused, line);
        p = value_token.end;
        first_value = value_token.value;
        numbers = 2;

    read_second:
        if (!skip()) break;
        value_token = general_value(p, last, final);
        if (value_token.runs_on) return leave(p, ParseStop::none, 0);
        if (value_token.refused != ParseStop::none) return leave(p, value_token.refused, line);
        // A sample whose time is missing is skipped: it needs no room.
        const bool kept = !std::isnan(time);
        // No room: the number that completes the sample waits.
        if (kept && size == out.capacity) return leave(p, ParseStop::none, 0);
        p = value_token.end;
        second_value = value_token.value;
        numbers = 0;
        if (!kept) {
            ++skipped;
            continue;
        }
        out.times[size] = time;
        out.first[size] = first_value;
        out.second[size] = second_value;
        ++size;
        if (size == out.capacity) return leave(p, ParseStop::none, 0);
    }
    if (final && numbers != 0) return leave(last, ParseStop::incomplete_sample, sample_line);
    return leave(last, ParseStop::none, 0);
}

} // namespace

ParseResult parse_original(const char* first, const char* last, bool final, ParseState& state,
                           SampleOutput& out) {
    return parse(first, last, final, state, out);
}
