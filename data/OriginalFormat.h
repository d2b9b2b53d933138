#pragma once

#include "data/TableLayout.h"
#include "data/TextFormat.h"

#include <string_view>

// The original measurement format (data/OriginalParser.h): a header line, then
// three numbers a sample, whatever the line ends between them.
class OriginalFormat final : public TextFormat {
public:
    // `header`: the first line is a header, passed over unread; without it
    // the first line is the first sample.
    explicit OriginalFormat(bool header = true);

    // Whether the start of a text is laid out so: after the first line,
    // whatever it holds but two names or a comment of three ("# t x y"),
    // every line holds three numbers apart
    // by white space (the last line of a whole text may end a sample early),
    // and, where the first line is such a line too, none of them is an
    // infinity; comment and blank lines aside. `prefix` ends after a complete
    // line unless `whole`.
    [[nodiscard]] static bool fits(std::string_view prefix, bool whole);
    // The same, and the first line holds three such numbers too, and lines
    // of data follow: it is a sample, not a header.
    [[nodiscard]] static bool starts_with_sample(std::string_view prefix, bool whole);

    const Description& description() const override { return described; }
    std::unique_ptr<TextCursor> start() const override;
    std::unique_ptr<TextCursor> guessed_start() const override;
    std::size_t shortest_sample() const override { return 6; } // "0 0 0\n"
    bool numbers_run_on() const override { return true; }

private:
    Description described;
    bool header;
};
