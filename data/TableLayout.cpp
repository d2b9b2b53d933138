#include "data/TableLayout.h"

#include "data/OriginalFormat.h"
#include "data/column_names.h"
#include "data/date_time.h"
#include "data/time_text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string_view>
#include <tuple>
#include <utility>

namespace {

std::vector<Field> fields_of(const TextLine& line, const FieldSyntax& syntax) {
    std::vector<Field> fields;
    const char* p = line.first;
    for (;;) {
        fields.push_back(next_field(p, line.last, syntax));
        if (fields.back().line_ends) break;
        p = fields.back().next;
    }
    // A delimiter at the end of a line starts no column.
    if (syntax.delimiter != ' ' && fields.size() > 1 && fields.back().first == fields.back().last &&
        fields.back().first == line.last)
        fields.pop_back();
    // Nothing but white space on a line apart by white space: no field.
    if (syntax.delimiter == ' ' && fields.size() == 1 && fields[0].first == fields[0].last)
        fields.clear();
    return fields;
}

std::string text_of(const Field& f) {
    std::string s(f.first, f.last);
    // A doubled quote inside quotes is one quote.
    for (std::size_t at = 0; (at = s.find("\"\"", at)) != std::string::npos; ++at) s.erase(at, 1);
    return s;
}

// ---- Tables ----

// The delimiter that parts the most lines into the same number (two or
// more) of fields; of those that part nearly as many (nine in ten), the one
// that gives the most numbers (perf's CSV has a space in its last field); on
// a tie tab, then semicolon, then comma, then white space.
char choose_delimiter(const std::vector<TextLine>& lines, bool quoted) {
    struct Score {
        char delimiter;
        std::size_t lines = 0, numbers = 0;
    };
    std::vector<Score> scores;
    std::size_t best_lines = 0;
    for (const char d : {'\t', ';', ',', ' '}) {
        Score s{d};
        std::map<std::size_t, std::size_t> lines_with; // fields -> lines
        for (const TextLine& l : lines) {
            const std::vector<Field> fields = fields_of(l, {d, '.', quoted});
            ++lines_with[fields.size()];
            for (const Field& f : fields)
                s.numbers +=
                    read_field_float(f.first, f.last, d == ';' || d == '\t' ? ',' : '.').status !=
                        ReadStatus::not_a_number ||
                    read_field_float(f.first, f.last, '.').status != ReadStatus::not_a_number;
        }
        for (const auto& [fields, n] : lines_with)
            if (fields >= 2) s.lines = std::max(s.lines, n);
        best_lines = std::max(best_lines, s.lines);
        scores.push_back(s);
    }
    char best = ' ';
    std::size_t best_numbers = 0;
    bool found = false;
    for (const Score& s : scores) {
        if (s.lines == 0 || 10 * s.lines < 9 * best_lines) continue;
        if (!found || s.numbers > best_numbers) {
            best = s.delimiter;
            best_numbers = s.numbers;
            found = true;
        }
    }
    return best;
}

// The decimal point where the delimiter allows a comma (';' or a tab): ','
// where numbers with a comma are found and none with a point, else '.'. The
// other is read too (both_decimals: spreadsheets write "2.5" and "2,5" in
// one column), unless a number groups its digits ("2.034,5", "1,234.5"):
// then the point is the one after the groups, and a field that groups its
// digits, or is written with the other point, stops reading, saying where.
void choose_decimal(const std::vector<TextLine>& lines, FieldSyntax& syntax) {
    syntax.decimal = '.';
    syntax.both_decimals = false;
    if (syntax.delimiter != ';' && syntax.delimiter != '\t') return;
    bool comma = false, point = false;
    for (const TextLine& l : lines) {
        for (const Field& f : fields_of(l, syntax)) {
            const char* const p = std::find(f.first, f.last, '.');
            const char* const c = std::find(f.first, f.last, ',');
            if (p != f.last && c != f.last) {
                // A number in groups: the separator of the groups left out,
                // the rest reads with the other as its point.
                const char group = p < c ? '.' : ',';
                std::string digits(f.first, f.last);
                digits.erase(std::remove(digits.begin(), digits.end(), group), digits.end());
                const char decimal = group == '.' ? ',' : '.';
                if (read_field_float(digits.data(), digits.data() + digits.size(), decimal)
                        .status != ReadStatus::not_a_number) {
                    syntax.decimal = decimal;
                    return;
                }
                continue;
            }
            point |= p != f.last &&
                     read_field_float(f.first, f.last, '.').status != ReadStatus::not_a_number;
            comma |= c != f.last &&
                     read_field_float(f.first, f.last, ',').status != ReadStatus::not_a_number;
        }
    }
    syntax.decimal = comma && !point ? ',' : '.';
    syntax.both_decimals = true;
}

// What a field of a table holds, for telling header lines and columns apart.
struct FieldValue {
    FieldKind kind = FieldKind::missing;
    std::optional<TimePattern> time; // with FieldKind::date_time
};

// `both`: the other of '.' and ',' is a decimal point too.
FieldValue value_of(const Field& f, char decimal, bool both = false) {
    FieldValue v;
    if (is_missing_word(f.first, f.last) || is_infinity_word(f.first, f.last)) return v;
    if (read_field_float(f.first, f.last, {' ', decimal, false, both}).status !=
        ReadStatus::not_a_number) {
        v.kind = FieldKind::number;
        return v;
    }
    v.time = time_pattern_of(f.first, f.last, decimal);
    v.kind = v.time ? FieldKind::date_time : FieldKind::text;
    return v;
}

struct Kinds {
    std::size_t numbers = 0, date_times = 0, texts = 0;
};

// A row of data holds numbers or times, more of them than text (`as_many`:
// as many).
bool is_data(const std::vector<Field>& fields, char decimal, bool as_many = false,
             bool both = false) {
    Kinds k;
    for (const Field& f : fields) {
        switch (value_of(f, decimal, both).kind) {
        case FieldKind::number:
            ++k.numbers;
            break;
        case FieldKind::date_time:
            ++k.date_times;
            break;
        case FieldKind::text:
            ++k.texts;
            break;
        case FieldKind::missing:
            break;
        }
    }
    const std::size_t values = k.numbers + k.date_times;
    return values >= 1 && (values > k.texts || (as_many && values == k.texts));
}

// A header field as a name: a number or a time is data, no name.
std::string name_of(const Field& f, char decimal) {
    const FieldKind kind = value_of(f, decimal).kind;
    if (kind == FieldKind::number || kind == FieldKind::date_time) return "";
    return printable_text(text_of(f));
}

bool same_name(const std::string& a, const std::string& b, bool any_case) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [any_case](char x, char y) {
               return x == y || (any_case && std::tolower(static_cast<unsigned char>(x)) ==
                                                 std::tolower(static_cast<unsigned char>(y)));
           });
}

