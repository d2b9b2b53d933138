/*
 * Picks units and time words out of column names by trimming, bracket search and lookup in
 * constant tables; nothing changes between calls. The helpers pass views into the caller's string,
 * and the public functions copy what they return. Units are compared in the case written, since
 * "mW" and "MW" differ, while time words are compared in lower case. So names_a_time asks
 * unit_in_name about the name as written and cuts the unit off its lowered copy.
 */
#include "data/column_names.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values other than EOF, and the bytes of "µ" are negative where char is signed.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The result points into the text behind `s`, which must outlive it; names_a_time trims a
// temporary and so copies the result in the same expression.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Units of measurement as tables write them, in the case they are written.
bool known_unit(std::string_view u) {
    static constexpr std::string_view units[] = {
        // time
        "s", "ms", "us", "µs", "ns", "ps", "min", "h", "d", "sec", "msec", "usec",
        // electric
        "V", "mV", "uV", "µV", "kV", "nV", "A", "mA", "uA", "µA", "nA", "kA", "W", "mW", "kW", "MW",
        "uW", "µW", "Wh", "kWh", "VA", "kVA", "var", "Ohm", "ohm", "Ω", "kOhm", "kΩ", "MOhm", "MΩ",
        "F", "uF", "µF", "nF", "pF", "H", "mH", "uH", "µH", "C", "mAh", "Ah",
        // frequency and counts
        "Hz", "kHz", "MHz", "GHz", "rpm", "bpm", "%", "ppm", "ppb", "dB", "dBm", "dBV", "dBFS",
        // length, mass, speed, force, pressure
        "m", "mm", "cm", "km", "um", "µm", "nm", "in", "ft", "g", "mg", "kg", "lb", "N", "kN", "mN",
        "Nm", "Pa", "hPa", "kPa", "MPa", "bar", "mbar", "psi", "atm", "mmHg", "m/s", "km/h", "mph",
        "kn", "kt", "m/s2", "m/s^2", "m/s²", "g0",
        // temperature, light, volume, flow, data
        "K", "°C", "°F", "degC", "degF", "lx", "lux", "cd", "l", "L", "ml", "mL", "l/h", "l/min",
        "m3/h", "B", "kB", "MB", "GB", "KiB", "MiB", "GiB", "kB/s", "MB/s", "B/s", "bit/s",
        "kbit/s", "Mbit/s", "bps", "kbps", "Mbps", "deg", "°", "rad", "mol", "J", "kJ", "cal",
        "kcal", "EU"};
    return std::find(std::begin(units), std::end(units), u) != std::end(units);
}

// The text inside "(...)" or "[...]" at the end of a name, or "" for none.
std::string_view bracketed_end(std::string_view name) {
    name = trimmed(name);
    if (name.size() < 3) return {};
    const char close = name.back();
    const char open = close == ')' ? '(' : close == ']' ? '[' : '\0';
    if (!open) return {};
    const std::size_t at = name.rfind(open);
    // A bracket at 0 encloses the whole name and leaves nothing for it to be the unit of, so "(V)"
    // gives none here.
    if (at == std::string_view::npos || at == 0) return {};
    // "CH1(V)" has 6 bytes and its bracket at 3, so 6 - 3 - 2 = 1 byte is taken from 4 on: "V".
    return trimmed(name.substr(at + 1, name.size() - at - 2));
}

} // namespace

// The encoding is decided once for the whole text: one byte out of place makes each byte from 0x80
// up count as Latin-1.
std::string printable_text(const std::string& s) {
    const auto valid_utf8 = [&s] {
        for (std::size_t i = 0; i < s.size();) {
            const auto c = static_cast<unsigned char>(s[i]);
            // How many continuation bytes the lead byte announces; -1 for a byte that cannot start
            // a character, such as a lone 0xB0, the Latin-1 "°".
            const int more = c < 0x80         ? 0
                             : (c >> 5) == 6  ? 1
                             : (c >> 4) == 14 ? 2
                             : (c >> 3) == 30 ? 3
                                              : -1;
            // With more > 0 the last continuation byte must lie inside the text, so the loop below
            // cannot read past the end. With more == 0 the bound is one higher and is never met.
            if (more < 0 || i + static_cast<std::size_t>(more) >= s.size() + (more == 0))
                return false;
            for (int k = 1; k <= more; ++k)
                if ((static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) >> 6) != 2)
                    return false;
            i += static_cast<std::size_t>(more) + 1;
        }
        return true;
    };
    std::string out;
    const bool utf8 = valid_utf8();
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            out += '?';
        } else if (c >= 0x80 && !utf8) {
            // Latin-1 codes equal Unicode code points, and two UTF-8 bytes hold them: 0xB0 gives
            // 0xC0 | 2 = 0xC2, then 0x80 | 0x30 = 0xB0, which is "°".
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += ch;
        }
    }
    return out;
}

