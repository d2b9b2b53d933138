#include "support/measurement_reference.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <locale>
#include <sstream>

Measurement stream_reference(const std::string& text) {
    Measurement m{{}, {}, {}, Measurement::Stop::end_of_data, 0};
    const std::size_t lf = text.find('\n');
    if (lf == std::string::npos) return m;
    const std::string data = text.substr(lf + 1);
    std::istringstream in(data);
    in.imbue(std::locale::classic());
    float sample[3];
    long long sample_line = 0;
    for (;;) {
        for (int k = 0; k < 3; ++k) {
            in >> std::ws;
            const auto at = static_cast<std::ptrdiff_t>(
                in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
            const long long line = 2 + std::count(data.begin(), data.begin() + at, '\n');
            if (in.eof()) {
                m.stop =
                    k == 0 ? Measurement::Stop::end_of_data : Measurement::Stop::incomplete_sample;
                m.stop_line = k == 0 ? 0 : sample_line;
                return m;
            }
            if (k == 0) sample_line = line;
            sample[k] = 0.0f;
            if (!(in >> sample[k])) {
                m.stop = std::fabs(sample[k]) == FLT_MAX ? Measurement::Stop::out_of_range
                                                         : Measurement::Stop::not_a_number;
                m.stop_line = line;
                return m;
            }
        }
        m.times.push_back(sample[0]);
        m.first.push_back(sample[1]);
        m.second.push_back(sample[2]);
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