// The column a user's word names: a number from 1, or a name, as written or
// else in any case when only one column has it; -1 for none, -2 when more
// than one column has the name (those in `named`).
int column_named(const TableLayout& layout, const std::string& asked,
                 std::vector<int>* named = nullptr) {
    if (std::all_of(asked.begin(), asked.end(), [](char c) { return is_decimal_digit(c); })) {
        const long long n = asked.size() <= 9 ? std::stoll(asked) : 0;
        return n >= 1 && n <= layout.columns ? static_cast<int>(n - 1) : -1;
    }
    for (const bool any_case : {false, true}) {
        int found = -1, matches = 0;
        for (std::size_t c = 0; c < layout.names.size(); ++c) {
            if (same_name(layout.names[c], asked, any_case)) {
                found = static_cast<int>(c);
                ++matches;
            }
        }
        if (matches == 1) return found;
        if (matches > 1) {
            if (named)
                for (std::size_t c = 0; c < layout.names.size(); ++c)
                    if (same_name(layout.names[c], asked, any_case))
                        named->push_back(static_cast<int>(c));
            return -2;
        }
    }
    return -1;
}

// Why `asked` names no single column of `layout`.
ColumnError not_found(const TableLayout& layout, const std::string& asked) {
    std::vector<int> named;
    if (column_named(layout, asked, &named) == -2)
        return {ColumnError::Reason::named_twice, asked, named};
    return {ColumnError::Reason::no_such_column, asked, {}};
}

