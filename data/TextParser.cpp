#include "data/TextParser.h"

#include "data/read_float.h"

#include <cfloat>
#include <cmath>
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

// Where a number token that scanning took up to `end` leaves the parse.
enum class TokenEnd { whole, runs_on, not_a_number };

inline TokenEnd token_end(const char* end, const char* last, bool final) {
    if (end == last) return final ? TokenEnd::whole : TokenEnd::runs_on;
    return is_white_space(*end) ? TokenEnd::whole : TokenEnd::not_a_number;
}

} // namespace

ParseResult parse_text(const char* first, const char* last, bool final, ParseState& state,
                       SampleOutput& out) {
    const char* p = first;
    if (state.in_header) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', last - p));
        if (!lf) return {last, ParseStop::none, 0};
        p = lf + 1;
        state.in_header = false;
        state.line = 2;
    }

    // The state in locals while parsing, stored back on every way out.
    long long line = state.line, sample_line = state.sample_line;
    double time = state.time;
    float first_value = state.first;
    std::size_t size = out.size;
    int numbers = state.numbers;
    const char* token = p;
    TokenEnd ends = TokenEnd::whole;
    FloatRead value{};
    DoubleRead time_read{};

    const auto leave = [&](const char* end, ParseStop stop, long long stop_line) {
        state.line = line;
        state.sample_line = sample_line;
        state.time = time;
        state.first = first_value;
        state.numbers = numbers;
        out.size = size;
        return ParseResult{end, stop, stop_line};
    };
    // The token could not be taken as a number.
    const auto refuse = [&](ReadStatus status) {
        if (ends == TokenEnd::runs_on) return leave(token, ParseStop::none, 0);
        return leave(token,
                     ends == TokenEnd::whole && status == ReadStatus::out_of_range
                         ? ParseStop::out_of_range
                         : ParseStop::not_a_number,
                     line);
    };

    if (numbers == 1) goto read_first;
    if (numbers == 2) goto read_second;
    for (;;) {
        if (!skip_white_space(p, last, line)) break;
        token = p;
        time_read = scan_double(p, last);
        ends = token_end(time_read.end, last, final);
        if (ends != TokenEnd::whole || time_read.status != ReadStatus::ok) {
            return refuse(time_read.status);
        }
        if (std::fabs(time_read.value) > FLT_MAX) {
            // Near the top of the float range only the float itself tells.
            const FloatRead as_float = convert_float(p, time_read.end);
            if (as_float.status != ReadStatus::ok) return refuse(as_float.status);
        }
        p = time_read.end;
        time = time_read.value;
        sample_line = line;
        numbers = 1;

    read_first:
        if (!skip_white_space(p, last, line)) break;
        token = p;
        value = scan_float(p, last);
        ends = token_end(value.end, last, final);
        if (ends != TokenEnd::whole || value.status != ReadStatus::ok) {
            return refuse(value.status);
        }
        p = value.end;
        first_value = value.value;
        numbers = 2;

    read_second:
        if (!skip_white_space(p, last, line)) break;
        token = p;
        value = scan_float(p, last);
        ends = token_end(value.end, last, final);
        if (ends != TokenEnd::whole || value.status != ReadStatus::ok) {
            return refuse(value.status);
        }
        if (size == out.capacity) return leave(token, ParseStop::none, 0);
        p = value.end;
        out.times[size] = time;
        out.first[size] = first_value;
        out.second[size] = value.value;
        ++size;
        numbers = 0;
        if (size == out.capacity) return leave(p, ParseStop::none, 0);
    }
    if (final && numbers != 0) return leave(last, ParseStop::incomplete_sample, sample_line);
    return leave(last, ParseStop::none, 0);
}
