#include "data/TableParser.h"

#include "data/date_time.h"
#include "data/quick_number.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace quick;

constexpr float missing_value = std::numeric_limits<float>::quiet_NaN();
constexpr double missing_time = std::numeric_limits<double>::quiet_NaN();

const char* find_line_feed(const char* p, const char* last) {
    return p == last ? nullptr : static_cast<const char*>(std::memchr(p, '\n', last - p));
}

// Where numbers end in a table apart by `Delimiter`: at it, at white space
// and at a closing quote. The quick way then checks which of them it is.
template <char Delimiter> struct FieldEnds {
    static constexpr bool ends_at(unsigned char c) {
        if (Delimiter == ' ')
            return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' ||
                   c == '"';
        return c == static_cast<unsigned char>(Delimiter) || c == '\n' || c == '\r' || c == '"' ||
               c == ' ' || c == '\t';
    }
    struct Table {
        bool at[256] = {};
        constexpr Table() {
            for (int c = 0; c < 256; ++c) at[c] = ends_at(static_cast<unsigned char>(c));
        }
    };
    static constexpr Table table{};
    static bool ends(char c) { return table.at[static_cast<unsigned char>(c)]; }
};

} // namespace

TableParser::TableParser(const TableLayout& l) : layout(l) {
    const int used = std::max({layout.time_column, layout.first_column, layout.second_column}) + 1;
    if (layout.columns > 0) {
        roles.assign(static_cast<std::size_t>(used), Role::none);
        roles[static_cast<std::size_t>(layout.time_column)] = Role::time;
        if (layout.first_column >= 0)
            roles[static_cast<std::size_t>(layout.first_column)] = Role::first;
        if (layout.second_column >= 0)
            roles[static_cast<std::size_t>(layout.second_column)] = Role::second;
    }
    const char d = layout.syntax.delimiter, point = layout.syntax.decimal;
    quick_allowed = !roles.empty() && layout.time_format == TimeFormat::number &&
                    (point == '.' ? d == ',' || d == ';' || d == '\t' || d == ' '
                                  : point == ',' && (d == ';' || d == '\t'));
    // Header lines that come again are passed over where they are no rows:
    // those read as rows stay rows, as the quick way reads them.
    for (const std::string& h : layout.header_texts) {
        double t;
        float a, b;
        SampleOutput probe{&t, &a, &b, 1, 0};
        TableState s = TableState::at_line_start();
        const TableParseResult r =
            parse_general(h.data(), h.data() + h.size(), true, s, probe, false);
        if (r.stop != ParseStop::none) repeated_headers.push_back(h);
    }
}

int TableParser::repeats_header(const char* p, const char* last, bool final) const {
    const char* const lf = find_line_feed(p, last);
    const char* end = lf ? lf : last;
    const bool complete = lf || final;
    while (end != p && is_blank(end[-1])) --end;
    const auto n = static_cast<std::size_t>(end - p);
    for (const std::string& h : repeated_headers) {
        if (complete ? n == h.size() && std::memcmp(p, h.data(), n) == 0
                     : n <= h.size() && std::memcmp(p, h.data(), n) == 0)
            return complete ? 1 : -1;
    }
    return 0;
}

TableParseResult TableParser::parse(const char* first, const char* last, bool final,
                                    TableState& state, SampleOutput& out) const {
    return parse_general(first, last, final, state, out, quick_allowed);
}