// What each column holds in the rows of data.
struct ColumnFacts {
    Kinds kinds;
    std::vector<TimePattern> times; // the patterns of its times
    std::optional<TimePattern> pattern;
    std::size_t words = 0;          // of its texts, those that are words (no numbers written wrong)
    std::vector<std::string> texts; // the first few
    bool repeats_word = false;      // a word that comes again: a key (sar's "all"), no stray typo
    bool numeric = false;           // mostly numbers (or numbers written wrong)
    bool never_decreases = true;    // its numbers, within each block
    double low = 0.0, high = 0.0;   // of its numbers, when numeric
    bool seen = false;
    bool no_values = false;          // every field missing (or infinite)
    bool wrong_in_first_row = false; // a text no word starts, in the first row of data
};

// The time of a column of times, as the layout reads it.
void take_time(TableLayout& t, int column, const ColumnFacts& facts,
               const std::vector<ColumnFacts>& all, const std::vector<TextLine>& before_data) {
    t.time_column = column;
    t.time_pattern = facts.pattern;
    const TimePattern& p = *facts.pattern;
    t.time_format = p.zoned ? TimeFormat::date_time_zoned : TimeFormat::date_time;
    t.mixed_zones = p.any_zone;
    if (p.kind == TimeKind::bracketed_number) {
        // ping -D's seconds since 1970.
        const bool epoch = facts.low >= 631152000.0 && facts.high <= 4102444800.0;
        t.time_format = epoch ? TimeFormat::epoch : TimeFormat::number;
        return;
    }
    const std::size_t next = static_cast<std::size_t>(column) + 1;
    if (p.kind == TimeKind::date && next < all.size() && all[next].pattern &&
        all[next].pattern->kind == TimeKind::clock) {
        // A day, and the time of day in the next column.
        t.clock_column = column + 1;
        t.clock_pattern = *all[next].pattern;
        if (t.clock_pattern.zoned) t.time_format = TimeFormat::date_time_zoned;
        t.mixed_zones = t.clock_pattern.any_zone;
        return;
    }
    if (p.kind == TimeKind::clock) {
        // The day from a header line (sar writes it in its first), if any.
        t.time_format = TimeFormat::clock;
        for (const TextLine& l : before_data) {
            const std::optional<double> day = date_in_line(l.first, l.last);
            if (!day) continue;
            t.day_start = *day;
            t.time_format = p.zoned ? TimeFormat::date_time_zoned : TimeFormat::date_time;
            break;
        }
    }
}

