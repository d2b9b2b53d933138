// Fuzzes the table parser on its own: on every input it must read exactly
// what the plain reader of tables (table_read) reads by the same rules, stop
// where it stops, naming the same line, column and text, and count the same
// rows without a time, whether it gets the text whole or in two pieces with
// little room for samples. Each input is read in the layout detected from it
// (when that is a table) and in one that its first bytes choose.
#include "data/TableLayout.h"
#include "data/TableParser.h"
#include "support/measurement_reference.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Parses `text` in two pieces cut at `cut` (the whole text when cut is its
// size), each in a buffer of its own, with room for `room` (> 0) more samples
// at each call, as the file reader calls the parser.
ReferenceRead parse(const TableParser& parser, const std::string& text, std::size_t cut,
                    std::size_t room) {
    const std::size_t most = text.size() + 2;
    ReferenceRead r{std::vector<double>(most), std::vector<float>(most), std::vector<float>(most),
                    ParseStop::none, 0};
    SampleOutput out{r.times.data(), r.first.data(), r.second.data(), 0, 0};
    TableState state;
    std::size_t begin = 0, end_of_piece = cut;
    for (int calls = 0;; ++calls) {
        if (calls > 1000000) std::abort();
        const bool final = end_of_piece == text.size();
        const std::size_t length = end_of_piece - begin;
        const std::unique_ptr<char[]> piece(new char[length]);
        std::memcpy(piece.get(), text.data() + begin, length);
        out.capacity = std::min(most, out.size + room);
        const TableParseResult result =
            parser.parse(piece.get(), piece.get() + length, final, state, out);
        r.stop = result.stop;
        r.stop_line = result.stop_line;
        r.stop_column = result.stop_column;
        r.stop_text = result.stop_text;
        if (result.stop != ParseStop::none) break;
        const std::size_t end = begin + static_cast<std::size_t>(result.end - piece.get());
        if (end == end_of_piece) {
            if (final) break;
            end_of_piece = text.size();
        } else if (out.size != out.capacity) {
            end_of_piece = text.size(); // a field left for the next piece
        }
        begin = end;
    }
    r.skipped = state.skipped;
    r.times.resize(out.size);
    r.first.resize(out.size);
    r.second.resize(out.size);
    return r;
}

void expect_same(const ReferenceRead& got, const ReferenceRead& expected, const char* how) {
    const std::string d = difference(got, expected);
    if (!d.empty()) {
        std::fprintf(stderr, "parser (%s) and %s differ: %s\n", how, "plain reader", d.c_str());
        std::abort();
    }
}

// A layout chosen by four bytes: the syntax, the columns and the time, the
// channels, and the header lines (the first lines of the text that count).
TableLayout chosen_layout(const std::uint8_t* choice, const std::string& text) {
    TableLayout l;
    l.format = TableLayout::Format::table;
    const char delimiters[] = {',', ';', '\t', ' '};
    l.syntax.delimiter = delimiters[choice[0] % 4];
    l.syntax.decimal =
        (l.syntax.delimiter == ';' || l.syntax.delimiter == '\t') && (choice[0] >> 2) % 2 ? ','
                                                                                          : '.';
    l.syntax.quoted = (choice[0] >> 3) % 2;
    l.columns = 1 + choice[1] % 6;
    l.time_column = (choice[1] >> 3) % l.columns;
    const int first = choice[2] % (l.columns + 1) - 1,
              second = (choice[2] >> 3) % (l.columns + 1) - 1;
    l.first_column = first != l.time_column ? first : -1;
    l.second_column = second != l.time_column && second != l.first_column ? second : -1;
    const TimeFormat formats[] = {TimeFormat::number, TimeFormat::number, TimeFormat::date_time,
                                  TimeFormat::date_time_zoned};
    l.time_format = formats[(choice[2] >> 6) % 4];
    l.header_lines = choice[3] % 3;
    // Now and then no time (the rows numbered), or times of a pattern, some
    // of several fields apart by white space, and rows of a label and a value.
    if ((choice[1] >> 6) % 4 == 0) {
        l.time_column = -1;
        l.time_format = TimeFormat::row;
    }
    static const char* const written[] = {"01/31/2024 10:00:00", "10:00:00", "10:00:00 PM",
                                          "27.02.2003",          "[1.5]",    "Jan 5 2024",
                                          "2024-01-05T10:00:00Z"};
    const int pattern = (choice[3] >> 2) % 8;
    if (pattern > 0 && l.time_column >= 0) {
        const char* w = written[pattern - 1];
        l.time_pattern = time_pattern_of(w, w + std::strlen(w), l.syntax.decimal);
        if (l.time_pattern) l.time_pattern = common_pattern({*l.time_pattern});
        if (l.time_pattern && l.syntax.delimiter == ' ' && l.time_pattern->words > 1) {
            l.joined_column = l.time_column;
            l.joined_words = l.time_pattern->words;
        }
        if (l.time_pattern && l.time_pattern->kind == TimeKind::clock && (choice[3] >> 6) % 2)
            l.day_start = 86400.0 * 20000;
    }
    l.labelled_rows = (choice[3] >> 7) % 2;
    for (std::size_t at = 0;
         at < text.size() && static_cast<int>(l.header_texts.size()) < l.header_lines;) {
        const std::size_t lf = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, lf - at);
        at = lf + 1;
        if (line.empty() || is_comment_start(line[0]) ||
            is_blank_line(line.data(), line.data() + line.size()))
            continue;
        while (!line.empty() && is_blank(line.back())) line.pop_back();
        l.header_texts.push_back(line);
    }
    return l;
}

void check(const TableLayout& layout, const std::string& text, std::uint64_t hash,
           const char* which) {
    const TableParser parser(layout);
    const ReferenceRead expected = table_read(text, layout);
    const std::string whole = std::string("whole, ") + which + " layout";
    const std::string pieces = std::string("in two pieces, ") + which + " layout";
    expect_same(parse(parser, text, text.size(), text.size() + 1), expected, whole.c_str());
    expect_same(parse(parser, text, hash % (text.size() + 1), 1 + (hash >> 32) % 3), expected,
                pieces.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The cut and the room from a hash of the text, so that a finding repeats.
    std::uint64_t hash = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const DetectedLayout detected = detect_layout(text, true);
    if (detected.layout.format == TableLayout::Format::table)
        check(detected.layout, text, hash, "detected");
    if (size > 4) check(chosen_layout(data, text.substr(4)), text.substr(4), hash, "chosen");
    return 0;
}
