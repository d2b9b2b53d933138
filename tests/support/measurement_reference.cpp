/*
 * Reads measurement text into parallel vectors of times and two float channels, in two independent
 * ways, and compares the results. stream_read takes white-space separated triples through an
 * istream, with no regard to how they are spread over lines; table_read cuts the text into lines,
 * has split make fields of each and turns the columns named by a TableLayout into a row. Both
 * return at the first field they can't accept, keeping the samples read so far and noting the kind
 * of stop and its line. Numbers pass through a float extraction in the classic locale and then
 * c_locale_strtod for the double. difference puts the first disagreement between two reads into
 * words.
 */
#include "support/measurement_reference.h"

#include "data/date_time.h"

#include <algorithm>
#include <cctype>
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

// The range '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
// Unlike blank below, this counts the line feed, as stream_read works across lines.
bool white_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// strtod takes its decimal point from the current locale, so under one with a decimal comma "1.5"
// would read as 1. uselocale switches the calling thread only, and the previous locale must be put
// back before returning. The "C" locale object is made once and kept for the life of the program.
double c_locale_strtod(const std::string& number) {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const locale_t previous = uselocale(c_locale);
    const double value = std::strtod(number.c_str(), nullptr);
    uselocale(previous);
    return value;
}

} // namespace

ReferenceRead stream_read(const std::string& text, bool header) {
    ReferenceRead r{{}, {}, {}, ParseStop::none, 0};
    // Without a header the search is skipped and 0 merely passes the next test. A header with no
    // line feed after it leaves no data, which is an empty read and not an error.
    const std::size_t lf = header ? text.find('\n') : 0;
    if (lf == std::string::npos) return r;
    const std::string data = header ? text.substr(lf + 1) : text;
    std::istringstream in(data);
    in.imbue(std::locale::classic());
    // Asks the buffer and not the stream: tellg would give -1 once a read has failed, and the
    // position is needed just then to see where the number ended.
    const auto position = [&in] {
        return static_cast<std::size_t>(
            in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
    };
    const auto move_to = [&in](std::size_t at) { in.rdbuf()->pubseekpos(at, std::ios_base::in); };
    float sample[3];
    double time = 0.0;
    long long sample_line = 0;
    std::size_t counted = 0; // line feeds before `counted` are in `line`
    long long line = header ? 2 : 1;
    for (;;) {
        for (int k = 0; k < 3; ++k) {
            in >> std::ws;
            std::size_t at = position();
            // Comment lines, wherever they come.
            while (!in.eof() && (data[at] == '#' || data[at] == '%') &&
                   (at == 0 || data[at - 1] == '\n')) {
                // Only a mark in the very first place of a line starts a comment; after a leading
                // space, '#' is read as a number and fails. The move stops at the line feed
                // itself, so that std::ws passes it and the count below includes it. Comments may
                // also stand between the three numbers of one sample.
                const std::size_t end_of_line = data.find('\n', at);
                move_to(end_of_line == std::string::npos ? data.size() : end_of_line);
                in >> std::ws;
                at = position();
            }
            // Adds only the line feeds between the last counted place and this token, so each is
            // counted once and `line` is the line on which the token starts.
            line += std::count(data.begin() + counted, data.begin() + at, '\n');
            counted = at;
            if (in.eof()) {
                // An end before the first number of a sample is the normal end, with stop left at
                // none. After one or two numbers the sample is incomplete and reported at the line
                // where it began, not at the last line.
                if (k != 0) {
                    r.stop = ParseStop::incomplete_sample;
                    r.stop_line = sample_line;
                }
                return r;
            }
            if (k == 0) sample_line = line;
            // The words of a missing value, up to white space or the end.
            std::size_t token_end = at;
            while (token_end < data.size() && !white_space(data[token_end])) ++token_end;
            // Extraction into a float doesn't accept these words, so they are matched whole
            // beforehand and stepped over by hand. Other spellings, such as "NAN", go on to the
            // extraction and stop the read.
            const std::string token = data.substr(at, token_end - at);
            if (token == "nan" || token == "NaN" || token == "NA") {
                move_to(token_end);
                sample[k] = std::numeric_limits<float>::quiet_NaN();
                if (k == 0) time = std::numeric_limits<double>::quiet_NaN();
                continue;
            }
            sample[k] = 0.0f;
            in >> sample[k];
            // What follows the number is checked before the stream's state, so "1.5x" and "1e50x"
            // are both not_a_number, while "1e50" alone gets to the range check below.
            const std::size_t end = position();
            if (end != data.size() && !white_space(data[end])) {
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
            // The time is read again from the same characters, as a float is too coarse for it:
            // 1700000001 would become 1700000000. The float extraction still has to succeed first,
            // so a time beyond the range of float stops the read as well.
            if (k == 0) time = c_locale_strtod(data.substr(at, end - at));
        }
        // Reached only after all three numbers were read, so a bad value stops the read even in a
        // sample whose missing time would have had it skipped.
        if (std::isnan(time)) {
            ++r.skipped;
            continue;
        }
        r.times.push_back(time);
        r.first.push_back(sample[1]);
        r.second.push_back(sample[2]);
    }
}

namespace {

// The line feed is left out, since lines are already cut there. '\r' counts, so a line that holds
// only "\r" is blank.
bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Checks the shape dddd-dd-dd only, not whether such a day exists: "2024-99-99" passes.
bool is_date(const std::string& s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// Takes off one outer pair and leaves quotes inside as they are. The size test keeps a lone '"',
// which is both front and back, from being cut.
std::string unquoted(std::string s, bool quoted) {
    if (quoted && s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = s.substr(1, s.size() - 2);
    return s;
}

// The fields of a line, as data/table_fields.h describes them; with white
// space as the delimiter, `span` fields from field `joined` on (as many as
// there are) make one, as written between them, unless the first is quoted.
std::vector<std::string> split(const std::string& line, const FieldSyntax& syntax, int joined = -1,
                               int span = 1) {
    std::vector<std::string> fields;
    const char d = syntax.delimiter;
    if (d != ' ') {
        // With a tab as the delimiter, a tab isn't padding; otherwise one inside quotes could be
        // trimmed off the field.
        const auto padding = [d](char x) { return blank(x) && x != d; };
        std::string field;
        // Trims first and unquotes second, so blanks inside the quotes survive: ` " a " ` becomes
        // ` a `. Empty fields are kept, which holds the later columns in place: "1,,3" gives three
        // fields, and "1,2," gives an empty third.
        const auto finish = [&] {
            while (!field.empty() && padding(field.back())) field.pop_back();
            std::size_t start = 0;
            while (start < field.size() && padding(field[start])) ++start;
            fields.push_back(unquoted(field.substr(start), syntax.quoted));
            field.clear();
        };
        bool in_quotes = false;
        for (const char c : line) {
            if (syntax.quoted && c == '"') in_quotes = !in_quotes;
            if (c == d && !in_quotes) {
                finish();
            } else {
                field += c;
            }
        }
        finish();
        return fields;
    }
    std::size_t i = 0;
    // Where each field lies in the line, quotes included. These stay parallel to `fields` until
    // the joining at the end, which needs the raw text and not the unquoted one.
    std::vector<std::size_t> starts, ends;
    for (;;) {
        while (i < line.size() && blank(line[i])) ++i;
        if (i == line.size()) break;
        const std::size_t start = i;
        bool in_quotes = false;
        for (; i < line.size(); ++i) {
            if (syntax.quoted && line[i] == '"') {
                in_quotes = !in_quotes;
            } else if (!in_quotes && blank(line[i])) {
                break;
            }
        }
        std::string field = line.substr(start, i - start);
        // A day, one space and a time of day: one field.
        if (is_date(field) && i < line.size() && line[i] == ' ' && line.size() - i - 1 >= 3 &&
            std::isdigit(static_cast<unsigned char>(line[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(line[i + 2])) && line[i + 3] == ':') {
            // "2024-01-02 10:30 5" gives "2024-01-02 10:30" and "5". The tests before this look at
            // line[i + 3], hence the length check, and that subtraction can't wrap because i <
            // line.size() is tested first.
            std::size_t end = i + 1;
            while (end < line.size() && !blank(line[end])) ++end;
            field = line.substr(start, end - start);
            i = end;
        }
        fields.push_back(unquoted(field, syntax.quoted));
        starts.push_back(start);
        ends.push_back(i);
    }
    const auto j = static_cast<std::size_t>(joined);
    // A field in quotes: it starts and ends with one.
    const auto in_quotes = [&](std::size_t k) {
        return syntax.quoted && ends[k] - starts[k] >= 2 && line[starts[k]] == '"' &&
               line[ends[k] - 1] == '"';
    };
    // As many as there are, up to `span`.
    if (joined >= 0 && span > 1 && fields.size() > j + 1 && !in_quotes(j) &&
        fields[j].find_first_of(" \t\r\v\f") == std::string::npos) {
        // With joined 0 and span 3, "Jan 5 10:00 7" has four fields, so last = min(3, 4) - 1 = 2
        // and the result is "Jan 5 10:00" and "7". A field that already holds a blank, such as a
        // day joined to its time above, is not joined again.
        std::size_t last = std::min(j + static_cast<std::size_t>(span), fields.size()) - 1;
        // A field in quotes is one of its own: the time ends before it.
        for (std::size_t k = j + 1; k <= last; ++k) {
            if (in_quotes(k)) {
                last = k - 1;
                break;
            }
        }
        fields[j] = line.substr(starts[j], ends[last] - starts[j]);
        fields.erase(fields.begin() + static_cast<long>(j) + 1,
                     fields.begin() + static_cast<long>(last) + 1);
    }
    return fields;
}

// A field as a number: ok with its float (and the double of its text), or
// why not.
enum class Number { ok, not_a_number, out_of_range };
// Reads the whole of `text` or nothing: anything left over makes it not_a_number, even if the part
// before it was out of range. `as_double` is written only on ok, whereas `value` may change on
// failure too.
Number number(std::string text, char decimal, float& value, double& as_double) {
    if (decimal == ',') {
        // A point is refused where the comma is the decimal sign, so "1.234,5" is no number and
        // not 1.234. Several commas all become points, and the extraction then stops at the second
        // one.
        if (text.find('.') != std::string::npos) return Number::not_a_number;
        for (char& c : text)
            if (c == ',') c = '.';
    }
    // White space is left out around a field, not inside its quotes: there
    // it is part of the field, which is then no number (a stream would skip
    // it).
    if (!text.empty() && std::isspace(static_cast<unsigned char>(text[0])))
        return Number::not_a_number;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    value = 0.0f;
    in >> value;
    const auto end =
        static_cast<std::size_t>(in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
    const bool all = in.eof() || end == text.size();
    if (!all) return Number::not_a_number;
    if (in.fail()) return std::fabs(value) == FLT_MAX ? Number::out_of_range : Number::not_a_number;
    as_double = c_locale_strtod(text);
    return Number::ok;
}

std::string shortened(const std::string& s) {
    return s.size() <= 60 ? s : s.substr(0, 60) + "...";
}

std::string without_blanks_at_end(std::string s) {
    while (!s.empty() && blank(s.back())) s.pop_back();
    return s;
}

} // namespace

ReferenceRead table_read(const std::string& text, const TableLayout& layout) {
    ReferenceRead r{{}, {}, {}, ParseStop::none, 0};
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        // The last line counts with or without a line feed after it, and a final line feed doesn't
        // add an empty line.
        const std::size_t lf = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, lf - at));
        at = lf + 1;
    }
    // Column numbers start at 0 and a negative one means there is no such column. Fields beyond
    // the highest column in use are not looked at, so text there can't stop the read.
    const int used = std::max({layout.time_column, layout.first_column, layout.second_column,
                               layout.clock_column}) +
                     1;
    // Times of day alone are counted on across midnights: a clock that goes
    // back by more than half a day passed one.
    const bool clock_alone = layout.time_pattern && layout.time_pattern->kind == TimeKind::clock;
    long long day = 0;
    double last_clock = -1.0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int headers_left = layout.header_lines;
    // Rows taken (the breaks aside), the time of the last, and whether a
    // blank line came after it: the next row then begins anew, after a
    // sample without values at that time.
    long long rows = 0;
    double last_time = 0.0;
    bool gap_pending = false, after_blank = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        // Comment lines and the blank ones below are passed before the headers are counted, so
        // neither uses up one of header_lines. Nor does a comment line open a gap.
        if (!line.empty() && (line[0] == '#' || line[0] == '%')) continue;
        if (std::all_of(line.begin(), line.end(), blank)) {
            if (rows > 0 && headers_left == 0) gap_pending = after_blank = true;
            continue;
        }
        if (headers_left > 0) {
            --headers_left;
            continue;
        }
        if (layout.columns == 0 || used == 0) continue;
        const std::vector<std::string> fields =
            split(line, layout.syntax, layout.joined_column, layout.joined_words);
        // A line that is passed over leaves the count of days as it was.
        const long long day_before = day;
        const double clock_before = last_clock;
        // Everything starts as missing, and only a field read successfully replaces it. A line
        // that is too short thus gives NaN for its absent columns.
        double time = std::numeric_limits<double>::quiet_NaN();
        float values[2] = {nan, nan};
        ParseStop stop = ParseStop::none;
        int column = 0;
        for (int c = 0; c < used && stop == ParseStop::none; ++c) {
            const std::string field = c < static_cast<int>(fields.size()) ? fields[c] : "";
            std::string word = field;
            if (!word.empty() && (word[0] == '-' || word[0] == '+')) word.erase(0, 1);
            for (char& ch : word)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            // A summary's label ("Average:") in the time: a row without one.
            const std::string first_word = field.substr(0, field.find_first_of(" \t\r\v\f"));
            // A label counts as a missing time, so its row is skipped instead of stopping the
            // read. The tests on the first character keep "10:" and "-5:" from passing as labels.
            const bool label = c == layout.time_column && !first_word.empty() &&
                               first_word.back() == ':' &&
                               !std::isdigit(static_cast<unsigned char>(first_word[0])) &&
                               first_word[0] != '-' && first_word[0] != '+' && first_word[0] != '.';
            // `word` has lost its sign and capitals, so "-Inf" and "+INFINITY" are missing values
            // too. The other words must match `field` as written.
            const bool missing = field.empty() || field == "NA" || field == "NaN" ||
                                 field == "nan" || field == "N/A" || field == "-" ||
                                 word == "inf" || word == "infinity" || label;
            const bool is_time = c == layout.time_column;
            const bool is_clock = c == layout.clock_column;
            const int channel = c == layout.first_column ? 0 : c == layout.second_column ? 1 : -1;
            // A day whose time of day is missing must not pass for midnight, so the day already
            // read is dropped and the row has no time.
            if (missing && is_clock) time = std::numeric_limits<double>::quiet_NaN();
            if (missing || (!is_time && !is_clock && channel < 0)) continue;
            float value = 0.0f;
            double as_double = 0.0;
            Number got = Number::not_a_number;
            if ((is_time && layout.time_pattern) || is_clock) {
                const TimePattern& p = is_clock ? layout.clock_pattern : *layout.time_pattern;
                const TimeRead d = read_time(p, field.data(), field.data() + field.size());
                got = d.ok ? Number::ok : Number::not_a_number;
                as_double = d.seconds;
                if (d.ok && is_time && clock_alone) {
                    // 23:59 is 86340 and 00:01 is 60; 60 < 86340 - 43200, so a day is added and
                    // the time becomes day_start + 86400 + 60. Going from 10:05 back to 10:00 adds
                    // none. `last_clock` keeps the bare time of day, since the comparison must not
                    // include the days.
                    if (last_clock >= 0.0 && as_double < last_clock - 43200.0) ++day;
                    last_clock = as_double;
                    as_double += layout.day_start + 86400.0 * static_cast<double>(day);
                }
            } else if (is_time && (layout.time_format == TimeFormat::date_time ||
                                   layout.time_format == TimeFormat::date_time_zoned)) {
                const DateTimeRead d = read_date_time(field.data(), field.data() + field.size());
                got = d.ok ? Number::ok : Number::not_a_number;
                as_double = d.seconds;
            } else {
                got = number(field, layout.syntax.decimal, value, as_double);
                // The other point too, where the layout reads both.
                if (got == Number::not_a_number && layout.syntax.both_decimals)
                    got = number(field, layout.syntax.decimal == ',' ? '.' : ',', value, as_double);
                if (is_time && layout.milliseconds) as_double /= 1000.0;
            }
            if (got == Number::ok) {
                if (is_clock) {
                    // Adds the time of day to the day from a column further left. If that gave no
                    // day, time is NaN and the sum stays NaN.
                    time += as_double;
                } else if (is_time) {
                    time = as_double;
                } else {
                    values[channel] = value;
                }
                continue;
            }
            stop = got == Number::out_of_range ? ParseStop::out_of_range : ParseStop::not_a_number;
            column = c + 1;
            r.stop_text = shortened(field);
        }
        const bool header_again =
            std::find(layout.header_texts.begin(), layout.header_texts.end(),
                      without_blanks_at_end(line)) != layout.header_texts.end();
        // A header repeated among the rows is recognised only once one of its fields has failed to
        // read. It isn't counted as skipped, and a gap that is pending stays so for the next row.
        if (stop != ParseStop::none && header_again) {
            r.stop_text.clear();
            day = day_before;
            last_clock = clock_before;
            continue;
        }
        // After a blank line, a line of more words than numbers is of
        // another table.
        if (after_blank && !line_is_data(line.data(), line.data() + line.size(), layout.syntax,
                                         layout.labelled_rows)) {
            // Decided before the gap sample is added and before a bad field is reported, so the
            // first table ends with its last row and the new table's heading isn't taken for a bad
            // number.
            r.stop = ParseStop::new_table;
            r.stop_line = static_cast<long long>(n) + 1;
            r.stop_column = 0;
            r.stop_text.clear();
            return r;
        }
        // Several blank lines in a row give one such sample, and blank lines at the end of the
        // text give none. `after_blank` outlasts this flag: it falls only when a row is taken, so
        // after a skipped row the next line is still tested for a new table.
        if (gap_pending) {
            r.times.push_back(last_time);
            r.first.push_back(nan);
            r.second.push_back(nan);
            gap_pending = false;
        }
        if (stop != ParseStop::none) {
            r.stop = stop;
            r.stop_line = static_cast<long long>(n) + 1;
            r.stop_column = column;
            return r;
        }
        // Without a time column the rows are numbered from 1. Gap samples don't raise `rows`, so
        // the numbers run on across a gap.
        if (layout.time_column < 0) time = static_cast<double>(rows + 1);
        if (std::isnan(time)) {
            ++r.skipped;
            continue;
        }
        ++rows;
        last_time = time;
        after_blank = false;
        r.times.push_back(time);
        r.first.push_back(values[0]);
        r.second.push_back(values[1]);
    }
    return r;
}

// Gives an empty string when both reads agree. Samples are compared over the length they share, so
// a differing value is reported ahead of a differing count or stop.
std::string difference(const ReferenceRead& got, const ReferenceRead& expected) {
    char line[300];
    const std::size_t n = std::min(got.times.size(), expected.times.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Plain == would call two missing values different, as NaN never equals itself.
        if (bits(got.times[i]) != bits(expected.times[i]) ||
            bits(got.first[i]) != bits(expected.first[i]) ||
            bits(got.second[i]) != bits(expected.second[i])) {
            // %a prints the exact value in hexadecimal, so two numbers that differ only in the
            // last bit look different in the message too.
            std::snprintf(line, sizeof line, "sample %zu: (%a %a %a), expected (%a %a %a)", i,
                          got.times[i], static_cast<double>(got.first[i]),
                          static_cast<double>(got.second[i]), expected.times[i],
                          static_cast<double>(expected.first[i]),
                          static_cast<double>(expected.second[i]));
            return line;
        }
    }
    if (got.times.size() != expected.times.size() || got.stop != expected.stop ||
        got.stop_line != expected.stop_line || got.stop_column != expected.stop_column ||
        got.stop_text != expected.stop_text || got.skipped != expected.skipped) {
        std::snprintf(line, sizeof line,
                      "%zu samples (%lld skipped), stop %d at line %lld column %d \"%s\"; expected "
                      "%zu samples (%lld skipped), stop %d at %lld column %d \"%s\"",
                      got.times.size(), got.skipped, static_cast<int>(got.stop), got.stop_line,
                      got.stop_column, shown(got.stop_text).c_str(), expected.times.size(),
                      expected.skipped, static_cast<int>(expected.stop), expected.stop_line,
                      expected.stop_column, shown(expected.stop_text).c_str());
        return line;
    }
    return "";
}

// Keeps printable ASCII and writes every other byte as \x and two digits, a tab as \x09. The
// unsigned char matters: a negative char would be widened and print as FFFFFFE9 instead of E9. A
// backslash is not escaped, so the result is for reading and can't always be turned back.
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