// Sets the time and the channels: those chosen, else the detected time and
// the first free columns of numbers.
std::optional<ColumnError> choose_columns(TableLayout& t, const std::vector<ColumnFacts>& facts,
                                          const std::vector<TextLine>& before_data,
                                          const ColumnChoice& choice) {
    const int columns = t.columns;
    const auto at = [&facts](int c) -> const ColumnFacts& {
        return facts[static_cast<std::size_t>(c)];
    };
    bool time_chosen = false;
    if (choice.time == "0") {
        t.time_column = -1;
        t.time_format = TimeFormat::row;
        time_chosen = true;
    } else if (!choice.time.empty()) {
        const int time = column_named(t, choice.time);
        if (time < 0) return not_found(t, choice.time);
        t.time_column = time;
        t.time_format = TimeFormat::number;
        if (at(time).pattern && !at(time).numeric) take_time(t, time, at(time), facts, before_data);
        time_chosen = true;
    }
    if (!time_chosen) {
        // The first column of times, wherever it is (vmstat -t puts its last).
        for (int c = 0; c < columns && !time_chosen; ++c) {
            if (at(c).pattern && at(c).kinds.date_times > at(c).kinds.texts + at(c).kinds.numbers) {
                take_time(t, c, at(c), facts, before_data);
                time_chosen = true;
            }
        }
    }
    for (int c = 0; c < columns && !time_chosen; ++c) {
        // A column of seconds (or milliseconds) since 1970, named so.
        const ColumnFacts& f = at(c);
        if (!f.numeric || !f.seen || !names_an_epoch(t.name_of(c))) continue;
        const bool seconds = f.low >= 631152000.0 && f.high <= 4102444800.0;
        const bool millis = f.low >= 631152000e3 && f.high <= 4102444800e3;
        if (!seconds && !millis) continue;
        t.time_column = c;
        t.time_format = TimeFormat::epoch;
        t.milliseconds = millis;
        time_chosen = true;
    }
    if (!time_chosen) {
        // The first column, where it is named as a time or never goes back;
        // else none, and the rows are numbered.
        // A column of words (month names) is no time, whatever its name.
        bool first_is_time = false;
        if (columns >= 2) {
            const ColumnFacts& first = at(0);
            const bool words = 2 * first.words > first.kinds.numbers + first.kinds.texts;
            first_is_time =
                (names_a_time(t.name_of(0)) && !words) || (first.numeric && first.never_decreases);
        }
        t.time_column = first_is_time ? 0 : -1;
        t.time_format = first_is_time ? TimeFormat::number : TimeFormat::row;
    }
    const auto in_use = [&t](int c) { return c == t.time_column || c == t.clock_column; };
    int chosen[2] = {-1, -1};
    const std::string* asked[2] = {&choice.first, &choice.second};
    for (int k = 0; k < 2; ++k) {
        if (asked[k]->empty()) continue;
        chosen[k] = column_named(t, *asked[k]);
        if (chosen[k] < 0) return not_found(t, *asked[k]);
        if (in_use(chosen[k])) return ColumnError{ColumnError::Reason::time_column, *asked[k], {}};
    }
    if (chosen[0] >= 0 && chosen[0] == chosen[1])
        return ColumnError{ColumnError::Reason::chosen_twice, choice.second, {}};
    // A column named as a time beside the time is no channel (gnuplot's
    // timedat.dat has a date and then "Time" as HHMM).
    const auto named_time = [&](int c) {
        return choice.time.empty() && t.time_column >= 0 && names_a_clock(t.name_of(c));
    };
    // A column without values beside a time is a graph of gaps; in a text
    // without a time (ping's log, XML) it is none.
    for (int k = 0; k < 2 && !choice.exact; ++k) {
        for (int c = 0; chosen[k] < 0 && c < columns; ++c)
            if ((at(c).numeric || (at(c).no_values && t.time_column >= 0)) && !in_use(c) &&
                !named_time(c) && c != chosen[1 - k])
                chosen[k] = c;
    }
    t.first_column = chosen[0];
    t.second_column = chosen[1];
    return std::nullopt;
}

// Words of a field apart by white space ("2024-01-05 10:00:00", which
// next_field joins, is two).
int words_in(const Field& f) {
    int words = 1;
    for (const char* p = f.first; p != f.last; ++p)
        if (is_blank(*p) && p + 1 != f.last && !is_blank(p[1])) ++words;
    return words;
}

// How many fields from fields[i] a time of several words spans on `line`
// ("11:24:42 AM", "Jan 5 2024"): 1 where none does.
int fields_of_time(const std::vector<Field>& fields, std::size_t i, const TextLine& line,
                   char decimal) {
    if (i >= fields.size()) return 1;
    const int words = time_words_at(fields[i].first, line.last, decimal);
    int spanned = 0;
    for (std::size_t k = i; k < fields.size(); ++k) {
        spanned += words_in(fields[k]);
        if (spanned == words) return static_cast<int>(k - i) + 1;
        if (spanned > words) break;
    }
    return 1;
}

// In a table apart by white space, a time may span several fields: the field
// where the first row of data has one, when most rows of data have it there
// too, and how many fields it spans; -1 for none.
std::pair<int, int> time_of_words(const std::vector<TextLine>& lines,
                                  const std::vector<std::vector<Field>>& fields,
                                  std::size_t first_data, char decimal) {
    if (first_data >= lines.size()) return {-1, 1};
    const std::vector<Field>& row = fields[first_data];
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int span = fields_of_time(row, i, lines[first_data], decimal);
        if (span < 2) continue;
        std::size_t rows = 0, with = 0;
        for (std::size_t l = first_data; l < lines.size(); ++l) {
            if (!is_data(fields[l], decimal)) continue;
            ++rows;
            with += fields_of_time(fields[l], i, lines[l], decimal) == span;
        }
        if (2 * with > rows) return {static_cast<int>(i), span};
        return {-1, 1};
    }
    return {-1, 1};
}

