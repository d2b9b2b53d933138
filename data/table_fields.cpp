/*
 * Cuts table text into lines and fields, and tells what a field holds. text_lines finds the lines
 * and next_field cuts one field at a time; the caller passes each field's `next` back in until
 * `line_ends` is set, as line_is_data does. The word tests and number readers work on a bare
 * [first, last) range, and kind_of tries them in turn. No state is kept between calls: lines and
 * fields point into the caller's text, which must outlive them.
 */
#include "data/table_fields.h"

#include "data/date_time.h"
#include "data/time_text.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// Left out around a field: white space but the delimiter itself.
bool is_padding(char c, char delimiter) {
    // With a tab as delimiter a tab is not padding, so "1\t\t2" keeps its empty middle field.
    return is_blank(c) && (c != delimiter || delimiter == ' ');
}

// A number written with a decimal comma, as the same characters with a
// point, so that the readers of data/read_float.h take it; nothing when it
// holds a point, which such numbers never do.
template <class Read, class Reader>
Read with_decimal_comma(const char* first, const char* last, Reader read) {
    const Read refused{ReadStatus::not_a_number, 0, last};
    if (std::memchr(first, '.', static_cast<std::size_t>(last - first))) return refused;
    std::string copy(first, last);
    for (char& c : copy)
        if (c == ',') c = '.';
    const Read r = read(copy.data(), copy.data() + copy.size());
    // The copy has the same length as the field, so an offset into it holds for the original too;
    // r.end itself would dangle once the copy is gone.
    return {r.status, r.value, first + (r.end - copy.data())};
}

} // namespace

bool is_blank_line(const char* first, const char* last) {
    for (; first != last; ++first)
        if (!is_blank(*first)) return false;
    return true;
}

bool counts_as_content(const char* first, const char* last) {
    // Only the very first character can make a comment: a '#' after a space is content.
    return !(first != last && is_comment_start(*first)) && !is_blank_line(first, last);
}

std::vector<TextLine> text_lines(std::string_view text, bool whole) {
    std::vector<TextLine> lines;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        // An unfinished last line is held back unless the text is whole: "a\nb" gives just "a".
        // Text that ends in a line feed gives no empty line after it.
        if (!lf && !whole) break;
        const char* const line_end = lf ? lf : end;
        lines.push_back({p, line_end, counts_as_content(p, line_end)});
        p = lf ? lf + 1 : end;
    }
    return lines;
}

Field next_field(const char* p, const char* line_end, const FieldSyntax& syntax) {
    const char delimiter = syntax.delimiter;
    while (p != line_end && is_padding(*p, delimiter)) ++p;
    const char* const start = p;
    bool in_quotes = false;
    const bool white_space = delimiter == ' ';
    // A quote anywhere in the field flips the state, so an unclosed one carries the field to the
    // line's end, delimiters included.
    for (; p != line_end; ++p) {
        if (syntax.quoted && *p == '"') {
            in_quotes = !in_quotes;
        } else if (!in_quotes && (white_space ? is_blank(*p) : *p == delimiter)) {
            break;
        }
    }
    const char* end = p;
    // `reaches_end` is taken from the untrimmed end, before padding and quotes are cut off.
    Field f{start, end, end, false, end == line_end};
    if (white_space) {
        // A day and a time of day after one space: one date-time.
        if (is_date_form(start, end) && end != line_end && *end == ' ') {
            const char* const time = end + 1;
            if (line_end - time < 3) {
                f.reaches_end = true; // a time of day may yet come
            } else if (starts_time_of_day(time, line_end)) {
                end = time;
                while (end != line_end && !is_blank(*end)) ++end;
                f.last = end;
                f.reaches_end = end == line_end;
            }
        }
        // Trailing white space is passed over here so that it does not yield an empty field at the
        // end of the line.
        f.next = end;
        while (f.next != line_end && is_blank(*f.next)) ++f.next;
        f.line_ends = f.next == line_end;
    } else {
        while (f.last != start && is_padding(f.last[-1], delimiter)) --f.last;
        // A delimiter at the very end leaves `line_ends` false with `next` at the line's end, so
        // the following call returns one last empty field: "1," has two fields.
        f.line_ends = end == line_end;
        f.next = f.line_ends ? end : end + 1;
    }
    // Runs after the trimming, so padding outside the quotes is gone while white space inside them
    // stays. The length test keeps a lone quote from serving as both ends.
    if (syntax.quoted && f.last - f.first >= 2 && *f.first == '"' && f.last[-1] == '"') {
        ++f.first;
        --f.last;
    }
    return f;
}

bool is_missing_word(const char* first, const char* last) {
    const std::string_view word(first, static_cast<std::size_t>(last - first));
    return word.empty() || word == "NA" || word == "NaN" || word == "nan" || word == "N/A" ||
           word == "-";
}

