#pragma once

#include <cstddef>

// Parsing measurement text of the original format: a header line, then
// numbers separated by white space (space, \t, \n, \v, \f, \r), taken three
// at a time as one sample (time in seconds, first channel, second channel),
// whatever the line ends between them. A number is what `std::istream >>
// float` reads in the classic locale ("-1.5", "+2", ".5", "5."; not "inf",
// hexadecimal or a decimal comma), and it must end at white space or at the
// end of the text: "1-2", "5kg" and "2024-01-05" are not numbers. The words
// "nan", "NaN" and "NA", so ended, are missing values: a value stored as a
// quiet NaN, or for a time, a sample that is skipped and counted. After the
// header, lines that start with '#' or '%' are comments, skipped wherever
// they come, also between the numbers of a sample. Lines are counted from 1,
// the header; every line feed counts.
//
// Tables (CSV and others) are read by data/TableParser.h; data/TableLayout.h
// tells which a text is.

// Reading state carried from one piece of a measurement text to the next.
struct ParseState {
    bool in_header = true;     // the first line has not ended yet
    long long line = 1;        // file line at the parse position (1 = the header)
    int numbers = 0;           // numbers read of the sample in progress: 0, 1 or 2
    double time = 0.0;         // its time, when numbers >= 1 (NaN: missing, the sample is skipped)
    float first = 0.0f;        // its first value, when numbers == 2
    long long sample_line = 0; // line of its first number
    bool line_start = true;    // a line feed is right before the parse position
    bool in_comment = false;   // the parse position is inside a comment line
    long long skipped = 0;     // samples skipped so far because their time was missing
};

enum class ParseStop {
    none,              // no stop: the text so far is read
    not_a_number,      // a token that is not one number
    out_of_range,      // a number beyond the range of a float
    incomplete_sample, // the text ended after one or two numbers of a sample
    new_table          // in a table: after a blank line, a line of other columns, or no time
};

// Where samples go; the caller owns the memory.
struct SampleOutput {
    double* times;
    float* first;
    float* second;
    std::size_t capacity; // room for this many samples
    std::size_t size;     // samples written so far (the parser appends from here)
};

struct ParseResult {
    // Where parsing stopped: last when the piece is taken whole; otherwise
    // where the next call starts (see parse_original), or the offending token
    // after a not_a_number or out_of_range stop.
    const char* end;
    ParseStop stop;
    long long stop_line; // file line of the stop, 0 when none
};

// Parses [first, last), the piece of the text that follows what earlier calls
// with the same `state` took; `final` when the text ends at `last`.
// - Values are the correctly rounded floats. A time must be a number in float
//   range as a value must, but is kept as the correctly rounded double.
// - A stop names the line where the offending token starts, or for an
//   incomplete sample the line of its first number; the sample in progress is
//   not added. After a stop, call no more.
// - Unless `final`, a token that runs up to `last` may go on in the next piece:
//   it is not taken, and `end` points at it, to be handed over again at the
//   start of the next piece with more text after it.
// - When a sample fills the output (size reaches capacity), returns at once
//   with stop none and `end` just after that sample's third number. With no
//   room at all, returns at the first character of the number that would
//   complete a sample. Either way: make room, and call again from `end`.
// The result is the same however the text is cut into pieces. Comment lines
// end at their line feed, so a piece that starts after a line feed, at a
// sample's start, can still be parsed on its own from a state with
// in_header false (lines and skipped samples then count from there).
[[nodiscard]] ParseResult parse_original(const char* first, const char* last, bool final,
                                         ParseState& state, SampleOutput& out);
