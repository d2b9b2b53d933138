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
    const int used = std::max({layout.time_column, layout.first_column, layout.second_column,
                               layout.clock_column}) +
                     1;
    if (layout.columns > 0 && used > 0) {
        roles.assign(static_cast<std::size_t>(used), Role::none);
        if (layout.time_column >= 0)
            roles[static_cast<std::size_t>(layout.time_column)] = Role::time;
        if (layout.clock_column >= 0)
            roles[static_cast<std::size_t>(layout.clock_column)] = Role::clock;
        if (layout.first_column >= 0)
            roles[static_cast<std::size_t>(layout.first_column)] = Role::first;
        if (layout.second_column >= 0)
            roles[static_cast<std::size_t>(layout.second_column)] = Role::second;
    }
    if (roles.size() == 3 && roles[0] == Role::time && roles[1] == Role::first &&
        roles[2] == Role::second)
        in_order = 2;
    if (roles.size() == 2 && roles[0] == Role::time && roles[1] == Role::first) in_order = 1;
    const char d = layout.syntax.delimiter, point = layout.syntax.decimal;
    clock_alone = layout.time_pattern && layout.time_pattern->kind == TimeKind::clock;
    quick_allowed =
        !roles.empty() && layout.time_column >= 0 && !layout.time_pattern && !layout.milliseconds &&
        layout.joined_column < 0 &&
        (layout.time_format == TimeFormat::number || layout.time_format == TimeFormat::epoch) &&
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
    long long line = state.line, skipped = state.skipped, infinite = state.infinite;
    long long rows = state.rows, day = state.day;
    double last_clock = state.last_clock, first_clock = state.first_clock;
    bool clock_due = state.clock_due;
    double last_time = state.last_time;
    bool gap_pending = state.gap_pending, after_blank = state.after_blank;
    bool blank_first = state.blank_first, gap_written = state.gap_written;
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
        state.skipped = skipped;
        state.infinite = infinite;
        state.rows = rows;
        state.day = day;
        state.last_clock = last_clock;
        state.first_clock = first_clock;
        state.clock_due = clock_due;
        state.last_time = last_time;
        state.gap_pending = gap_pending;
        state.after_blank = after_blank;
        state.blank_first = blank_first;
        state.gap_written = gap_written;
        state.header_lines_left = header_lines_left;
        state.rest_of_line = rest_of_line;
        state.column = static_cast<int>(column);
        state.time = time;
        state.first = first_value;
        state.second = second_value;
        out.size = size;
        const bool stopped = stop != ParseStop::none;
        const bool in_column = stopped && stop != ParseStop::new_table;
        return TableParseResult{end, stop, stopped ? line : 0,
                                in_column ? static_cast<int>(column) + 1 : 0, std::move(text)};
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
                // Between rows, a blank line parts the data into blocks
                // (as gnuplot draws them): the line of the graph breaks.
                if (rows > 0) {
                    gap_pending = after_blank = true;
                } else {
                    blank_first = true;
                }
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
            if (after_blank) {
                // After a blank line, a line of more words than numbers is
                // of another table (or its header), which ends the data.
                if (!complete) return leave(p);
                if (!line_is_data(p, line_end, layout.syntax, layout.labelled_rows)) {
                    column = 0;
                    return leave(p, ParseStop::new_table);
                }
            }
            if (gap_pending) {
                // The break: a sample without values at the time of the last.
                if (size == out.capacity) return leave(p);
                out.times[size] = last_time;
                out.first[size] = out.second[size] = missing_value;
                ++size;
                gap_pending = false;
                gap_written = true;
                if (size == out.capacity) return leave(p);
            }
            if (quick && quick_pause > 0) {
                --quick_pause;
            } else if (quick && last - p >= 64 + margin && out.capacity > size) {
                const char* const start = p;
                const std::size_t before = size;
                p = quick_rows(p, last, out, size, layouts, line);
                if (size > before) {
                    rows += static_cast<long long>(size - before);
                    last_time = out.times[size - 1];
                    after_blank = false;
                }
                if (p != start) {
                    next_quick_pause = 1;
                    if (size == out.capacity) return leave(p);
                    continue;
                }
                quick_pause = next_quick_pause;
                next_quick_pause = next_quick_pause < 256 ? 2 * next_quick_pause : 256;
            }
            time = missing_time;
            first_value = second_value = missing_value;
            clock_due = false;
        }

        // A field that cannot be read stops reading there, showing it.
        auto refuse = [&](const Field& f, ReadStatus status) {
            return leave(f.first,
                         status == ReadStatus::out_of_range ? ParseStop::out_of_range
                                                            : ParseStop::not_a_number,
                         shown_field(f.first, f.last));
        };
        // The fields of the row, from `column` on.
        for (;;) {
            Field f = next_field(p, line_end, layout.syntax);
            // A time of several fields apart by white space is one field (but
            // one in quotes stays as it is).
            const bool joins = static_cast<int>(column) == layout.joined_column &&
                               !(f.first != p && f.first[-1] == '"' && layout.syntax.quoted) &&
                               std::none_of(f.first, f.last, is_blank);
            for (int w = 1; joins && w < layout.joined_words; ++w) {
                if (f.reaches_end && !complete) break; // the rest in the next piece
                if (f.line_ends) {
                    // The rest may come in the next piece.
                    f.reaches_end = !complete;
                    break;
                }
                const Field more = next_field(f.next, line_end, layout.syntax);
                if (more.reaches_end && !complete) {
                    f.reaches_end = true; // wait for all of it
                    break;
                }
                // A field in quotes is one of its own: the time ends before it.
                if (layout.syntax.quoted && more.first != f.next && more.first[-1] == '"') break;
                f.last = more.last;
                f.next = more.next;
                f.line_ends = more.line_ends;
                f.reaches_end = more.reaches_end;
            }
            if (f.reaches_end && !complete) return leave(p);
            const bool row_ends = column + 1 == roles.size() || (f.line_ends && complete);
            // No room: the field that completes the row waits.
            if (row_ends && size == out.capacity) return leave(p);
            switch (roles[column]) {
            case Role::time: {
                // What no time is read from: a missing value, an infinity or a
                // summary's label ("Average:"), which give a row without a
                // time. Looked at only where no time is read, which is rare.
                const auto no_time = [&f] {
                    return is_missing_word(f.first, f.last) || is_infinity_word(f.first, f.last) ||
                           is_label(f.first, f.last);
                };
                if (layout.time_pattern) {
                    const TimeRead r = read_time(*layout.time_pattern, f.first, f.last);
                    if (!r.ok) {
                        if (!no_time()) return refuse(f, ReadStatus::not_a_number);
                        time = missing_time;
                        break;
                    }
                    time = r.seconds;
                    clock_due = layout.clock_column >= 0;
                    if (clock_alone) {
                        // A clock that goes back by more than half a day has
                        // passed midnight: it runs on into the next day.
                        if (last_clock >= 0.0 && time < last_clock - 43200.0) ++day;
                        if (last_clock < 0.0) first_clock = time;
                        last_clock = time;
                        time += layout.day_start + 86400.0 * static_cast<double>(day);
                    }
                } else if (layout.time_format == TimeFormat::date_time ||
                           layout.time_format == TimeFormat::date_time_zoned) {
                    const DateTimeRead r = read_date_time(f.first, f.last);
                    if (!r.ok && !no_time()) return refuse(f, ReadStatus::not_a_number);
                    time = r.ok ? r.seconds : missing_time;
                } else {
                    const DoubleRead r = read_field_double(f.first, f.last, layout.syntax);
                    if (r.status == ReadStatus::not_a_number && no_time()) {
                        time = missing_time;
                    } else {
                        if (r.status != ReadStatus::ok) return refuse(f, r.status);
                        time = layout.milliseconds ? r.value / 1000.0 : r.value;
                    }
                }
                break;
            }
            case Role::clock:
                // The time of day on the day in the time column.
                if (is_missing_word(f.first, f.last) || is_infinity_word(f.first, f.last)) {
                    time = missing_time;
                } else {
                    const TimeRead r = read_time(layout.clock_pattern, f.first, f.last);
                    if (!r.ok) return refuse(f, ReadStatus::not_a_number);
                    time += r.seconds;
                }
                clock_due = false;
                break;
            case Role::first:
            case Role::second: {
                // A missing value or an infinity is looked for only where no
                // number is read.
                const FloatRead r = read_field_float(f.first, f.last, layout.syntax);
                float value = r.value;
                if (r.status != ReadStatus::ok) {
                    value = missing_value;
                    if (r.status == ReadStatus::not_a_number && is_infinity_word(f.first, f.last))
                        ++infinite;
                    else if (r.status != ReadStatus::not_a_number ||
                             !is_missing_word(f.first, f.last))
                        return refuse(f, r.status);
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
            if (layout.time_column < 0) time = static_cast<double>(rows + 1);
            // A day without its time of day is no time.
            if (clock_due) time = missing_time;
            const bool kept = !std::isnan(time);
            if (kept) {
                out.times[size] = time;
                out.first[size] = first_value;
                out.second[size] = second_value;
                ++size;
                ++rows;
                last_time = time;
                after_blank = gap_written = false;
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

namespace {

bool is_gap(char c) {
    return c == ' ' || c == '\t';
}

// The usual number of a field in use at q (in quotes where the layout allows
// them): where the field ends, or nullptr when it holds no usual number.
template <class Ends, char Point>
[[gnu::always_inline]] inline const char*
quick_field(const char* q, bool quoted, NumberLayout& layout, std::uint64_t& digits, int& fraction,
            bool& negative, bool& long_way) {
    const bool in_quotes = quoted && *q == '"';
    q += in_quotes;
    negative = *q == '-';
    const bool sign = negative | (*q == '+');
    const char* const e = quick_number<Ends, Point>(q + sign, layout, digits, fraction, long_way);
    if (!e || (in_quotes && *e != '"')) return nullptr;
    return e + in_quotes;
}

// Where the next field starts after a field that ends at e, right after the
// delimiter; nullptr when the line ends first or anything else comes.
template <char Delimiter>
[[gnu::always_inline]] inline const char* next_field_start(const char* e, const char* last) {
    if constexpr (Delimiter == ' ') {
        if (!is_gap(*e)) return nullptr;
        const char* q = e + 1;
        while (q != last && is_gap(*q)) ++q;
        return q == last || *q == '\n' || *q == '\r' ? nullptr : q;
    } else {
        return *e == Delimiter ? e + 1 : nullptr;
    }
}

// The line feed that ends the line after its last field in use, which ends
// at e: right there, or after fields not in use; nullptr for anything else.
template <char Delimiter>
[[gnu::always_inline]] inline const char* line_feed_after(const char* e, const char* last) {
    if (*e == '\n') return e;
    if (*e == '\r' && e + 1 != last && e[1] == '\n') return e + 1;
    if (Delimiter == ' ' ? is_gap(*e) : *e == Delimiter) return find_line_feed(e, last);
    return nullptr;
}

// Rows whose first columns are the time and the channels, in that order,
// the most usual table: as quick_rows_for, in fewer steps.
template <char Delimiter, char Point, int Channels>
const char* quick_rows_in_order(const char* p, const char* last, const SampleOutput& out,
                                std::size_t& size, NumberLayout* layouts, long long& line,
                                bool quoted) {
    using Ends = FieldEnds<Delimiter>;
    const char* const limit = last - margin;
    double* const times = out.times;
    float* const first_values = out.first;
    float* const second_values = out.second;
#if defined(__SSE2__)
    RecentShapes shapes; // of the last two rows of other shapes
#endif
    while (p < limit && size < out.capacity) {
#if defined(__SSE2__)
        if (const SampleShape* shape = shapes.fitting(p)) {
            shape->read(p, size, times, first_values, second_values);
            ++size;
            ++line;
            p += shape->length;
            continue;
        }
#endif
        const char* q = p;
        if constexpr (Delimiter == ' ') {
            while (q < limit && is_gap(*q)) ++q;
            if (q >= limit) break;
        }
        std::uint64_t t_digits = 0, a_digits = 0, b_digits = 0;
        int t_fraction = 0, a_fraction = 0, b_fraction = 0;
        bool t_negative = false, a_negative = false, b_negative = false;
        bool long_way = false; // for any of them
        // Where each number starts, after its quote and sign.
        const char* starts[3] = {nullptr, nullptr, nullptr};
        starts[0] = q + (quoted && *q == '"');
        const char* e = quick_field<Ends, Point>(q, quoted, layouts[0], t_digits, t_fraction,
                                                 t_negative, long_way);
        if (!e) break;
        q = next_field_start<Delimiter>(e, last);
        if (!q || q >= limit) break;
        starts[1] = q + (quoted && *q == '"');
        e = quick_field<Ends, Point>(q, quoted, layouts[1], a_digits, a_fraction, a_negative,
                                     long_way);
        if (!e) break;
        if constexpr (Channels == 2) {
            q = next_field_start<Delimiter>(e, last);
            if (!q || q >= limit) break;
            starts[2] = q + (quoted && *q == '"');
            e = quick_field<Ends, Point>(q, quoted, layouts[2], b_digits, b_fraction, b_negative,
                                         long_way);
            if (!e) break;
        }
        const char* const lf = line_feed_after<Delimiter>(e, last);
        if (!lf) break;
        float first = 0.0f, second = missing_value;
        if (!quick_float(a_digits, a_fraction, long_way, first)) break;
        if constexpr (Channels == 2) {
            if (!quick_float(b_digits, b_fraction, long_way, second)) break;
            second *= float_signs[b_negative];
        }
        // Times are at most 2^53 here: well inside the range of a float.
        // Signs by multiplication: they change too often to branch on.
        times[size] = quick_double(t_digits, t_fraction) * double_signs[t_negative];
        first_values[size] = first * float_signs[a_negative];
        second_values[size] = second;
        ++size;
        ++line;
#if defined(__SSE2__)
        // Read in the layouts, all of them: the next rows may have its shape.
        if (!long_way) {
            const bool negatives[3] = {t_negative, a_negative, b_negative};
            if (Channels == 1) starts[2] = starts[1]; // no number: its place is not read
            for (const char*& start : starts) start += *start == '-' || *start == '+';
            const NumberLayout read_in[3] = {layouts[0], layouts[1],
                                             Channels == 2 ? layouts[2] : NumberLayout{}};
            shapes.learn(p, lf + 1, starts, negatives, read_in);
        }
#endif
        p = lf + 1;
    }
    return p;
}

} // namespace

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
    const bool quoted = layout.syntax.quoted;
    if (in_order == 2)
        return quick_rows_in_order<Delimiter, Point, 2>(p, last, out, size, layouts, line, quoted);
    if (in_order == 1)
        return quick_rows_in_order<Delimiter, Point, 1>(p, last, out, size, layouts, line, quoted);
    using Ends = FieldEnds<Delimiter>;
    const char* const limit = last - margin;
    const Role* const role = roles.data();
    const std::size_t used = roles.size();
    double* const times = out.times;
    float* const first_values = out.first;
    float* const second_values = out.second;
    while (p < limit && size < out.capacity) {
        // A comment line, though a field not in use might take its start.
        if (is_comment_start(*p)) break;
        const char* q = p;
        if constexpr (Delimiter == ' ') {
            while (q < limit && is_gap(*q)) ++q;
        }
        std::uint64_t digits[3] = {0, 0, 0};
        int fraction[3] = {0, 0, 0};
        bool negative[3] = {false, false, false};
        bool long_way = false;
        const char* lf = nullptr;
        for (std::size_t c = 0; c < used; ++c) {
            if (q >= limit) break;
            const Role r = role[c];
            const char* e;
            if (r == Role::none) {
                // Over a field not in use, up to the delimiter after it.
                const char* const start = q;
                if constexpr (Delimiter == ' ') {
                    while (q != last && !is_blank(*q) && *q != '\n' && *q != '"') ++q;
                    // A day may join the time of day after it.
                    if (q == last || (q - start == 10 && start[4] == '-')) break;
                } else {
                    while (q != last && *q != Delimiter && *q != '\n' && *q != '"') ++q;
                    if (q == last) break;
                }
                e = q;
            } else {
                const auto k = static_cast<std::size_t>(r);
                e = quick_field<Ends, Point>(q, quoted, layouts[k], digits[k], fraction[k],
                                             negative[k], long_way);
                if (!e) break;
            }
            if (c + 1 == used) {
                lf = line_feed_after<Delimiter>(e, last);
                break;
            }
            q = next_field_start<Delimiter>(e, last);
            if (!q) break;
        }
        if (!lf) break;
        float values[2] = {missing_value, missing_value};
        bool exact = true;
        for (int k = 1; k <= 2; ++k) {
            if ((k == 1 ? layout.first_column : layout.second_column) < 0) continue;
            exact &= quick_float(digits[k], fraction[k], long_way, values[k - 1]);
            values[k - 1] *= float_signs[negative[k]];
        }
        if (!exact) break;
        times[size] = quick_double(digits[0], fraction[0]) * double_signs[negative[0]];
        first_values[size] = values[0];
        second_values[size] = values[1];
        ++size;
        ++line;
        p = lf + 1;
    }
    return p;
}