// Field `at` and the `span` - 1 after it made one, where they hold a time.
void join_fields(std::vector<Field>& fields, const TextLine& line, int at, int span, char decimal) {
    const auto i = static_cast<std::size_t>(at);
    if (fields_of_time(fields, i, line, decimal) != span) return;
    const Field& last = fields[i + static_cast<std::size_t>(span) - 1];
    fields[i].last = last.last;
    fields[i].next = last.next;
    fields[i].line_ends = last.line_ends;
    fields.erase(fields.begin() + static_cast<long>(i) + 1,
                 fields.begin() + static_cast<long>(i) + span);
}

// The names of a Veusz descriptor line ("descriptor x,+- y(numeric),+,-"):
// each word names a column (its type in brackets left out), and each of its
// error columns after a comma ("+", "-", "+-") is one more, named so; none
// when the line is no descriptor of `columns` columns.
std::vector<std::string> veusz_names(const TextLine& line, std::size_t columns) {
    std::vector<std::string_view> words;
    for (const char* p = line.first; p != line.last;) {
        while (p != line.last && is_blank(*p)) ++p;
        const char* const start = p;
        while (p != line.last && !is_blank(*p)) ++p;
        if (p != start) words.emplace_back(start, static_cast<std::size_t>(p - start));
    }
    if (words.size() < 2 || words[0] != "descriptor") return {};
    std::vector<std::string> names;
    for (std::size_t w = 1; w < words.size(); ++w) {
        std::string_view word = words[w];
        const std::size_t comma = word.find(',');
        std::string name(word.substr(0, comma));
        if (const std::size_t bracket = name.find('('); bracket != std::string::npos && bracket > 0)
            name.resize(bracket);
        names.push_back(printable_text(name));
        for (std::size_t at = comma; at != std::string_view::npos;) {
            const std::size_t next = word.find(',', at + 1);
            names.push_back(
                printable_text(name + " " + std::string(word.substr(at + 1, next - at - 1))));
            at = next;
        }
    }
    if (names.size() != columns) return {};
    return names;
}

// Tabs and spaces mixed in one table part its fields alike: where parting
// at tabs leaves numbers apart by spaces in one field, white space parts them.
bool spaces_part_numbers(const std::vector<TextLine>& lines, bool quoted) {
    std::size_t by_tab = 0, by_space = 0;
    for (const TextLine& l : lines) {
        for (const Field& f : fields_of(l, {'\t', '.', quoted}))
            by_tab += value_of(f, '.').kind == FieldKind::number;
        for (const Field& f : fields_of(l, {' ', '.', quoted}))
            by_space += value_of(f, '.').kind == FieldKind::number;
    }
    return by_space > by_tab;
}

// Names from a comment line right above the data ("# t x y", as numpy's
// savetxt and sadf write them), with a name for each of `columns`.
std::vector<std::string> names_in_comment(const std::vector<TextLine>& all_lines,
                                          const char* first_data, int columns,
                                          const FieldSyntax& syntax) {
    const TextLine* above = nullptr;
    for (const TextLine& l : all_lines) {
        if (l.first >= first_data) break;
        if (!is_blank_line(l.first, l.last)) above = &l;
    }
    if (!above || above->first == above->last || !is_comment_start(*above->first)) return {};
    const char* p = above->first;
    while (p != above->last && (is_comment_start(*p) || is_blank(*p))) ++p;
    const TextLine inside{p, above->last, true};
    for (const char delimiter : {syntax.delimiter, '\t'}) {
        const FieldSyntax s{delimiter, syntax.decimal, syntax.quoted};
        const std::vector<Field> fields = fields_of(inside, s);
        if (static_cast<int>(fields.size()) != columns) continue;
        std::vector<std::string> names;
        for (const Field& f : fields) names.push_back(name_of(f, syntax.decimal));
        return names;
    }
    return {};
}

