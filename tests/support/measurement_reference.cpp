#include "support/measurement_reference.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale>
#include <sstream>

#include <locale.h>

namespace {

bool is_white_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

double c_locale_strtod(const std::string& number) {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const locale_t previous = uselocale(c_locale);
    const double value = std::strtod(number.c_str(), nullptr);
    uselocale(previous);
    return value;
}

} // namespace

ReferenceRead stream_read(const std::string& text) {
    ReferenceRead r{{}, {}, {}, ParseStop::none, 0};
    const std::size_t lf = text.find('\n');
    if (lf == std::string::npos) return r;
    const std::string data = text.substr(lf + 1);
    std::istringstream in(data);
    in.imbue(std::locale::classic());
    const auto position = [&in] {
        return static_cast<std::size_t>(
            in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
    };
    const auto move_to = [&in](std::size_t at) { in.rdbuf()->pubseekpos(at, std::ios_base::in); };
    float sample[3];
    double time = 0.0;
    long long sample_line = 0;
    std::size_t counted = 0; // line feeds before `counted` are in `line`
    long long line = 2;
    for (;;) {
        for (int k = 0; k < 3; ++k) {
            in >> std::ws;
            std::size_t at = position();
            // Comment lines, wherever they come.
            while (!in.eof() && (data[at] == '#' || data[at] == '%') &&
                   (at == 0 || data[at - 1] == '\n')) {
                const std::size_t end_of_line = data.find('\n', at);
                move_to(end_of_line == std::string::npos ? data.size() : end_of_line);
                in >> std::ws;
                at = position();
            }
            line += std::count(data.begin() + counted, data.begin() + at, '\n');
            counted = at;
            if (in.eof()) {
                if (k != 0) {
                    r.stop = ParseStop::incomplete_sample;
                    r.stop_line = sample_line;
                }
                return r;
            }
            if (k == 0) sample_line = line;
            // The words of a missing value, up to white space or the end.
            std::size_t token_end = at;
            while (token_end < data.size() && !is_white_space(data[token_end])) ++token_end;
            const std::string token = data.substr(at, token_end - at);
            if (token == "nan" || token == "NaN" || token == "NA") {
                move_to(token_end);
                sample[k] = std::numeric_limits<float>::quiet_NaN();
                if (k == 0) time = std::numeric_limits<double>::quiet_NaN();
                continue;
            }
            sample[k] = 0.0f;
            in >> sample[k];
            const std::size_t end = position();
            if (end != data.size() && !is_white_space(data[end])) {
                r.stop = ParseStop::not_a_number;
                r.stop_line = line;
                return r;
            }
            if (in.fail()) {
                // libstdc++ leaves ±FLT_MAX for a number out of range.
                r.stop = std::fabs(sample[k]) == FLT_MAX ? ParseStop::out_of_range
                                                         : ParseStop::not_a_number;
                r.stop_line = line;
                return r;
            }
            if (k == 0) time = c_locale_strtod(data.substr(at, end - at));
        }
        if (std::isnan(time)) {
            ++r.skipped;
            continue;
        }
        r.times.push_back(time);
        r.first.push_back(sample[1]);
        r.second.push_back(sample[2]);
    }
}

std::string shown(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}
