#pragma once

#include "data/Description.h"
#include "data/OriginalParser.h"

#include <cstddef>
#include <memory>
#include <string>

struct TableLayout;

// What parsing a piece of text gave: as ParseResult (data/OriginalParser.h), and
// in a table the column and the text of a stop.
struct PieceResult {
    const char* end = nullptr;
    ParseStop stop = ParseStop::none;
    long long stop_line = 0;
    int column = 0;
    std::string text;
};

// Where parsing stands in a text of one format, carried from one piece to
// the next (data/TextReader.h reads every text format through it).
class TextCursor {
public:
    virtual ~TextCursor() = default;
    [[nodiscard]] virtual std::unique_ptr<TextCursor> copy() const = 0;

    // Parses [first, last) on from here, with the contract of parse_original
    // for pieces, `final`, room and stops.
    [[nodiscard]] virtual PieceResult parse(const char* first, const char* last, bool final,
                                            SampleOutput& out) = 0;
    // The file line at the parse position, 1 being the first.
    virtual long long line() const = 0;
    // Rows passed over so far because their time was missing.
    virtual long long skipped() const = 0;
    // Values that were infinite, taken as missing.
    virtual long long infinite_values() const { return 0; }
    // After a parse that filled the output: the file line of its last sample.
    virtual long long line_of_last_sample() const = 0;
    // Still in the header line that the format passes over unread, whatever
    // its length: a header longer than the longest line stops the reading.
    virtual bool in_header() const { return false; }

    // For reading blocks in parallel: whether a block that starts here, after
    // a line feed, reads from the format's guessed start (TextFormat) as it
    // does from here, but for what the counts start from.
    virtual bool at_guessed_start() const = 0;
    // This cursor parsed a block from the guessed start, and `before` is the
    // true cursor where the block starts (at_guessed_start): takes the counts
    // on from `before` and sets `shift`, to be added to every time the block
    // gave (0, or a whole number). False when the block does not read alike
    // after all: then it must be parsed again from `before`.
    [[nodiscard]] virtual bool continue_from(const TextCursor& before, double& shift) = 0;
};

// A layout of measurement text, decided once from the start of a file and
// then followed for all of it: the original format or a table.
class TextFormat {
public:
    TextFormat() = default;
    virtual ~TextFormat() = default;
    // Cursors may refer to their format: it stays where it is.
    TextFormat(const TextFormat&) = delete;
    TextFormat& operator=(const TextFormat&) = delete;
    // What the text holds: names, units, how times read.
    virtual const Description& description() const = 0;
    // The cursor at the start of the text, and the guessed one at the start
    // of a line in the data, with lines and rows counted from 0.
    [[nodiscard]] virtual std::unique_ptr<TextCursor> start() const = 0;
    [[nodiscard]] virtual std::unique_ptr<TextCursor> guessed_start() const = 0;
    // The fewest bytes a sample takes: bounds how many a text can hold.
    virtual std::size_t shortest_sample() const = 0;
    // Whether a token left for the next piece is the start of a number that
    // may run on for any length (scanned a piece at a time), or a field that
    // a line's length bounds.
    virtual bool numbers_run_on() const = 0;
};

// The format that reads a text of `layout` (original or table).
[[nodiscard]] std::unique_ptr<TextFormat> text_format(const TableLayout& layout);