// `original`: a text of the original format, whose channels the user
// chose: its first column is the time, and its first line a header unless
// `header` is false.
DetectedLayout detect_table(const std::vector<TextLine>& all_lines, const ColumnChoice& choice,
                            bool original = false, bool header = true) {
    const bool first_line_is_header = original && header;
    std::vector<TextLine> lines;
    std::vector<bool> after_blank; // of each line: a blank line came since the one before
    bool blank = false;
    for (const TextLine& l : all_lines) {
        if (l.counts) {
            lines.push_back(l);
            after_blank.push_back(blank);
            blank = false;
        } else {
            blank = blank || is_blank_line(l.first, l.last);
        }
    }
    DetectedLayout d;
    TableLayout& t = d.layout;
    t.format = TableLayout::Format::table;
    t.syntax.quoted = std::any_of(lines.begin(), lines.end(), [](const TextLine& l) {
        return std::find(l.first, l.last, '"') != l.last;
    });
    t.syntax.delimiter = choose_delimiter(lines, t.syntax.quoted);
    if (t.syntax.delimiter == '\t' && spaces_part_numbers(lines, t.syntax.quoted))
        t.syntax.delimiter = ' ';
    choose_decimal(lines, t.syntax);
    const char decimal = t.syntax.decimal;
    const bool both = t.syntax.both_decimals;

    std::vector<std::vector<Field>> fields;
    for (const TextLine& l : lines) fields.push_back(fields_of(l, t.syntax));
    std::size_t first_data = 0;
    while (first_data < lines.size() && !is_data(fields[first_data], decimal, false, both))
        ++first_data;
    // No line with more numbers than words: then one with as many is data
    // (a label and a value on each line).
    const bool as_many = first_data == lines.size();
    t.labelled_rows = as_many;
    if (as_many) {
        first_data = 0;
        while (first_data < lines.size() && !is_data(fields[first_data], decimal, true, both))
            ++first_data;
    }
    // Only a line that looks like units is units: the line right above the
    // data that holds a number, under a header line of words with as many
    // fields (as the data, if any), is the first row of data, written wrong
    // ("0,1x"), and reading stops there, saying where.
    const auto holds_value = [decimal, both](const std::vector<Field>& row) {
        return std::any_of(row.begin(), row.end(), [decimal, both](const Field& f) {
            const FieldKind kind = value_of(f, decimal, both).kind;
            return kind == FieldKind::number || kind == FieldKind::date_time;
        });
    };
    if (const std::size_t i = first_data - 1; first_data >= 2) {
        const std::size_t n = fields[i].size();
        const bool fits = n >= 2 && n == fields[i - 1].size() &&
                          (first_data == lines.size() || n == fields[first_data].size()) &&
                          !holds_value(fields[i - 1]) && holds_value(fields[i]);
        std::vector<std::string> row;
        for (const Field& f : fields[i]) row.push_back(printable_text(text_of(f)));
        if (fits && !looks_like_units(row)) first_data = i;
    }
    const auto data_row = [&](std::size_t i) {
        return is_data(fields[i], decimal, as_many, both) || i == first_data;
    };
    if (first_line_is_header && first_data == 0 && !lines.empty() &&
        lines[0].first == all_lines[0].first)
        first_data = 1;
    int words_at = -1, words = 1;
    if (t.syntax.delimiter == ' ') {
        std::tie(words_at, words) = time_of_words(lines, fields, first_data, decimal);
        if (words_at >= 0)
            for (std::size_t i = 0; i < lines.size(); ++i)
                join_fields(fields[i], lines[i], words_at, words, decimal);
    }

    // Columns: as many as the longest row of data has (a row may lack fields
    // at its end), or as the last header line has when no data came; most
    // rows have `usual` of them.
    std::map<std::size_t, std::size_t> rows_with;
    std::size_t data_rows = 0;
    for (std::size_t i = first_data; i < lines.size(); ++i) {
        if (!data_row(i)) continue;
        ++rows_with[fields[i].size()];
        ++data_rows;
    }
    std::size_t columns = first_data > 0 ? fields[first_data - 1].size() : 0, usual = columns;
    std::size_t most = 0;
    for (const auto& [n, rows] : rows_with) {
        columns = n;
        if (rows >= most) {
            usual = n;
            most = rows;
        }
    }
    // Rows that end with the delimiter, under a header with a field more:
    // their last field is there, and missing ("t,a,b" over "0,1,").
    if (first_data > 0 && data_rows > 0 && t.syntax.delimiter != ' ' &&
        fields[first_data - 1].size() == columns + 1) {
        bool all_end_so = true;
        for (std::size_t i = first_data; i < lines.size() && all_end_so; ++i) {
            if (!data_row(i)) continue;
            const char* last = lines[i].last;
            while (last != lines[i].first && is_blank(last[-1]) && last[-1] != t.syntax.delimiter)
                --last;
            all_end_so = last != lines[i].first && last[-1] == t.syntax.delimiter;
        }
        if (all_end_so) usual = ++columns;
    }
    t.columns = static_cast<int>(columns);
    t.header_lines = static_cast<int>(first_data);

    // Names from the first header line with a field for every column (or
    // for as many as most rows have), or with one field less (R's
    // write.table and pandas leave the row names unnamed): then it names the
    // last columns. A header line right after it with as many fields gives
    // their units where it looks like units, and is part of their names
    // otherwise.
    // Veusz names its columns in a descriptor line.
    for (std::size_t i = 0; i < first_data && columns > 0 && t.names.empty(); ++i)
        t.names = veusz_names(lines[i], columns);
    for (std::size_t i = 0; i < first_data && columns > 0 && t.names.empty(); ++i) {
        const std::size_t n = fields[i].size();
        // pandas' to_string names its index on a line of its own after.
        const bool index_named = i + 2 == first_data && fields[i + 1].size() == 1;
        // ... where rows are alike: most of them have the one field more.
        const bool short_by_one = n + 1 == columns && n >= 1 &&
                                  (i + 1 == first_data || index_named) &&
                                  2 * rows_with[columns] > data_rows;
        if (n != columns && n != usual && !short_by_one) continue;
        const std::size_t skip = short_by_one ? 1 : 0;
        t.names.assign(skip, "");
        if (short_by_one && index_named) t.names[0] = name_of(fields[i + 1][0], decimal);
        for (const Field& f : fields[i]) t.names.push_back(name_of(f, decimal));
        t.names.resize(columns);
        if (short_by_one) break;
        if (i + 1 < first_data && fields[i + 1].size() == n) {
            std::vector<std::string> next;
            for (const Field& f : fields[i + 1]) next.push_back(printable_text(text_of(f)));
            if (looks_like_units(next)) {
                t.units.assign(skip, "");
                for (const std::string& u : next) t.units.push_back(unit_written(u));
                t.units.resize(columns);
            } else {
                for (std::size_t c = 0; c < next.size(); ++c) {
                    std::string& name = t.names[c + skip];
                    if (!next[c].empty()) name += (name.empty() ? "" : " ") + next[c];
                }
            }
        }
        break;
    }
    if (t.names.empty() && first_data < lines.size())
        t.names = names_in_comment(all_lines, lines[first_data].first, t.columns, t.syntax);
    // Else the header line right above the data names the first columns
    // (gnuplot's timedat.dat names 6 of its 27).
    if (t.names.empty() && first_data > 0 && first_data < lines.size() &&
        fields[first_data - 1].size() >= 2 && fields[first_data - 1].size() < columns &&
        !after_blank[first_data]) {
        for (const Field& f : fields[first_data - 1]) t.names.push_back(name_of(f, decimal));
        t.names.resize(columns);
    }
    // Units written in the names, where no line of units gives them.
    if (t.units.empty()) {
        std::vector<std::string> units;
        for (const std::string& name : t.names) units.push_back(unit_in_name(name));
        if (std::any_of(units.begin(), units.end(),
                        [](const std::string& u) { return !u.empty(); }))
            t.units = units;
    }
    for (std::size_t i = 0; i < first_data; ++i) {
        const char* last = lines[i].last;
        while (last != lines[i].first && is_blank(last[-1])) --last;
        t.header_texts.emplace_back(lines[i].first, last);
    }

    std::vector<ColumnFacts> facts(columns);
    std::vector<double> previous(columns, 0.0);
    for (std::size_t i = first_data; i < lines.size(); ++i) {
        if (!data_row(i)) continue;
        for (std::size_t c = 0; c < columns && c < fields[i].size(); ++c) {
            const FieldValue v = value_of(fields[i][c], decimal, both);
            ColumnFacts& f = facts[c];
            switch (v.kind) {
            case FieldKind::number: {
                ++f.kinds.numbers;
                const double x =
                    read_field_double(fields[i][c].first, fields[i][c].last, t.syntax).value;
                if (f.seen && x < previous[c] && !after_blank[i]) f.never_decreases = false;
                f.low = f.seen ? std::min(f.low, x) : x;
                f.high = f.seen ? std::max(f.high, x) : x;
                previous[c] = x;
                f.seen = true;
                break;
            }
            case FieldKind::date_time:
                ++f.kinds.date_times;
                f.times.push_back(*v.time);
                if (v.time->kind == TimeKind::bracketed_number) {
                    const Field& field = fields[i][c];
                    const TimeRead r = read_time(*v.time, field.first, field.last);
                    f.low = f.seen ? std::min(f.low, r.seconds) : r.seconds;
                    f.high = f.seen ? std::max(f.high, r.seconds) : r.seconds;
                    f.seen = true;
                }
                break;
            case FieldKind::text: {
                ++f.kinds.texts;
                const Field& field = fields[i][c];
                f.words += starts_word(field.first, field.last);
                f.wrong_in_first_row |= i == first_data && !starts_word(field.first, field.last);
                const std::string text(field.first, field.last);
                if (std::find(f.texts.begin(), f.texts.end(), text) != f.texts.end())
                    f.repeats_word = true;
                else if (f.texts.size() < 16)
                    f.texts.push_back(text);
                break;
            }
            case FieldKind::missing:
                break;
            }
        }
    }
    for (ColumnFacts& f : facts) {
        // What most of its fields hold: a column of numbers with a stray word
        // stays a channel (reading stops there, saying so).
        // So is a column whose only text is a number written wrong in the
        // first row ("1\"2\""), which no word starts: reading stops at it,
        // saying so. (A column of such texts, as "2.034,5" in every row,
        // is none.) A column whose values are all missing is a graph of gaps.
        f.numeric =
            (f.kinds.numbers > f.kinds.texts + f.kinds.date_times && !f.repeats_word) ||
            (f.wrong_in_first_row && f.kinds.texts == 1 && f.words == 0 && f.kinds.date_times == 0);
        f.no_values = f.kinds.numbers + f.kinds.texts + f.kinds.date_times == 0;
        if (f.kinds.date_times > 0) f.pattern = common_pattern(f.times);
    }
    std::vector<TextLine> before_data;
    for (const TextLine& l : all_lines) {
        if (first_data < lines.size() && l.first >= lines[first_data].first) break;
        before_data.push_back(l);
    }
    ColumnChoice asked = choice;
    if (original && asked.time.empty()) asked.time = "1";
    d.error = choose_columns(t, facts, before_data, asked);
    t.joined_column = words_at;
    t.joined_words = words;
    return d;
}

} // namespace