std::string unit_written(const std::string& field) {
    const std::string_view s = trimmed(field);
    if (s.size() >= 2 &&
        ((s.front() == '(' && s.back() == ')') || (s.front() == '[' && s.back() == ']')))
        return std::string(trimmed(s.substr(1, s.size() - 2)));
    return std::string(s);
}

std::string unit_in_name(const std::string& written) {
    const std::string_view name = trimmed(written);
    const std::string_view in_brackets = bracketed_end(name);
    // Short, and not a list or a sentence: "(V)", "[kW]", "(°C)", "(l/h)";
    // right after a word, a known unit ("CH1(V)", not "log(t)").
    // Where the bracket opens: a space before it sets the unit apart.
    const std::size_t open = in_brackets.empty() ? 0 : name.rfind(name.back() == ')' ? '(' : '[');
    const bool apart = open != std::string_view::npos && open > 0 && name[open - 1] == ' ';
    // The limit of 12 counts bytes, and "°" takes two. A bracket set apart needs no table entry,
    // so "Flow (widgets)" gives "widgets"; one that fails here falls through to the last-word
    // test.
    if (!in_brackets.empty() && in_brackets.size() <= 12 &&
        in_brackets.find(' ') == std::string_view::npos && (apart || known_unit(in_brackets)))
        return std::string(in_brackets);
    // "a_b V" fails at '_' on "b V", then gives "V" at the space. A name with neither mark, such
    // as "s", has no unit.
    for (const char mark : {'_', ' '}) {
        const std::size_t at = name.rfind(mark);
        if (at == std::string_view::npos || at == 0 || at + 1 == name.size()) continue;
        const std::string_view last = name.substr(at + 1);
        if (known_unit(last)) return std::string(last);
    }
    return "";
}

bool looks_like_units(const std::vector<std::string>& row) {
    bool any = false;
    for (const std::string& field : row) {
        const std::string_view f = trimmed(field);
        if (f.empty()) continue;
        any = true;
        const bool bracketed = f.size() >= 2 && ((f.front() == '(' && f.back() == ')') ||
                                                 (f.front() == '[' && f.back() == ']'));
        // Bracketed text passes whatever it holds; a bare word outside the table rejects the whole
        // row.
        if (!bracketed && !known_unit(f)) return false;
    }
    return any;
}

bool names_a_time(const std::string& written) {
    std::string name = lower(trimmed(written));
    // Without its unit: "Time (s)", "time_ms", "t [s]".
    const std::string unit = unit_in_name(written);
    if (!unit.empty()) {
        // "time (s)" is cut at 5 and trimmed to "time"; "unix_time_ms" is cut at 9 and found below
        // as "unix_time".
        const std::size_t cut = name.find_last_of("([_ ");
        if (cut != std::string::npos && cut > 0) name = std::string(trimmed(name.substr(0, cut)));
    }
    static constexpr std::string_view words[] = {
        "t",     "time",    "times", "date",   "datetime", "date time", "timestamp", "x",
        "s",     "sec",     "secs",  "second", "seconds",  "ms",        "msec",      "millis",
        "us",    "usec",    "ns",    "min",    "mins",     "minute",    "minutes",   "h",
        "hr",    "hour",    "hours", "day",    "days",     "year",      "years",     "yr",
        "month", "elapsed", "clock", "tid",    "zeit",     "temps",     "tiempo",    "tempo",
        "czas",  "aika",    "epoch", "unix",   "time_t",   "unix_time"};
    if (std::find(std::begin(words), std::end(words), name) != std::end(words)) return true;
    return name.rfind("time", 0) == 0 || name.rfind("date", 0) == 0;
}

bool names_a_clock(const std::string& written) {
    const std::string name = lower(trimmed(written));
    // No unit is cut off here: "clock", "hhmm" and "hour" must be the whole name, while "time" and
    // "date" need only begin it.
    return name.rfind("time", 0) == 0 || name.rfind("date", 0) == 0 || name == "clock" ||
           name == "hhmm" || name == "hour";
}

bool names_an_epoch(const std::string& written) {
    const std::string name = lower(trimmed(written));
    // A match anywhere in the name counts, so a unit or a prefix need not be removed first.
    for (const std::string_view word : {"epoch", "unix", "timestamp", "time_t"})
        if (name.find(word) != std::string::npos) return true;
    return false;
}