TableParseResult TableParser::parse_general(const char* first, const char* last, bool final,
                                            TableState& state, SampleOutput& out,
                                            bool quick) const {
    const char* p = first;
    if (state.header_lines_left < 0) state.header_lines_left = layout.header_lines;
    // The state in locals while parsing, stored back on every way out.
    long long line = state.line, row_line = state.row_line, skipped = state.skipped;
    int header_lines_left = state.header_lines_left;
    bool rest_of_line = state.rest_of_line;
    std::size_t column = static_cast<std::size_t>(state.column);
    double time = state.time;
    float first_value = state.first, second_value = state.second;
    std::size_t size = out.size;
    // After the quick way found nothing to take, rows to read the general
    // way before it tries again, and that count for the next time.
    int quick_pause = 0, next_quick_pause = 1;
    NumberLayout layouts[3]; // of the time, the first and the second value

    const auto leave = [&](const char* end, ParseStop stop = ParseStop::none,
                           std::string text = {}) {
        state.line = line;
        state.row_line = row_line;
        state.skipped = skipped;
        state.header_lines_left = header_lines_left;
        state.rest_of_line = rest_of_line;
        state.column = static_cast<int>(column);
        state.time = time;
        state.first = first_value;
        state.second = second_value;
        out.size = size;
        const bool stopped = stop != ParseStop::none;
        return TableParseResult{end, stop, stopped ? line : 0,
                                stopped ? static_cast<int>(column) + 1 : 0, std::move(text)};
    };

    for (;;) {
        if (rest_of_line) {
            const char* const lf = find_line_feed(p, last);
            if (!lf) return leave(last);
            p = lf + 1;
            ++line;
            rest_of_line = false;
        }
        if (p == last) return leave(last);
        const char* const lf = find_line_feed(p, last);
        const char* const line_end = lf ? lf : last;
        const bool complete = lf || final;
        if (column == 0) {
            // A line starts: a comment, blank, a header line, or a row.
            if (is_comment_start(*p)) {
                rest_of_line = true;
                continue;
            }
            if (is_blank_line(p, line_end)) {
                if (!complete) return leave(p); // the line may yet hold something
                rest_of_line = true;
                continue;
            }
            if (header_lines_left > 0) {
                --header_lines_left;
                rest_of_line = true;
                continue;
            }
            if (roles.empty()) {
                rest_of_line = true; // a table without columns holds no samples
                continue;
            }
            if (!repeated_headers.empty()) {
                const int repeats = repeats_header(p, last, final);
                if (repeats < 0) return leave(p);
                if (repeats > 0) {
                    rest_of_line = true;
                    continue;
                }
            }
            if (quick && quick_pause > 0) {
                --quick_pause;
            } else if (quick && last - p >= 64 + margin && out.capacity > size) {
                const char* const start = p;
                p = quick_rows(p, last, out, size, layouts, line);
                if (p != start) {
                    next_quick_pause = 1;
                    if (size == out.capacity) return leave(p);
                    continue;
                }
                quick_pause = next_quick_pause;
                next_quick_pause = next_quick_pause < 256 ? 2 * next_quick_pause : 256;
            }
            row_line = line;
            time = missing_time;
            first_value = second_value = missing_value;
        }

        // The fields of the row, from `column` on.
        for (;;) {
            const Field f = next_field(p, line_end, layout.syntax);
            if (f.reaches_end && !complete) return leave(p);
            const bool row_ends = column + 1 == roles.size() || (f.line_ends && complete);
            // No room: the field that completes the row waits.
            if (row_ends && size == out.capacity) return leave(p);
            switch (roles[column]) {
            case Role::time:
                if (is_missing_word(f.first, f.last)) {
                    time = missing_time;
                } else if (layout.time_format == TimeFormat::number) {
                    const DoubleRead r = read_field_double(f.first, f.last, layout.syntax.decimal);
                    if (r.status != ReadStatus::ok)
                        return leave(f.first,
                                     r.status == ReadStatus::out_of_range ? ParseStop::out_of_range
                                                                          : ParseStop::not_a_number,
                                     shown_field(f.first, f.last));
                    time = r.value;
                } else {
                    const DateTimeRead r = read_date_time(f.first, f.last);
                    if (!r.ok)
                        return leave(f.first, ParseStop::not_a_number,
                                     shown_field(f.first, f.last));
                    time = r.seconds;
                }
                break;
            case Role::first:
            case Role::second: {
                float value = missing_value;
                if (!is_missing_word(f.first, f.last)) {
                    const FloatRead r = read_field_float(f.first, f.last, layout.syntax.decimal);
                    if (r.status != ReadStatus::ok)
                        return leave(f.first,
                                     r.status == ReadStatus::out_of_range ? ParseStop::out_of_range
                                                                          : ParseStop::not_a_number,
                                     shown_field(f.first, f.last));
                    value = r.value;
                }
                (roles[column] == Role::first ? first_value : second_value) = value;
                break;
            }
            case Role::none:
                break;
            }
            if (!row_ends) {
                ++column;
                p = f.next;
                continue;
            }
            // The row is complete; fields it lacks are missing.
            column = 0;
            const bool kept = !std::isnan(time);
            if (kept) {
                out.times[size] = time;
                out.first[size] = first_value;
                out.second[size] = second_value;
                ++size;
            } else {
                ++skipped;
            }
            if (f.line_ends && complete) {
                p = line_end;
            } else {
                p = f.next;
            }
            rest_of_line = true;
            if (kept && size == out.capacity) {
                // Past the line feed when it is there, so that the next call
                // starts at a line.
                if (lf && p == line_end) {
                    p = lf + 1;
                    ++line;
                    rest_of_line = false;
                }
                return leave(p);
            }
            break;
        }
    }
}

const char* TableParser::quick_rows(const char* p, const char* last, SampleOutput& out,
                                    std::size_t& size, NumberLayout* layouts,
                                    long long& line) const {
    switch (layout.syntax.delimiter) {
    case ',':
        return quick_rows_for<',', '.'>(p, last, out, size, layouts, line);
    case ';':
        return layout.syntax.decimal == ','
                   ? quick_rows_for<';', ','>(p, last, out, size, layouts, line)
                   : quick_rows_for<';', '.'>(p, last, out, size, layouts, line);
    case '\t':
        return layout.syntax.decimal == ','
                   ? quick_rows_for<'\t', ','>(p, last, out, size, layouts, line)
                   : quick_rows_for<'\t', '.'>(p, last, out, size, layouts, line);
    default:
        return quick_rows_for<' ', '.'>(p, last, out, size, layouts, line);
    }
}

