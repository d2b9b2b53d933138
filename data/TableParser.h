#pragma once

#include "data/OriginalParser.h"
#include "data/TableLayout.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quick {
struct NumberLayout;
}

// Parsing a table (data/TableLayout.h) in pieces, with the contract of
// parse_original (data/OriginalParser.h) for pieces, `final`, room and stops.
//
// Comment and blank lines are passed over wherever they come, and the
// layout's header lines at the start. Every other line is a row: its fields
// are read from the left up to the last column in use, and the rest of the
// line is passed over. The time column holds numbers (seconds) or ISO 8601
// date-times (seconds since 1970, data/date_time.h), as the layout says;
// the channel columns hold numbers with the layout's decimal point, read as
// the original format reads them. A missing value (an empty field, "NA",
// "NaN", "nan", "N/A" or "-", or a field that a short row lacks) is a quiet
// NaN in a channel; a row whose time is missing is skipped and counted. A
// channel that the layout lacks is missing in every sample. A field that is
// none of these stops reading, naming its line, its column and its text;
// but a line that repeats a header line of the layout, and is no row, is
// passed over like a comment.

// Reading state carried from one piece of a table to the next.
struct TableState {
    long long line = 1;         // file line at the parse position
    int header_lines_left = -1; // header lines still to pass; -1: all of them
    bool rest_of_line = false;  // passing over the rest of a line: no row starts before its end
    // The row in progress, on the line of the parse position:
    int column = 0;     // its fields taken: 0 at the start of a line
    double time = 0.0;  // its time (NaN: missing)
    float first = 0.0f; // its values, taken so far
    float second = 0.0f;
    long long skipped = 0;  // rows skipped so far because their time was missing
    long long infinite = 0; // values that were infinite, taken as missing
    // Rows taken so far (the breaks between blocks aside): a table without
    // a time numbers its rows so.
    long long rows = 0;
    double last_time = 0.0;   // of the last row taken, when rows > 0
    bool gap_pending = false; // a blank line came after a sample: the next row begins anew
    bool after_blank = false; // ... and no row was taken since
    bool gap_written = false; // the last sample written is the break before the row here
    // Times of day alone: the days passed since the first row (a clock that
    // goes back by more than half a day passed midnight), and the last time
    // of day read (seconds since midnight; -1 before the first).
    long long day = 0;
    double last_clock = -1.0;
    double first_clock = -1.0; // the first time of day of this parse
    bool clock_due = false;    // the row's day is read, its time of day (clock_column) not yet
    bool blank_first = false;  // a blank line came before the first sample of this parse

    // The state at the start of a line after the header: where the parallel
    // reader guesses a block starts, lines counted from 0 there.
    [[nodiscard]] static TableState at_line_start() {
        TableState s;
        s.line = 0;
        s.header_lines_left = 0;
        return s;
    }
    // A row starts at the parse position: the guess above holds (but for
    // the counts).
    [[nodiscard]] bool at_row_start() const {
        return header_lines_left == 0 && !rest_of_line && column == 0 && !after_blank;
    }
};

struct TableParseResult {
    // As ParseResult: last when the piece is taken whole; otherwise where
    // the next call starts, or the offending field after a stop.
    const char* end;
    ParseStop stop;        // none, not_a_number or out_of_range
    long long stop_line;   // 0 when none
    int stop_column;       // 1-based column of the stop, 0 when none
    std::string stop_text; // the offending field (without quotes), shortened past 60 bytes
};

// A parser for one layout; const, so that threads may share it.
class TableParser {
public:
    explicit TableParser(const TableLayout& layout);
    // The table has no time: its rows are numbered from 1.
    bool numbers_rows() const { return layout.time_column < 0; }
    // Its times are times of day alone, counted on across midnights.
    bool counts_days() const { return clock_alone; }

    // Parses [first, last), the piece of the text that follows what earlier
    // calls with the same `state` took; `final` when the text ends at `last`.
    // - Values are the correctly rounded floats; a time is the correctly
    //   rounded double, and a time in seconds must lie in the float range.
    // - Unless `final`, a field that runs up to `last` may go on in the next
    //   piece: it is not taken, and `end` points at it (or at the start of its
    //   line, when the line may repeat a header), to be handed over again at
    //   the start of the next piece with more text after it.
    // - When a row fills the output (size reaches capacity), returns at once
    //   with stop none, `end` after the row's line feed or in the rest of its
    //   line. With no room at all, returns at the last field in use of the
    //   next row (whether or not that row has a time). Either way: make
    //   room, and call again from `end`.
    // Rows of a table always start at a line, so a block of text that starts
    // after a line feed can be parsed on its own from
    // TableState::at_line_start(), with the line count and the rows skipped
    // then added to those at the block's start.
    // The result is the same however the text is cut into pieces.
    [[nodiscard]] TableParseResult parse(const char* first, const char* last, bool final,
                                         TableState& state, SampleOutput& out) const;

private:
    enum class Role : std::uint8_t { time, first, second, none, clock };
    TableParseResult parse_general(const char* first, const char* last, bool final,
                                   TableState& state, SampleOutput& out, bool quick) const;
    // Whole rows the quick way, into out from `size` on (data/quick_number.h).
    const char* quick_rows(const char* p, const char* last, SampleOutput& out, std::size_t& size,
                           quick::NumberLayout* layouts, long long& line) const;
    template <char Delimiter, char Point>
    const char* quick_rows_for(const char* p, const char* last, SampleOutput& out,
                               std::size_t& size, quick::NumberLayout* layouts,
                               long long& line) const;
    // A line at p, the start of a line, that repeats a header line and is no
    // row: 1; none: 0; the text ends before that is known: -1.
    int repeats_header(const char* p, const char* last, bool final) const;

    TableLayout layout;
    std::vector<Role> roles; // of columns 0 to the last in use
    std::vector<std::string> repeated_headers;
    bool quick_allowed = false;
    bool clock_alone = false; // the times are times of day, without a date
    // The columns in use are the time and 2 or 1 channels, in that order; 0
    // for any other.
    int in_order = 0;
};
