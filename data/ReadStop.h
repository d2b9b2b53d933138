#pragma once

#include <string>
#include <utility>

// Where and why reading a measurement file stopped before its end.
struct ReadStop {
    // The first five are ParseStop's (data/OriginalParser.h), in its order.
    enum class Reason {
        none,              // read to the end
        not_a_number,      // no number where one was due
        out_of_range,      // a number beyond the range of a float
        incomplete_sample, // the text ended after one or two numbers of a sample
        new_table,         // in a table, after a blank line: a line that is no row of its columns
        out_of_memory,     // no memory for the sample that starts on `line`
        line_too_long      // a header, or a line appended while following, of more than 16
                           // MiB; in a table also a field that long
    } reason = Reason::none;
    long long line = 0; // file line, 1 being the header; 0 with none
    // In a table: the 1-based column of the offending field and its text
    // (shortened), for not_a_number and out_of_range; 0 and "" otherwise.
    int column = 0;
    std::string text;

    ReadStop() = default;
    ReadStop(Reason r, long long at, int in_column = 0, std::string field = {})
        : reason(r), line(at), column(in_column), text(std::move(field)) {}
};

// Why a file is not read at all.
struct Refusal {
    enum class Reason {
        none,
        not_text,  // a binary file of no format that is read
        utf16,     // a text in UTF-16, which is not read: saved as UTF-8 it is
        unreadable // a recording whose library cannot read it: `detail` says why
    } reason = Reason::none;
    std::string detail;
    explicit operator bool() const { return reason != Reason::none; }
};