// Whole rows of usual numbers (data/quick_number.h), from p, the start of a
// line, while their fields start `margin` before `last` and there is room.
// Returns the start of the first line it did not take. Anything else is left
// to the general way: missing values, quotes where the layout has none,
// white space around fields, short rows, comments and header lines.
template <char Delimiter, char Point>
const char* TableParser::quick_rows_for(const char* p, const char* last, SampleOutput& out,
                                        std::size_t& size, NumberLayout* layouts,
                                        long long& line) const {
    using Ends = FieldEnds<Delimiter>;
    constexpr bool white_space = Delimiter == ' ';
    const auto is_gap = [](char c) { return c == ' ' || c == '\t'; };
    const char* const limit = last - margin;
    const Role* const role = roles.data();
    const std::size_t used = roles.size();
    const bool quoted = layout.syntax.quoted;
    double* const times = out.times;
    float* const first_values = out.first;
    float* const second_values = out.second;
    while (p < limit && size < out.capacity) {
        // A comment line, though a field not in use might take its start.
        if (is_comment_start(*p)) break;
        const char* q = p;
        if constexpr (white_space) {
            while (q < limit && is_gap(*q)) ++q;
        }
        std::uint64_t digits[3] = {0, 0, 0};
        int fraction[3] = {0, 0, 0};
        bool negative[3] = {false, false, false};
        bool long_way = false;
        bool taken = true;
        for (std::size_t c = 0; c < used; ++c) {
            if (q >= limit) {
                taken = false;
                break;
            }
            const Role r = role[c];
            if (r == Role::none) {
                // Over a field not in use, up to the next.
                const char* const start = q;
                if constexpr (white_space) {
                    while (q != last && !is_blank(*q) && *q != '\n' && *q != '"') ++q;
                    // A day may join the time of day after it.
                    if (q == last || !is_gap(*q) || (q - start == 10 && start[4] == '-')) {
                        taken = false;
                        break;
                    }
                    while (q != last && is_gap(*q)) ++q;
                    if (q == last || *q == '\n' || *q == '\r') {
                        taken = false;
                        break;
                    }
                } else {
                    while (q != last && *q != Delimiter && *q != '\n' && *q != '"') ++q;
                    if (q == last || *q != Delimiter) {
                        taken = false;
                        break;
                    }
                    ++q;
                }
                continue;
            }
            const bool in_quotes = quoted && *q == '"';
            q += in_quotes;
            const auto k = static_cast<std::size_t>(r);
            negative[k] = *q == '-';
            const bool sign = negative[k] | (*q == '+');
            const char* e =
                quick_number<Ends, Point>(q + sign, layouts[k], digits[k], fraction[k], long_way);
            if (!e || (in_quotes && *e != '"')) {
                taken = false;
                break;
            }
            e += in_quotes;
            if (c + 1 < used) {
                // Right on to the next field.
                if constexpr (white_space) {
                    if (!is_gap(*e)) {
                        taken = false;
                        break;
                    }
                    q = e + 1;
                    while (q != last && is_gap(*q)) ++q;
                    if (q == last || *q == '\n' || *q == '\r') {
                        taken = false;
                        break;
                    }
                } else {
                    if (*e != Delimiter) {
                        taken = false;
                        break;
                    }
                    q = e + 1;
                }
                continue;
            }
            // The last field in use: the line ends, or holds more fields.
            if (*e == '\r' && e + 1 != last && e[1] == '\n') ++e;
            if (*e == '\n') {
                q = e;
            } else if (white_space ? is_gap(*e) : *e == Delimiter) {
                q = find_line_feed(e, last);
                if (!q) {
                    taken = false;
                    break;
                }
            } else {
                taken = false;
                break;
            }
        }
        if (!taken) break;
        float values[2] = {missing_value, missing_value};
        for (int k = 1; k <= 2; ++k) {
            if (layout.first_column < 0 && k == 1) continue;
            if (layout.second_column < 0 && k == 2) continue;
            if (!quick_float(digits[k], fraction[k], long_way, values[k - 1])) {
                taken = false;
                break;
            }
            values[k - 1] *= float_signs[negative[k]];
        }
        if (!taken) break;
        // Times are at most 2^53 here: well inside the range of a float.
        times[size] = quick_double(digits[0], fraction[0]) * double_signs[negative[0]];
        first_values[size] = values[0];
        second_values[size] = values[1];
        ++size;
        ++line;
        p = q + 1;
    }
    return p;
}
