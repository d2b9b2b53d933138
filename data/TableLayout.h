#pragma once

#include "data/Description.h"
#include "data/table_fields.h"
#include "data/time_text.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a measurement text is laid out, decided once from its start
// (detect_layout) and then followed by the parser for the whole text.
//
// The original format (data/OriginalFormat.h) is kept for every text whose
// lines after the first each hold three numbers apart by white space; every
// other text is a table: lines of fields apart by a delimiter
// (data/table_fields.h). Its leading lines with fewer numbers and times than
// words are header lines; it has as many columns as its longest row of data.
// - Names: the first header line with a field for every column (or for as
//   many as most rows have), or one field short (the row names unnamed), or
//   else a comment line right above the data, a Veusz descriptor, or a
//   header line naming the first columns. A second header line gives units
//   where it looks like units ("(ms)" and "[V]" give "ms" and "V") and is
//   part of the names otherwise; a unit in a name counts too.
// - The time: the first column of times (data/time_text.h, day-first or
//   month-first as all of the look-ahead shows), with a column of times of
//   day after a column of days; else a column of numbers named as an epoch;
//   else the first column where it is named as a time and holds no words,
//   or never decreases within a block; else none, and the rows are numbered.
// - The channels: the next two columns of numbers, unless the user chooses
//   others (a column whose words repeat, as sar's "all", is none).

// How a table is laid out, beside what it holds (its Description): the
// syntax of its fields and its header lines.
struct TableLayout : Description {
    FieldSyntax syntax;
    // How the time column's times are written (data/time_text.h), where they
    // are no plain numbers.
    std::optional<TimePattern> time_pattern;
    // How clock_column's times of day are written.
    TimePattern clock_pattern;
    // The day that times of day alone fall on (seconds since 1970, from a
    // date in the header lines), or 0 with TimeFormat::clock.
    double day_start = 0.0;
    // A time column of milliseconds since 1970: times are divided by 1000.
    bool milliseconds = false;
    // In a table apart by white space: the column whose field spans several
    // fields of white space (a time: "11:24:42 AM"), and how many; -1 for none.
    int joined_column = -1;
    int joined_words = 1;
    // Rows of data hold as many words as numbers (a label and a value):
    // a line with fewer numbers is no row.
    bool labelled_rows = false;
    // Lines before the data that are neither comments nor blank: passed over.
    int header_lines = 0;
    // The header lines as written, without white space at their ends: where
    // one comes again among the data (as vmstat and concatenated files
    // repeat them), it is passed over like a comment.
    std::vector<std::string> header_texts;
};

// How much of the start of a text detect_layout looks at: its first 100
// lines that are neither comments nor blank, within the first 64 KiB; but
// at least 4 such lines (a header and rows of data) where they are longer,
// up to 16 MiB, the longest line a reader takes (ReadOptions::longest_line).
constexpr std::size_t layout_prefix_bytes = std::size_t{64} << 10;
constexpr std::size_t layout_prefix_most = std::size_t{16} << 20;
constexpr int layout_prefix_lines = 100;
constexpr int layout_least_lines = 4;
// The length of the start of [first, last) that detect_layout looks at: a
// reader has enough when this is less than what it has, or the text ends.
[[nodiscard]] std::size_t layout_prefix_length(std::string_view text);

// Columns the user asked for, each a 1-based column number ("3") or a
// column's name ("CH2"); empty for the default. A time that is not chosen is
// the detected one; a channel that is not chosen is the first column of
// numbers that is neither the time nor the other channel.
struct ColumnChoice {
    std::string time; // "0": no time, the rows numbered
    std::string first;
    std::string second;
    // Only the channels named are shown: none is added to them.
    bool exact = false;
    [[nodiscard]] bool empty() const { return time.empty() && first.empty() && second.empty(); }
};

struct ColumnError {
    enum class Reason {
        no_such_column, // no column has that number or name
        time_column,    // the column is the time
        chosen_twice,   // both channels name the same column
        named_twice,    // more than one column has the name
        other_rate      // two signals of a recording with sample rates of their own
    } reason;
    std::string asked; // as the user wrote it
    // named_twice: the columns (0-based, in order) that have the name.
    std::vector<int> columns = {};
};

struct DetectedLayout {
    TableLayout layout;
    std::optional<ColumnError> error; // the choice cannot be followed
};

// The layout of a text from its start, `prefix` (at least
// layout_prefix_length of it, or all of it), `whole` when the text ends
// there. A text read as the original format is read as a table of fields
// apart by white space when channels are chosen, its first line a header.
[[nodiscard]] DetectedLayout detect_layout(std::string_view prefix, bool whole,
                                           const ColumnChoice& choice = {});
