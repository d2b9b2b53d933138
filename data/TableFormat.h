/*
 * Ties a table's layout to the parser built from it, and hands out cursors for the text's
 * beginning or a guessed line start.
 */
#pragma once

#include "data/TableLayout.h"
#include "data/TableParser.h"
#include "data/TextFormat.h"

// A table of text (data/TableLayout.h), read by its TableParser.
class TableFormat final : public TextFormat {
public:
    explicit TableFormat(const TableLayout& layout) : layout(layout), parser(layout) {}

    const Description& description() const override { return layout; }
    std::unique_ptr<TextCursor> start() const override;
    std::unique_ptr<TextCursor> guessed_start() const override;
    std::size_t shortest_sample() const override { return 2; } // "0\n"
    bool numbers_run_on() const override { return false; }

private:
    TableLayout layout;
    // Cursors hold a reference to this parser, so the format must outlive them.
    TableParser parser;
};
