#include "data/TableLayout.h"

#include "data/OriginalFormat.h"
#include "data/date_time.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string_view>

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

// Fields of a line, without one delimiter at its end.
std::size_t field_count(const TextLine& line, const FieldSyntax& syntax) {
    return fields_of(line, syntax).size();
}

// The delimiter that parts the most lines into the same number (two or
// more) of fields; on a tie tab, then semicolon, then comma, then white
// space.
char choose_delimiter(const std::vector<TextLine>& lines, bool quoted) {
    char best = ' ';
    std::size_t best_score = 0;
    for (const char d : {'\t', ';', ',', ' '}) {
        std::map<std::size_t, std::size_t> lines_with; // fields -> lines
        for (const TextLine& l : lines) ++lines_with[field_count(l, {d, '.', quoted})];
        std::size_t score = 0;
        for (const auto& [fields, n] : lines_with)
            if (fields >= 2) score = std::max(score, n);
        if (score > best_score) {
            best = d;
            best_score = score;
        }
    }
    return best;
}

// A decimal comma, where the delimiter allows one: numbers with a comma are
// found and none with a point.
char choose_decimal(const std::vector<TextLine>& lines, const FieldSyntax& syntax) {
    if (syntax.delimiter != ';' && syntax.delimiter != '\t') return '.';
    bool comma = false;
    for (const TextLine& l : lines) {
        for (const Field& f : fields_of(l, syntax)) {
            const auto has = [&f](char c) { return std::find(f.first, f.last, c) != f.last; };
            const bool number_with_point =
                has('.') &&
                read_field_float(f.first, f.last, '.').status != ReadStatus::not_a_number;
            if (number_with_point) return '.';
            comma |= has(',') &&
                     read_field_float(f.first, f.last, ',').status != ReadStatus::not_a_number;
        }
    }
    return comma ? ',' : '.';
}

struct Kinds {
    std::size_t numbers = 0, date_times = 0, texts = 0;
};

// A row of data holds numbers or date-times, more of them than text.
bool is_data(const std::vector<Field>& fields, char decimal) {
    Kinds k;
    for (const Field& f : fields) {
        switch (kind_of(f.first, f.last, decimal)) {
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
    return values >= 1 && values > k.texts;
}

// "(ms)" and "[V]" give "ms" and "V".
std::string unit_of(std::string s) {
    if (s.size() >= 2 &&
        ((s.front() == '(' && s.back() == ')') || (s.front() == '[' && s.back() == ']')))
        s = s.substr(1, s.size() - 2);
    return s;
}

bool same_name(const std::string& a, const std::string& b, bool any_case) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [any_case](char x, char y) {
               return x == y || (any_case && std::tolower(static_cast<unsigned char>(x)) ==
                                                 std::tolower(static_cast<unsigned char>(y)));
           });
}

// The column a user's word names: a number from 1, or a name, as written or
// else in any case when only one column has it; -1 for none.
int column_named(const TableLayout& layout, const std::string& asked) {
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
        if (matches > 1) return -1;
    }
    return -1;
}

// Sets the time and the channels: those chosen, else the detected time
// (`time`, read as `time_format`) and the first free columns of numbers.
std::optional<ColumnError> choose_columns(TableLayout& layout, const std::vector<bool>& numeric,
                                          const std::vector<std::optional<TimeFormat>>& dates,
                                          const ColumnChoice& choice) {
    if (!choice.time.empty()) {
        const int time = column_named(layout, choice.time);
        if (time < 0) return ColumnError{ColumnError::Reason::no_such_column, choice.time};
        layout.time_column = time;
        layout.time_format = dates[static_cast<std::size_t>(time)].value_or(TimeFormat::number);
    }
    int chosen[2] = {-1, -1};
    const std::string* asked[2] = {&choice.first, &choice.second};
    for (int k = 0; k < 2; ++k) {
        if (asked[k]->empty()) continue;
        chosen[k] = column_named(layout, *asked[k]);
        if (chosen[k] < 0) return ColumnError{ColumnError::Reason::no_such_column, *asked[k]};
        if (chosen[k] == layout.time_column)
            return ColumnError{ColumnError::Reason::time_column, *asked[k]};
    }
    if (chosen[0] >= 0 && chosen[0] == chosen[1])
        return ColumnError{ColumnError::Reason::chosen_twice, choice.second};
    for (int k = 0; k < 2; ++k) {
        for (int c = 0; chosen[k] < 0 && c < layout.columns; ++c) {
            if (numeric[c] && c != layout.time_column && c != chosen[1 - k]) chosen[k] = c;
        }
    }
    layout.first_column = chosen[0];
    layout.second_column = chosen[1];
    return std::nullopt;
}

