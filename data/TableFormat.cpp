#include "data/TableFormat.h"

#include "data/OriginalFormat.h"

namespace {

class TableCursor final : public TextCursor {
public:
    TableCursor(const TableParser& parser, const TableState& s) : parser(parser), state(s) {}
    std::unique_ptr<TextCursor> copy() const override {
        return std::make_unique<TableCursor>(*this);
    }
    PieceResult parse(const char* first, const char* last, bool final, SampleOutput& out) override {
        TableParseResult r = parser.parse(first, last, final, state, out);
        return {r.end, r.stop, r.stop_line, r.stop_column, std::move(r.stop_text)};
    }
    long long line() const override { return state.line; }
    long long skipped() const override { return state.skipped; }
    long long line_of_last_sample() const override {
        // A row that fills the output leaves the parser in the rest of its
        // line, or past its line feed.
        if (state.gap_written) return state.line;
        return state.rest_of_line ? state.line : state.line - 1;
    }
    bool at_guessed_start() const override { return state.at_row_start(); }
    long long infinite_values() const override { return state.infinite; }
    bool continue_from(const TextCursor& before, double& shift) override {
        const TableState& b = static_cast<const TableCursor&>(before).state;
        // A blank line before the block's first row breaks the line after
        // the rows before it: the guess knew of none.
        if (state.blank_first && b.rows > 0) return false;
        // Times of day are counted on across midnights from the first row:
        // a block after one, or starting with one, is read again.
        if (parser.counts_days() &&
            (b.day != 0 || (b.last_clock >= 0.0 && state.first_clock >= 0.0 &&
                            state.first_clock < b.last_clock - 43200.0)))
            return false;
        if (parser.counts_days() && b.last_clock >= 0.0 && state.last_clock < 0.0)
            state.last_clock = b.last_clock;
        shift = parser.numbers_rows() ? static_cast<double>(b.rows) : 0.0;
        state.line += b.line;
        state.skipped += b.skipped;
        state.infinite += b.infinite;
        // (Adding a shift of 0 would make a time of -0 one of 0.)
        if (state.rows == 0) {
            state.last_time = b.last_time;
        } else if (shift != 0.0) {
            state.last_time += shift;
        }
        state.rows += b.rows;
        state.blank_first = b.blank_first;
        return true;
    }

private:
    const TableParser& parser;
    TableState state;
};

} // namespace

std::unique_ptr<TextCursor> TableFormat::start() const {
    return std::make_unique<TableCursor>(parser, TableState{});
}

std::unique_ptr<TextCursor> TableFormat::guessed_start() const {
    return std::make_unique<TableCursor>(parser, TableState::at_line_start());
}

std::unique_ptr<TextFormat> text_format(const TableLayout& layout) {
    if (layout.format == Description::Format::table) return std::make_unique<TableFormat>(layout);
    return std::make_unique<OriginalFormat>(layout.header_lines > 0);
}