std::size_t layout_prefix_length(std::string_view text) {
    const std::size_t most = std::min(text.size(), layout_prefix_most);
    const char* const first = text.data();
    const char* p = first;
    int lines = 0;
    while (p != first + most) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', first + most - p));
        if (!lf) break;
        const auto end = static_cast<std::size_t>(lf + 1 - first);
        const bool beyond = end > layout_prefix_bytes;
        if (beyond && lines >= layout_least_lines) return layout_prefix_bytes;
        if (counts_as_content(p, lf)) ++lines;
        if (lines == layout_prefix_lines || (beyond && lines == layout_least_lines)) return end;
        p = lf + 1;
    }
    return lines >= layout_least_lines ? std::min(text.size(), layout_prefix_bytes) : most;
}

DetectedLayout detect_layout(std::string_view prefix, bool whole, const ColumnChoice& choice) {
    const std::size_t length = layout_prefix_length(prefix);
    if (length < prefix.size()) {
        prefix = prefix.substr(0, length);
        whole = false;
    }
    const std::vector<TextLine> lines = text_lines(prefix, whole);
    if (OriginalFormat::fits(prefix, whole)) {
        // A first line of three numbers, like those after it, is a sample.
        const bool header = !OriginalFormat::starts_with_sample(prefix, whole);
        if (!choice.empty()) return detect_table(lines, choice, true, header);
        DetectedLayout d;
        d.layout.header_lines = header ? 1 : 0;
        return d;
    }
    return detect_table(lines, choice);
}