bool starts_word(const char* first, const char* last) {
    if (first == last) return false;
    const auto c = static_cast<unsigned char>(*first);
    // Anything but a digit, a sign or a point counts as a word's start, so a bracket or a quote
    // does too.
    return !(is_decimal_digit(static_cast<char>(c)) || c == '-' || c == '+' || c == '.');
}

bool is_label(const char* first, const char* last) {
    if (!starts_word(first, last)) return false;
    const char* p = first;
    while (p != last && !is_blank(*p)) ++p;
    return p[-1] == ':';
}

bool line_is_data(const char* first, const char* last, const FieldSyntax& syntax, bool as_many) {
    std::size_t values = 0, texts = 0;
    for (const char* p = first;;) {
        const Field f = next_field(p, last, syntax);
        if (f.first != f.last || !f.line_ends || syntax.delimiter != ' ') {
            switch (kind_of(f.first, f.last, syntax.decimal)) {
            case FieldKind::number:
            case FieldKind::date_time:
                ++values;
                break;
            case FieldKind::text:
                // kind_of knows just the date-times that read_date_time takes; times written in
                // other ways come back as text and are counted as values here.
                if (time_pattern_of(f.first, f.last, syntax.decimal))
                    ++values;
                else
                    ++texts;
                break;
            case FieldKind::missing:
                break;
            }
        }
        if (f.line_ends) break;
        p = f.next;
    }
    // Missing fields count on neither side: "a NA 1" has one value and one text, and is data only
    // with `as_many`. A line without values never is.
    return values >= 1 && (values > texts || (as_many && values == texts));
}

bool is_infinity_word(const char* first, const char* last) {
    if (first != last && (*first == '-' || *first == '+')) ++first;
    const auto n = static_cast<std::size_t>(last - first);
    // The lengths of "inf" and "infinity", once a sign is dropped; the loop then compares that
    // many letters, with 0x20 set to ignore case.
    if (n != 3 && n != 8) return false;
    static constexpr char word[] = "infinity";
    for (std::size_t i = 0; i < n; ++i)
        if ((first[i] | 0x20) != word[i]) return false;
    return true;
}

FloatRead read_field_float(const char* first, const char* last, char decimal) {
    if (decimal == ',')
        return with_decimal_comma<FloatRead>(
            first, last, [](const char* f, const char* l) { return read_field_float(f, l, '.'); });
    if (first == last) return {ReadStatus::not_a_number, 0.0f, last};
    const FloatRead r = scan_float(first, last);
    // A number followed by anything else is refused as a whole, so "12abc" does not pass as 12.
    if (r.end != last) return {ReadStatus::not_a_number, 0.0f, first};
    return r;
}

DoubleRead read_field_double(const char* first, const char* last, char decimal) {
    if (decimal == ',')
        return with_decimal_comma<DoubleRead>(
            first, last, [](const char* f, const char* l) { return read_field_double(f, l, '.'); });
    if (first == last) return {ReadStatus::not_a_number, 0.0, last};
    const DoubleRead r = scan_double(first, last);
    if (r.end != last || r.status == ReadStatus::not_a_number)
        return {ReadStatus::not_a_number, 0.0, first};
    // Times keep their double but must lie in the float range, as values do;
    // near its top only the float itself tells.
    if (r.status == ReadStatus::ok &&
        (std::fabs(r.value) <= FLT_MAX || convert_float(first, last).status == ReadStatus::ok))
        return r;
    return {ReadStatus::out_of_range, 0.0, first};
}

FloatRead read_field_float(const char* first, const char* last, const FieldSyntax& syntax) {
    const FloatRead r = read_field_float(first, last, syntax.decimal);
    // The other decimal point is tried only for what is no number at all; an out-of-range result
    // stands. "1.234,5" fails both ways: the comma reading refuses its point, and the point
    // reading stops at its comma.
    if (r.status != ReadStatus::not_a_number || !syntax.both_decimals) return r;
    return read_field_float(first, last, syntax.decimal == ',' ? '.' : ',');
}

DoubleRead read_field_double(const char* first, const char* last, const FieldSyntax& syntax) {
    const DoubleRead r = read_field_double(first, last, syntax.decimal);
    if (r.status != ReadStatus::not_a_number || !syntax.both_decimals) return r;
    return read_field_double(first, last, syntax.decimal == ',' ? '.' : ',');
}

FieldKind kind_of(const char* first, const char* last, char decimal) {
    if (is_missing_word(first, last) || is_infinity_word(first, last)) return FieldKind::missing;
    // A number out of range is still a number here, so a huge value does not turn its field into
    // text.
    if (read_field_float(first, last, decimal).status != ReadStatus::not_a_number)
        return FieldKind::number;
    if (read_date_time(first, last).ok) return FieldKind::date_time;
    return FieldKind::text;
}

std::string shown_field(const char* first, const char* last, std::size_t most) {
    const auto n = static_cast<std::size_t>(last - first);
    // The dots come on top of `most`: with 60, a longer text is shown in 63 bytes.
    return n <= most ? std::string(first, last) : std::string(first, most) + "...";
}
