#pragma once

#include "data/read_float.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The pieces of a table's text that layout detection (data/TableLayout.h) and
// the table parser (data/TableParser.h) must see alike: lines, fields, and
// what a field holds.
//
// Lines end at a line feed. A line that starts with '#' or '%' is a comment,
// one of only white space is blank: both are passed over wherever they come.
// Fields are apart by the delimiter, with spaces and tabs around them left
// out (and a carriage return before the line feed), or, with white space as
// the delimiter, by runs of spaces, tabs, \v, \f and \r; there a day
// (YYYY-MM-DD) and a time of day after one space make one field, an ISO 8601
// date-time. Where fields may be quoted, a field in double quotes holds its
// delimiters and white space, and stands for what is inside the quotes; a
// quoted field ends with its line at the latest.

struct FieldSyntax {
    char delimiter = ' '; // ',', ';', '\t', or ' ' for runs of white space
    char decimal = '.';   // the decimal point: '.', or ',' with ';' or '\t'
    bool quoted = false;  // fields may be quoted
    // The other of '.' and ',' is a decimal point too (with ';' or '\t');
    // a number with both ("1.234,5") is none.
    bool both_decimals = false;
};

// A line that starts with c is a comment line.
[[nodiscard]] inline bool is_comment_start(char c) {
    return c == '#' || c == '%';
}

// White space within a line: what is left out around fields, and what parts
// fields in tables apart by white space.
[[nodiscard]] inline bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Whether [first, last), a line without its line feed, holds only white space.
[[nodiscard]] bool is_blank_line(const char* first, const char* last);
// Whether the line [first, last) is neither a comment nor blank.
[[nodiscard]] bool counts_as_content(const char* first, const char* last);

// A line of a text, without its line feed.
struct TextLine {
    const char* first;
    const char* last;
    bool counts; // neither a comment nor blank
};
// The lines of `text`: every complete one, and the last one too when the
// text is whole.
[[nodiscard]] std::vector<TextLine> text_lines(std::string_view text, bool whole);

// One field of a line.
struct Field {
    const char* first; // what it stands for: [first, last), without quotes and
    const char* last;  // the white space around it
    const char* next;  // where the next field starts, or the line's end
    bool line_ends;    // no field follows on this line
    bool reaches_end;  // the field, or the look for what may join it, ran up to
                       // the line's end: where that is only the end of the
                       // text so far, the field may go on
};

// The field that starts at p (white space before it included) on the line
// that ends at line_end (its line feed or the end of the text so far).
[[nodiscard]] Field next_field(const char* p, const char* line_end, const FieldSyntax& syntax);

// Words that stand for a missing value in a table: "", "NA", "NaN", "nan",
// "N/A", "-".
[[nodiscard]] bool is_missing_word(const char* first, const char* last);
// Whether [first, last) starts with a letter, or is empty of anything like
// a number: a word, not a number written wrong.
[[nodiscard]] bool starts_word(const char* first, const char* last);
// Whether [first, last) starts with a word that ends in ':', as summaries
// are labelled ("Average:", "Durchschn.:").
[[nodiscard]] bool is_label(const char* first, const char* last);
// Whether the line [first, last) (without its line feed) holds numbers or
// times, more of them than text (`as_many`: at least as many): a row of
// data, not a header.
[[nodiscard]] bool line_is_data(const char* first, const char* last, const FieldSyntax& syntax,
                                bool as_many = false);
// Words for an infinity ("Inf", "-inf", "+Infinity", "INF", ...): missing
// values in a table, counted apart.
[[nodiscard]] bool is_infinity_word(const char* first, const char* last);

// A number as `std::istream >> float` reads it in the classic locale (see
// data/read_float.h), written with `decimal` as its point: the whole of
// [first, last) must be the number.
[[nodiscard]] FloatRead read_field_float(const char* first, const char* last, char decimal);
// The same, kept as the correctly rounded double; beyond the float range it
// is out of range, as it is for values.
[[nodiscard]] DoubleRead read_field_double(const char* first, const char* last, char decimal);

// The same with the syntax's decimal point, or the other one where the
// syntax reads both.
[[nodiscard]] FloatRead read_field_float(const char* first, const char* last,
                                         const FieldSyntax& syntax);
[[nodiscard]] DoubleRead read_field_double(const char* first, const char* last,
                                           const FieldSyntax& syntax);

// What a field holds, for telling header lines and columns apart.
enum class FieldKind { missing, number, date_time, text };
[[nodiscard]] FieldKind kind_of(const char* first, const char* last, char decimal);

// The text of [first, last) for a message: at most `most` bytes, "..." after
// a longer one.
[[nodiscard]] std::string shown_field(const char* first, const char* last, std::size_t most = 60);