DetectedLayout detect_table(const std::vector<TextLine>& all_lines, const ColumnChoice& choice,
                            bool first_line_is_header) {
    std::vector<TextLine> lines;
    for (const TextLine& l : all_lines)
        if (l.counts) lines.push_back(l);
    DetectedLayout d;
    TableLayout& t = d.layout;
    t.format = TableLayout::Format::table;
    t.syntax.quoted = std::any_of(lines.begin(), lines.end(), [](const TextLine& l) {
        return std::find(l.first, l.last, '"') != l.last;
    });
    t.syntax.delimiter = choose_delimiter(lines, t.syntax.quoted);
    t.syntax.decimal = choose_decimal(lines, t.syntax);

    std::vector<std::vector<Field>> fields;
    for (const TextLine& l : lines) fields.push_back(fields_of(l, t.syntax));
    std::size_t first_data = 0;
    while (first_data < lines.size() && !is_data(fields[first_data], t.syntax.decimal))
        ++first_data;
    if (first_line_is_header && first_data == 0 && !lines.empty() &&
        lines[0].first == all_lines[0].first)
        first_data = 1;

    // Columns: as many as the longest row of data has (a row may lack fields
    // at its end), or as the last header line has when no data came; most
    // rows have `usual` of them.
    std::map<std::size_t, std::size_t> rows_with;
    for (std::size_t i = first_data; i < lines.size(); ++i)
        if (is_data(fields[i], t.syntax.decimal)) ++rows_with[fields[i].size()];
    std::size_t columns = first_data > 0 ? fields[first_data - 1].size() : 0, usual = columns;
    std::size_t most = 0;
    for (const auto& [n, rows] : rows_with) {
        columns = n;
        if (rows >= most) {
            usual = n;
            most = rows;
        }
    }
    t.columns = static_cast<int>(columns);
    t.header_lines = static_cast<int>(first_data);

    // Names from the first header line with a field for every column (or
    // for as many as most rows have), units from a header line right after
    // it with as many.
    for (std::size_t i = 0; i < first_data; ++i) {
        const std::size_t n = fields[i].size();
        if (n != columns && n != usual) continue;
        for (const Field& f : fields[i]) t.names.push_back(text_of(f));
        t.names.resize(columns);
        if (i + 1 < first_data && fields[i + 1].size() == n) {
            for (const Field& f : fields[i + 1]) t.units.push_back(unit_of(text_of(f)));
            t.units.resize(columns);
        }
        break;
    }
    for (std::size_t i = 0; i < first_data; ++i) {
        const char* last = lines[i].last;
        while (last != lines[i].first && is_blank(last[-1])) --last;
        t.header_texts.emplace_back(lines[i].first, last);
    }

    // What each column holds in the rows of data.
    std::vector<Kinds> kinds(columns);
    std::vector<bool> zoned(columns, false);
    for (std::size_t i = first_data; i < lines.size(); ++i) {
        if (!is_data(fields[i], t.syntax.decimal)) continue;
        for (std::size_t c = 0; c < columns && c < fields[i].size(); ++c) {
            const Field& f = fields[i][c];
            switch (kind_of(f.first, f.last, t.syntax.decimal)) {
            case FieldKind::number:
                ++kinds[c].numbers;
                break;
            case FieldKind::date_time:
                if (kinds[c].date_times++ == 0) zoned[c] = read_date_time(f.first, f.last).zoned;
                break;
            case FieldKind::text:
                ++kinds[c].texts;
                break;
            case FieldKind::missing:
                break;
            }
        }
    }
    std::vector<bool> numeric(columns);
    std::vector<std::optional<TimeFormat>> dates(columns);
    for (std::size_t c = 0; c < columns; ++c) {
        // What most of its fields hold: a column of numbers with a stray word
        // stays a channel (reading stops there, saying so).
        const Kinds& k = kinds[c];
        numeric[c] = k.numbers > k.texts + k.date_times;
        if (k.date_times > k.texts + k.numbers)
            dates[c] = zoned[c] ? TimeFormat::date_time_zoned : TimeFormat::date_time;
        if (dates[c] && t.time_format == TimeFormat::number) {
            // The first column of date-times is the time, wherever it is.
            t.time_column = static_cast<int>(c);
            t.time_format = *dates[c];
        }
    }
    d.error = choose_columns(t, numeric, dates, choice);
    return d;
}

} // namespace

std::size_t layout_prefix_length(std::string_view text) {
    const std::size_t most = std::min(text.size(), layout_prefix_bytes);
    const char* const first = text.data();
    const char* p = first;
    int lines = 0;
    while (p != first + most) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', first + most - p));
        if (!lf) break;
        if (counts_as_content(p, lf) && ++lines == layout_prefix_lines)
            return static_cast<std::size_t>(lf + 1 - first);
        p = lf + 1;
    }
    return most;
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
        if (!choice.empty()) return detect_table(lines, choice, header);
        DetectedLayout d;
        d.layout.header_lines = header ? 1 : 0;
        return d;
    }
    return detect_table(lines, choice, false);
}
