#include "data/TableParser.h"

#include "support/measurement_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

// GoogleTest calls this to print a stop in a failure message. The name is picked by the
// enumerator's number, so the list must keep the order of ParseStop.
static void PrintTo(ParseStop stop, std::ostream* out) {
    const char* const names[] = {"none", "not_a_number", "out_of_range", "incomplete_sample"};
    *out << names[static_cast<int>(stop)];
}

namespace {

// A parse of a whole table, with every call's way out checked against the
// rules of TableParser::parse; `broke` describes the first breach.
struct Parsed {
    ReferenceRead read;
    // Empty when no rule was broken. The check function looks here before it compares samples.
    std::string broke;
};

// Parses `text` handed over in pieces that end at `cuts` (increasing, inside
// the text) as a file reader would: each piece in a buffer of its own,
// exactly as long, starting where the last call ended. The output has room
// for `room()` more samples at each call (at least 1 after a call that
// filled it).
template <class Room>
Parsed parse_in_pieces(const TableParser& parser, const std::string& text,
                       std::vector<std::size_t> cuts, Room room) {
    cuts.push_back(text.size());
    Parsed parsed;
    std::string& broke = parsed.broke;
    const std::size_t most = text.size() + 2, guard = 2;
    constexpr double time_guard = -12345.0;
    constexpr float value_guard = -54321.0f;
    std::vector<double> times(most + guard, time_guard);
    std::vector<float> first(most + guard, value_guard), second(most + guard, value_guard);
    SampleOutput out{times.data(), first.data(), second.data(), 0, 0};
    TableState state;
    std::size_t begin = 0, cut = 0;
    bool filled = false;
    TableParseResult result{nullptr, ParseStop::none, 0, 0, {}};
    for (int calls = 1;; ++calls) {
        if (calls > 1000000) {
            broke = "no progress";
            break;
        }
        const std::size_t end_of_piece = cuts[cut];
        const bool final = end_of_piece == text.size();
        const std::size_t length = end_of_piece - begin;
        const std::unique_ptr<char[]> piece(new char[length]);
        std::memcpy(piece.get(), text.data() + begin, length);
        const std::size_t size_before = out.size;
        std::size_t added = room();
        if (filled && added == 0) added = 1;
        out.capacity = std::min(most, out.size + added);
        result = parser.parse(piece.get(), piece.get() + length, final, state, out);

        const std::string at = "call " + std::to_string(calls) + " on [" + std::to_string(begin) +
                               ", " + std::to_string(end_of_piece) + "): ";
        if (result.end < piece.get() || result.end > piece.get() + length) {
            broke = at + "end outside the piece";
            break;
        }
        const std::size_t end = begin + static_cast<std::size_t>(result.end - piece.get());
        if (out.size > out.capacity || out.size < size_before) broke = at + "bad output size";
        for (std::size_t i = out.capacity; i < out.capacity + guard; ++i) {
            if (bits(times[i]) != bits(time_guard) || bits(first[i]) != bits(value_guard) ||
                bits(second[i]) != bits(value_guard))
                broke = at + "wrote past the capacity";
        }
        const bool stopped = result.stop != ParseStop::none;
        // Another table is no field's fault: its stop names no column.
        const bool in_column = stopped && result.stop != ParseStop::new_table;
        if (stopped != (result.stop_line != 0) || in_column != (result.stop_column != 0) ||
            (!stopped && !result.stop_text.empty()))
            broke = at + "a stop's line, column and text disagree with the stop";
        if (!broke.empty() || stopped) break;

        filled = out.size == out.capacity;
        if (end == end_of_piece) {
            if (final) break;
            begin = end;
            ++cut;
        } else if (filled) {
            begin = end; // more room, and on
        } else {
            // Only what may go on in the next piece is left: no line ends in it.
            if (final || text.find('\n', end) < end_of_piece) {
                broke = at + "left text that cannot go on";
                break;
            }
            begin = end;
            ++cut;
        }
    }
    ReferenceRead& r = parsed.read;
    r.times.assign(times.begin(), times.begin() + static_cast<long>(out.size));
    r.first.assign(first.begin(), first.begin() + static_cast<long>(out.size));
    r.second.assign(second.begin(), second.begin() + static_cast<long>(out.size));
    r.stop = result.stop;
    r.stop_line = result.stop_line;
    r.stop_column = result.stop_column;
    r.stop_text = result.stop_text;
    r.skipped = state.skipped;
    return parsed;
}

// The whole text is one final piece. The room of 2 to the 40th is cut down to the array size by
// parse_in_pieces, so the output does not fill up.
Parsed parse_whole(const TableParser& parser, const std::string& text) {
    return parse_in_pieces(parser, text, {}, [] { return std::size_t{1} << 40; });
}

// Returns an empty string on agreement and otherwise the text with what went wrong. A broken rule
// comes first, because samples gathered up to such a breach say little.
std::string check(const std::string& text, const Parsed& parsed, const ReferenceRead& expected) {
    if (!parsed.broke.empty()) return "\"" + shown(text) + "\": " + parsed.broke;
    const std::string d = difference(parsed.read, expected);
    return d.empty() ? "" : "\"" + shown(text) + "\": " + d;
}

// Whole, in pieces of one byte with room for one sample at a time, and cut
// in two at every byte.
std::string check_every_cut(const TableParser& parser, const std::string& text,
                            const ReferenceRead& expected) {
    std::string d = check(text, parse_whole(parser, text), expected);
    std::vector<std::size_t> bytes;
    // A cut lies strictly inside the text, so texts of one byte or none get no cuts and are still
    // parsed in one piece.
    for (std::size_t at = 1; at < text.size(); ++at) bytes.push_back(at);
    if (d.empty())
        d = check(text, parse_in_pieces(parser, text, bytes, [] { return 1; }), expected);
    // The loop ends at the first cut that fails, and its message is the one returned.
    for (std::size_t at = 1; at < text.size() && d.empty(); ++at)
        d = check(text, parse_in_pieces(parser, text, {at}, [] { return 1000; }), expected);
    return d.empty() ? "" : d + " (cut)";
}

constexpr double gap = std::numeric_limits<double>::quiet_NaN();
using Sample = std::array<double, 3>;

// Builds a result by hand. Line and column are 0 when nothing stops the reading, and a stop given
// as {} is the enumerator of value 0, none. The parameters come in another order than the members:
// the skipped count is last here but stands before the column in ReferenceRead.
ReferenceRead expected_read(const std::vector<Sample>& samples, ParseStop stop = ParseStop::none,
                            long long line = 0, int column = 0, const std::string& text = "",
                            long long skipped = 0) {
    ReferenceRead r{{}, {}, {}, stop, line, skipped, column, text};
    for (const Sample& s : samples) {
        r.times.push_back(s[0]);
        r.first.push_back(static_cast<float>(s[1]));
        r.second.push_back(static_cast<float>(s[2]));
    }
    return r;
}

// Time column and time format keep the defaults of TableLayout. A channel beyond the last column
// becomes -1, meaning no such channel: with 2 columns the defaults give first 1 and second -1,
// with 1 column both are -1.
TableLayout layout_of(char delimiter, int columns, int header_lines = 0, int first = 1,
                      int second = 2) {
    TableLayout l;
    l.format = TableLayout::Format::table;
    l.syntax.delimiter = delimiter;
    l.columns = columns;
    l.header_lines = header_lines;
    l.first_column = first < columns ? first : -1;
    l.second_column = second < columns ? second : -1;
    return l;
}

struct Case {
    std::string text;
    ReferenceRead expected;
};

// Each case goes to the plain reader as well as to the parser. This matters for the random tests,
// where the plain reader alone says what is right.
void expect_cases(const TableLayout& layout, const std::vector<Case>& cases) {
    const TableParser parser(layout);
    for (const Case& c : cases) {
        EXPECT_EQ(difference(table_read(c.text, layout), c.expected), "")
            << "reference on \"" << shown(c.text) << "\"";
        EXPECT_EQ(check_every_cut(parser, c.text, c.expected), "");
    }
}

constexpr ParseStop not_a_number = ParseStop::not_a_number, out_of_range = ParseStop::out_of_range;

TEST(TableParser, ReadsRowsOfFields) {
    expect_cases(
        layout_of(',', 3, 1),
        {
            {"", expected_read({})},
            {"t,a,b", expected_read({})},
            {"t,a,b\n0,1,2\n3,4,5", expected_read({{0, 1, 2}, {3, 4, 5}})},
            {"t,a,b\r\n0,1,2\r\n3,4,5\r\n", expected_read({{0, 1, 2}, {3, 4, 5}})},
            // Comments and blank lines anywhere, also before the header; a
            // blank line between rows breaks the line of the graph.
            {"# made by hand\n\nt,a,b\n% note\n0,1,2\n \t\r\n#0,0,0\n3,4,5\n",
             expected_read({{0, 1, 2}, {0, gap, gap}, {3, 4, 5}})},
            {"t,a,b\n0,1,2\n#x\n3,4,5\n\n\n", expected_read({{0, 1, 2}, {3, 4, 5}})},
            {"t,a,b\n\n0,1,2\n\n\n3,4,5\n\n6,7,8\n",
             expected_read({{0, 1, 2}, {0, gap, gap}, {3, 4, 5}, {3, gap, gap}, {6, 7, 8}})},
            // After a blank line, a line of other columns, or a summary, ends
            // the data.
            {"t,a,b\n0,1,2\n\nx,y\n3,4\n",
             expected_read({{0, 1, 2}}, ParseStop::new_table, 4, 0, "")},
            {"t,a,b\n0,1,2\n\n\"a\",b,c\n",
             expected_read({{0, 1, 2}}, ParseStop::new_table, 4, 0, "")},
            // A summary's label where the time stands: a row without a time.
            {"t,a,b\n0,1,2\nAverage:,4,5\n", expected_read({{0, 1, 2}}, {}, 0, 0, "", 1)},
            {"t,a,b\n0,1,2\n\nAverage:,4,5\n",
             expected_read({{0, 1, 2}, {0, gap, gap}}, {}, 0, 0, "", 1)},
            {"t,a,b\n0,1,2\nAverage,4,5\n",
             expected_read({{0, 1, 2}}, not_a_number, 3, 1, "Average")},
            // ... but a bad field after a good one is a bad field.
            {"t,a,b\n0,1,2\n\n3,x,5\n",
             expected_read({{0, 1, 2}, {0, gap, gap}}, not_a_number, 4, 2, "x")},
            // White space around fields; more fields than columns.
            {"t,a,b\n 0 , 1\t,\t2 \n3,4,5,6,x\n", expected_read({{0, 1, 2}, {3, 4, 5}})},
            // Missing values, and rows that lack fields.
            {"t,a,b\n0,,2\n1,NA,N/A\n2,-,NaN\n3,nan\n4\n",
             expected_read(
                 {{0, gap, 2}, {1, gap, gap}, {2, gap, gap}, {3, gap, gap}, {4, gap, gap}})},
            // Rows without a time are skipped and counted.
            {"t,a,b\n,1,2\nNA,3,4\n5,6,7\n-,8,9\n", expected_read({{5, 6, 7}}, {}, 0, 0, "", 3)},
            {"t,a,b\n0,1.5e3,-.5\n+1,5.,1E-3\n", expected_read({{0, 1500, -0.5}, {1, 5, 0.001}})},
            // Stops name the line, the column and the field.
            {"t,a,b\n0,1,2\n1,x,3\n", expected_read({{0, 1, 2}}, not_a_number, 3, 2, "x")},
            {"t,a,b\n0,1,1e39\n", expected_read({}, out_of_range, 2, 3, "1e39")},
            {"t,a,b\n1e39,1,2\n", expected_read({}, out_of_range, 2, 1, "1e39")},
            {"t,a,b\n2024-01-05,1,2\n", expected_read({}, not_a_number, 2, 1, "2024-01-05")},
            {"t,a,b\n0,1.5kg,2\n", expected_read({}, not_a_number, 2, 2, "1.5kg")},
            {"t,a,b\n0,1,2 3\n", expected_read({}, not_a_number, 2, 3, "2 3")},
            {"t,a,b\n0,\"1\",2\n", expected_read({}, not_a_number, 2, 2, "\"1\"")}, // not quoted
            // Infinities are missing values, in the time too.
            {"t,a,b\n0,1,inf\n1,-Inf,+INF\ninf,2,3\n-Infinity,3,4\n",
             expected_read({{0, 1, gap}, {1, gap, gap}}, {}, 0, 0, "", 2)},
            {"t,a,b\n0,1,infinit\n", expected_read({}, not_a_number, 2, 3, "infinit")},
            {"t,a,b\n0,1," + std::string(100, '7') + "x\n",
             expected_read({}, not_a_number, 2, 3, std::string(60, '7') + "...")},
            // A time in seconds lies in the float range, as values do.
            {"t,a,b\n1700000000.125,1,2\n", expected_read({{1700000000.125, 1, 2}})},
            {"t,a,b\n-3.5e38,1,2\n", expected_read({}, out_of_range, 2, 1, "-3.5e38")},
            // A stop after rows without a time keeps their count.
            {"t,a,b\n,1,2\n0,1,x\n", expected_read({}, not_a_number, 3, 3, "x", 1)},
            // The fields are read from the left: a stop before the time counts.
            {"t,a,b\n,x,2\n", expected_read({}, not_a_number, 2, 2, "x")},
        });
}

// With a decimal comma, 1.25 is not a number and 1,2,3 is one bad field, since the semicolon alone
// parts fields. Two tabs in a row enclose an empty field, hence a missing value, but with a space
// as delimiter a run of white space parts fields just once.
TEST(TableParser, ReadsEveryDelimiterAndDecimalPoint) {
    TableLayout semicolon = layout_of(';', 3);
    semicolon.syntax.decimal = ',';
    expect_cases(semicolon, {
                                {"0;1,25;-0,5\n0,5;2;1e-3\n",
                                 expected_read({{0, 1.25, -0.5}, {0.5, 2, 0.001}})},
                                {"0;1.25;2\n", expected_read({}, not_a_number, 1, 2, "1.25")},
                                {"0;1,2,3;2\n", expected_read({}, not_a_number, 1, 2, "1,2,3")},
                            });
    TableLayout tab = layout_of('\t', 3);
    tab.syntax.decimal = ',';
    expect_cases(tab, {{"0\t1,5\t 2,5 \n1\t\t3\n", expected_read({{0, 1.5, 2.5}, {1, gap, 3}})}});
    expect_cases(layout_of(' ', 3), {
                                        {" 0  1\t2 \n\t1 2 3 4\n2 3\n",
                                         expected_read({{0, 1, 2}, {1, 2, 3}, {2, 3, gap}})},
                                        {"0 1 2\r\n", expected_read({{0, 1, 2}})},
                                    });
    // Quotes keep a comma inside its field, and a stop reports the field without them. Where the
    // quotes do not enclose the whole field, as in "1"x or an unclosed one, the text is reported
    // with its quotes.
    TableLayout quoted = layout_of(',', 3, 1);
    quoted.syntax.quoted = true;
    expect_cases(quoted,
                 {
                     {"\"t\",\"a, b\",\"c\"\n\"0\",\"1.5\", \"2\" \n\"1\",\"\",\"NA\"\n",
                      expected_read({{0, 1.5, 2}, {1, gap, gap}})},
                     {"t,a,b\n0,\"1,5\",2\n", expected_read({}, not_a_number, 2, 2, "1,5")},
                     {"t,a,b\n0,\"1\"x,2\n", expected_read({}, not_a_number, 2, 2, "\"1\"x")},
                     {"t,a,b\n0,\"1,2\n",
                      expected_read({}, not_a_number, 2, 2, "\"1,2")}, // ends with its line
                 });
}

// The columns are out of order on purpose: time is column 2, the first channel column 3 and the
// second column 1, counted from 0, while column 0 is not used. The two rows of the first case name
// one instant, as 11:00 at +01:00 is 10:00 in UTC.
TEST(TableParser, ReadsDateTimesAndTheColumnsInUse) {
    TableLayout l = layout_of(',', 4, 1, 3, 1);
    l.time_column = 2;
    l.time_format = TimeFormat::date_time_zoned;
    expect_cases(
        l,
        {
            {"a,b,when,c\n1,2,2024-01-05T10:00:00Z,3\n4,5,2024-01-05T11:00:00+01:00,6\n",
             expected_read({{1704448800, 3, 2}, {1704448800, 6, 5}})},
            {"a,b,when,c\n1,2,2024-01-05 10:00:00.5,3\n", expected_read({{1704448800.5, 3, 2}})},
            {"a,b,when,c\n1,2,,3\n", expected_read({}, {}, 0, 0, "", 1)},
            {"a,b,when,c\n1,2,2024-02-30,3\n", expected_read({}, not_a_number, 2, 3, "2024-02-30")},
            {"a,b,when,c\n1,2,1704448800,3\n", expected_read({}, not_a_number, 2, 3, "1704448800")},
        });
    // A day and a time of day apart by one space are one field, where white
    // space parts the fields.
    TableLayout vmstat = layout_of(' ', 4, 0, 0, 1);
    // When the day stands alone, the time is its midnight: 1704412800 is 36000 seconds, or ten
    // hours, before 1704448800. That happens with two spaces after the day, and when what follows
    // is no time of day, such as a lone 1. The joined field also counts as one column in a stop,
    // even where a number was wanted.
    vmstat.time_column = 2;
    vmstat.time_format = TimeFormat::date_time;
    expect_cases(vmstat, {
                             {" 1  0 2024-01-05 10:00:00 7\n", expected_read({{1704448800, 1, 0}})},
                             {"1 0 2024-01-05 10:00\n", expected_read({{1704448800, 1, 0}})},
                             {"1 0 2024-01-05\n", expected_read({{1704412800, 1, 0}})},
                             {"1 0 2024-01-05  10:00:00\n", expected_read({{1704412800, 1, 0}})},
                             {"1 0 2024-01-05 1\n", expected_read({{1704412800, 1, 0}})},
                             {"2024-01-05 10:00:00 0 2024-01-05 10:00:00\n",
                              expected_read({}, not_a_number, 1, 1, "2024-01-05 10:00:00")},
                         });
    // A channel the table lacks is missing; a table of one column has times.
    expect_cases(layout_of(',', 1, 0),
                 {{"1\n2,3\n", expected_read({{1, gap, gap}, {2, gap, gap}})}});
}

// Header lines that come again among the data are passed over, where they
// are no rows; everywhere else a line that does not read stops.
TEST(TableParser, PassesOverRepeatedHeaderLines) {
    TableLayout l = layout_of(' ', 3, 2);
    l.header_texts = {"procs ---memory---", " r  b  swpd", "1 2 3"};
    expect_cases(
        l,
        {
            {"procs ---memory---\n r  b  swpd\n1 2 3\nprocs ---memory---\n r  b  swpd  \r\n4 5 6\n",
             expected_read({{1, 2, 3}, {4, 5, 6}})},
            {"procs ---memory---\n r  b  swpd\n1 2 3\n r  b  swpd x\n",
             expected_read({{1, 2, 3}}, not_a_number, 4, 1, "r")},
            {"procs ---memory---\n r  b  swpd\nprocs ---memory\n",
             expected_read({}, not_a_number, 3, 1, "procs")},
            // A header line that reads as a row stays a row.
            {"h\nh\n1 2 3\n", expected_read({{1, 2, 3}})},
            {"h\nh\n r  b  swpd", expected_read({})},
            // After a blank line, the header again begins the next block.
            {"procs ---memory---\n r  b  swpd\n1 2 3\n\n r  b  swpd\n4 5 6\n",
             expected_read({{1, 2, 3}, {1, gap, gap}, {4, 5, 6}})},
        });
}

// Follows one state through three calls on the same text: the output fills up, then there is no
// room at all, then there is room for the rest. Each call starts at the end that the last one
// returned.
TEST(TableParser, ResumesWhenTheOutputIsFull) {
    const TableParser parser(layout_of(',', 3, 1));
    const std::string text = "t,a,b\n1,2,3\n# c\n4,5,6\n,0,0\n7,8,9\n10,11,12";
    double times[4];
    float first[4], second[4];
    SampleOutput out{times, first, second, 2, 0};
    TableState state;
    const char* const last = text.data() + text.size();
    TableParseResult r = parser.parse(text.data(), last, true, state, out);
    EXPECT_EQ(r.stop, ParseStop::none);
    EXPECT_EQ(r.end, text.data() + text.find(",0,0")); // just after the row that filled it
    EXPECT_EQ(out.size, 2u);
    EXPECT_TRUE(state.at_row_start());
    EXPECT_EQ(state.line, 5);
    // No room: every row waits at its last field in use, even one that
    // turns out to have no time.
    r = parser.parse(r.end, last, true, state, out);
    // The parser has taken the empty time and the first 0 with their commas, three bytes, and
    // waits before the last 0. The row is not finished, so it is not yet counted as skipped.
    EXPECT_EQ(r.end, text.data() + text.find(",0,0") + 3);
    EXPECT_EQ(state.skipped, 0);
    EXPECT_FALSE(state.at_row_start());
    // Room for two more samples is enough for the three rows left, because the one without a time
    // takes no slot.
    out.capacity = 4;
    r = parser.parse(r.end, last, true, state, out);
    EXPECT_EQ(r.stop, ParseStop::none);
    EXPECT_EQ(r.end, last);
    EXPECT_EQ(state.skipped, 1);
    EXPECT_EQ(std::vector<double>(times, times + 4), (std::vector<double>{1, 4, 7, 10}));
    EXPECT_EQ(std::vector<float>(second, second + 4), (std::vector<float>{3, 6, 9, 12}));
}

// ---- Random tables against the plain reader ----

// A number as programs write them, some of them hard to convert, with the
// layout's decimal point.
std::string random_number(std::mt19937_64& rng, char decimal) {
    char text[96];
    const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Among these are 2 to the 53rd plus 1, which a double cannot hold, 2 to the 24th plus 1,
    // which a float cannot hold, the largest float, a value too small for a float, and a negative
    // zero. They test rounding and the ends of the range.
    static const char* const hard[] = {"1.152061641216278",
                                       "0.5608422458171844",
                                       "-0.7059401571750641",
                                       "9007199254740993",
                                       "16777217",
                                       "1677.7217",
                                       "0.0000000001",
                                       "99999999.9",
                                       "3.4028235e38",
                                       "1e-50",
                                       "-0",
                                       "00012.5000",
                                       "1234567812345678.5"};
    switch (pick(6)) {
    case 0:
        std::snprintf(text, sizeof text, "%.4f", static_cast<double>(rng() % 100000000) * 1e-4);
        break;
    case 1:
        std::snprintf(text, sizeof text, "%s%.*f", pick(2) ? "-" : "", 1 + pick(6),
                      static_cast<double>(rng() % 10000000) * 1e-6);
        break;
    case 2:
        std::snprintf(text, sizeof text, "%s", hard[pick(sizeof hard / sizeof *hard)]);
        break;
    case 3:
        std::snprintf(text, sizeof text, "%" PRIu64, rng() % 100000);
        break;
    case 4:
        // The exponent lies between -40 and 19, so the value stays below about 5.3e11 and well
        // inside the float range. The exactness test needs this, as it expects no number to stop
        // the reading.
        std::snprintf(text, sizeof text, "%.*g", 1 + pick(12),
                      std::ldexp(static_cast<double>(rng() % 1000000), pick(60) - 40));
        break;
    default:
        std::snprintf(text, sizeof text, "%+.3e", static_cast<double>(rng() % 1000000) - 5e5);
        break;
    }
    std::string s = text;
    // The numbers are printed with a point first, so the decimal comma is put in afterwards. A
    // caller must not ask for it where the comma is also the delimiter.
    if (decimal == ',') std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

// Days go up to 28 only, so that each month has them and the date is valid. The day and the time
// of day are parted by T or by one space, and the fraction has no leading zeros: 7 becomes .7.
std::string random_date_time(std::mt19937_64& rng, bool zoned) {
    char text[64];
    std::snprintf(
        text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d", 1990 + static_cast<int>(rng() % 50),
        1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28), rng() % 2 ? 'T' : ' ',
        static_cast<int>(rng() % 24), static_cast<int>(rng() % 60), static_cast<int>(rng() % 60));
    std::string s = text;
    if (rng() % 2) s += "." + std::to_string(rng() % 1000);
    if (zoned) s += rng() % 2 ? "Z" : "+01:30";
    return s;
}

// A random layout and a text in it: header lines (that may come again),
// comments and blank lines, fields with white space and quotes around them,
// missing values, short and long rows, and now and then a field that stops
// reading.
struct RandomTable {
    TableLayout layout;
    std::string text;
};

RandomTable random_table(std::mt19937_64& rng, int rows) {
    const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    RandomTable t;
    TableLayout& l = t.layout;
    l.format = TableLayout::Format::table;
    const char delimiters[] = {',', ';', '\t', ' '};
    l.syntax.delimiter = delimiters[pick(4)];
    l.syntax.decimal =
        (l.syntax.delimiter == ';' || l.syntax.delimiter == '\t') && pick(2) ? ',' : '.';
    l.syntax.quoted = pick(2);
    l.columns = 1 + pick(6);
    // Now and then no time: the rows are numbered.
    l.time_column = pick(6) == 0 ? -1 : pick(l.columns);
    if (l.time_column < 0) l.time_format = TimeFormat::row;
    l.first_column = l.second_column = -1;
    std::vector<int> others;
    for (int c = 0; c < l.columns; ++c)
        if (c != l.time_column) others.push_back(c);
    std::shuffle(others.begin(), others.end(), rng);
    if (!others.empty() && pick(5)) l.first_column = others[0];
    if (others.size() > 1 && pick(5)) l.second_column = others[1];
    const bool date_times = l.time_column >= 0 && pick(3) == 0;
    const bool zoned = pick(2);
    if (date_times) l.time_format = zoned ? TimeFormat::date_time_zoned : TimeFormat::date_time;
    // Times as people write them, read by a pattern: US dates with a clock
    // (two fields where white space parts them), or times of day alone that
    // pass midnight now and then.
    enum class Written { iso, us_date, clock } written = Written::iso;
    if (date_times && pick(2)) written = pick(2) ? Written::us_date : Written::clock;
    int clock_now = pick(86400);
    if (written != Written::iso) {
        const std::string sample = written == Written::us_date ? "01/31/2024 10:00:00" : "10:00:00";
        l.time_pattern = common_pattern(
            {*time_pattern_of(sample.data(), sample.data() + sample.size(), l.syntax.decimal)});
        l.time_format = written == Written::us_date ? TimeFormat::date_time : TimeFormat::clock;
        if (written == Written::clock && pick(2)) {
            l.day_start = 86400.0 * (10000 + pick(9000));
            l.time_format = TimeFormat::date_time;
        }
        if (written == Written::us_date && l.syntax.delimiter == ' ') {
            l.joined_column = l.time_column;
            l.joined_words = 2;
        }
    }
    l.header_lines = pick(3);
    const char d = l.syntax.delimiter;
    const std::string delimiter(1, d);
    // Of 10000 fields: none, a few, or many.
    const int odd_rate = pick(3) == 0 ? 0 : pick(2) ? 1 + pick(20) : 1 + pick(300);
    const auto field = [&](int column) -> std::string {
        const bool is_time = column == l.time_column;
        if (pick(10000) < odd_rate) {
            static const char* const odd[] = {"x",        "1e39", "1.2.3", "2024-13-01", "inf",
                                              "1e",       "-nan", "--1",   "0x10",       "12:00",
                                              "\"",       "#",    "-Inf",  "Infinity",   "word",
                                              "Average:", "+inf"};
            return odd[pick(sizeof odd / sizeof *odd)];
        }
        if (pick(20) == 0) {
            static const char* const missing[] = {"", "NA", "NaN", "nan", "N/A", "-"};
            return missing[pick(6)];
        }
        const bool in_use = is_time || column == l.first_column || column == l.second_column;
        if (!in_use && pick(4) == 0) {
            // Text where no number is read: with delimiters inside quotes.
            return l.syntax.quoted ? "\"a" + delimiter + " b\"\"c\"" : "ok";
        }
        std::string s = is_time && date_times ? random_date_time(rng, zoned)
                                              : random_number(rng, l.syntax.decimal);
        if (is_time && written == Written::us_date) {
            char text[32];
            std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", 1 + pick(12),
                          1 + pick(28), 1990 + pick(50), pick(24), pick(60), pick(60));
            s = text;
        } else if (is_time && written == Written::clock) {
            // On by up to an hour, now and then back a little or past midnight.
            clock_now = (clock_now + pick(3600) - (pick(10) == 0 ? 1800 : 0) + 86400) % 86400;
            char text[16];
            std::snprintf(text, sizeof text, "%02d:%02d:%02d", clock_now / 3600,
                          clock_now / 60 % 60, clock_now % 60);
            s = text;
        }
        if (d == ' ' && s.find(' ') != std::string::npos && pick(4) == 0) s[s.find(' ')] = 'T';
        return s;
    };
    const auto padded = [&](std::string s) {
        if (l.syntax.quoted && pick(8) == 0 && s.find('"') == std::string::npos)
            s = "\"" + s + "\"";
        if (d != ' ' && pick(15) == 0) s = (pick(2) ? " " : "\t") + s + (pick(2) ? " " : "");
        return s;
    };
    const std::string sep = d == ' ' ? " " : delimiter;
    std::vector<std::string> headers;
    for (int h = 0; h < l.header_lines; ++h) {
        std::string line;
        for (int c = 0; c < l.columns; ++c) {
            if (c > 0) line += sep;
            line += pick(6) == 0 ? std::to_string(c) : "name" + std::to_string(c);
        }
        headers.push_back(line);
        l.header_texts.push_back(line);
    }
    const auto blank_or_comment = [&]() -> std::string {
        static const char* const lines[] = {"", " ", "\t\r", "# comment", "%", "#1,2,3", " \r"};
        return lines[pick(7)];
    };
    for (const std::string& h : headers) {
        if (pick(4) == 0) t.text += blank_or_comment() + "\n";
        t.text += h + "\n";
    }
    for (int r = 0; r < rows; ++r) {
        if (pick(30) == 0) {
            t.text += blank_or_comment() + "\n";
            continue;
        }
        if (!headers.empty() && pick(40) == 0) {
            t.text += headers[static_cast<std::size_t>(pick(static_cast<int>(headers.size())))] +
                      (pick(3) == 0 ? " \r\n" : "\n");
            continue;
        }
        int fields = l.columns;
        if (pick(20) == 0) fields = pick(l.columns + 3);
        std::string line = d == ' ' && pick(6) == 0 ? "  " : "";
        for (int c = 0; c < fields; ++c) {
            if (c > 0) line += d == ' ' ? (pick(5) ? " " : pick(2) ? "\t" : "   ") : delimiter;
            line += padded(field(c));
        }
        if (d != ' ' && pick(30) == 0) line += delimiter; // a delimiter at the end
        t.text += line + (pick(6) == 0 ? "\r\n" : "\n");
    }
    if (!t.text.empty() && pick(3) == 0) t.text.pop_back(); // no line feed at the end
    return t;
}

// Short tables, cut at every byte and into pieces of one byte.
TEST(TableParser, AgreesWithThePlainReaderOnShortRandomTables) {
    // The fixed seed makes a failure repeatable. The tables have 1 to 5 rows to keep them short,
    // because each is parsed again for each cut.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 600; ++i) {
        const RandomTable t = random_table(rng, 1 + static_cast<int>(rng() % 5));
        const TableParser parser(t.layout);
        ASSERT_EQ(check_every_cut(parser, t.text, table_read(t.text, t.layout)), "");
    }
}

// Rows of one shape, often enough that the quick way reads them by their
// shape alone, then one row that differs from it by one byte changed, put in
// or taken out, then the rows of the first shape again: for every delimiter,
// decimal commas, quotes, one channel, leading gaps and a field not in use,
// whole and in pieces, as the plain reader reads them.
TEST(TableParser, RowsThatLeaveTheShapeOfTheRowsBeforeAreReadAsAlways) {
    struct Base {
        char delimiter;
        char decimal;
        bool quoted;
        int columns;
        std::string row;
    };
    const Base bases[] = {{',', '.', false, 3, "12.5,-0.125,3.75\n"},
                          {';', ',', false, 3, "12,5;-0,125;3,75\r\n"},
                          {'\t', '.', false, 2, "1677.7216\t2.12345\n"},
                          {' ', '.', false, 3, "  0.5 1 -2\n"},
                          {',', '.', true, 3, "\"12.5\",\"-0.125\",\"3.75\"\n"},
                          {',', '.', false, 4, "12.5,-0.125,3.75,99\n"}};
    const std::string others = std::string("7x-+.,; \"\t\r\n#") + '\0';
    std::mt19937_64 rng(13);
    for (const Base& base : bases) {
        TableLayout layout = layout_of(base.delimiter, base.columns);
        layout.syntax.decimal = base.decimal;
        layout.syntax.quoted = base.quoted;
        const TableParser parser(layout);
        std::vector<std::string> rows;
        for (std::size_t i = 0; i < base.row.size(); ++i) {
            rows.push_back(base.row.substr(0, i) + base.row.substr(i + 1));
            for (const char c : others) {
                std::string changed = base.row;
                changed[i] = c;
                if (changed != base.row) rows.push_back(changed);
                rows.push_back(base.row.substr(0, i) + c + base.row.substr(i));
            }
        }
        for (const std::string& row : rows) {
            std::string text;
            for (int i = 0; i < 40; ++i) text += base.row;
            text += row;
            for (int i = 0; i < 40; ++i) text += base.row;
            const ReferenceRead expected = table_read(text, layout);
            ASSERT_EQ(check(text, parse_whole(parser, text), expected), "");
            std::vector<std::size_t> cuts;
            for (std::size_t at = 0; at < text.size();) {
                at += 1 + rng() % 300;
                if (at < text.size()) cuts.push_back(at);
            }
            ASSERT_EQ(check(text,
                            parse_in_pieces(parser, text, cuts, [&] { return 1 + rng() % 100; }),
                            expected),
                      "");
        }
    }
}

// Long tables, where the quick way reads most rows, cut into random pieces
// with random room.
TEST(TableParser, AgreesWithThePlainReaderOnLongRandomTables) {
    std::mt19937_64 rng(2024);
    for (int i = 0; i < 300; ++i) {
        const RandomTable t = random_table(rng, 50 + static_cast<int>(rng() % 800));
        const TableParser parser(t.layout);
        const ReferenceRead expected = table_read(t.text, t.layout);
        std::vector<std::size_t> cuts;
        for (std::size_t at = 0; at < t.text.size();) {
            // Each step is at least 1, so the cuts rise. Three in four pieces may be up to 4096
            // bytes long and the others up to 64, which mixes long runs of rows with cuts close
            // together.
            at += 1 + rng() % (rng() % 4 ? 4096 : 64);
            if (at < t.text.size()) cuts.push_back(at);
        }
        // A third of the tables get little room, at most 1 to 40 samples a call, so the output
        // often fills in the middle of a piece. The room drawn below may also be 0.
        const std::size_t most_room = rng() % 3 ? 1000 : 1 + rng() % 40;
        ASSERT_EQ(check(t.text, parse_whole(parser, t.text), expected), "");
        ASSERT_EQ(
            check(t.text,
                  parse_in_pieces(parser, t.text, cuts, [&] { return rng() % (most_room + 1); }),
                  expected),
            "");
    }
}

// Every number of a long regular table, read the quick way, against the
// exact conversion of its text: for every delimiter and decimal point.
TEST(TableParser, ConvertsEveryNumberExactly) {
    std::mt19937_64 rng(5);
    for (const auto& [delimiter, decimal] :
         {std::pair{',', '.'}, {';', '.'}, {';', ','}, {'\t', '.'}, {'\t', ','}, {' ', '.'}}) {
        TableLayout l = layout_of(delimiter, 3, 1);
        l.syntax.decimal = decimal;
        // The tokens are kept in reading order, three to a row, so a token's index tells its row
        // and column later.
        std::vector<std::string> tokens;
        std::string text = "t,a,b\n";
        for (int row = 0; row < 20000; ++row) {
            for (int k = 0; k < 3; ++k) {
                const std::string token = random_number(rng, decimal);
                tokens.push_back(token);
                text += token;
                text += k < 2 ? std::string(1, delimiter) : "\n";
            }
        }
        const TableParser parser(l);
        const Parsed parsed = parse_whole(parser, text);
        ASSERT_EQ(parsed.broke, "");
        ASSERT_EQ(parsed.read.stop, ParseStop::none) << parsed.read.stop_text;
        // One sample for each row must hold before the index arithmetic below: a dropped row would
        // set every later number against the wrong token.
        ASSERT_EQ(parsed.read.times.size() * 3, tokens.size());
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            std::string token = tokens[i];
            // The direct conversion gets a point whatever the layout's decimal is. Changing each
            // comma is right, as a token has no other.
            std::replace(token.begin(), token.end(), ',', '.');
            SCOPED_TRACE(token);
            const char* const b = token.data();
            const char* const e = b + token.size();
            // Token 7, for example, is in row 2 (7 / 3) and column 1 (7 % 3), so it is compared
            // with first[2].
            if (i % 3 == 0) {
                // Comparing bits also tells -0 from 0, which compare equal as numbers.
                ASSERT_EQ(bits(parsed.read.times[i / 3]), bits(convert_double(b, e).value));
            } else {
                const float got = i % 3 == 1 ? parsed.read.first[i / 3] : parsed.read.second[i / 3];
                // The expected float is converted straight from the text. Going by way of a double
                // could round twice and end one step off.
                ASSERT_EQ(bits(got), bits(convert_float(b, e).value));
            }
        }
    }
}

// The parallel reader's guess: a block that starts after a line feed, parsed
// on its own from TableState::at_line_start(), gives what reading on to it
// gives, wherever the state there is at a row's start (lines counted from
// the block's start, rows skipped from 0, and rows numbered from 1 where the
// table has no time).
TEST(TableParser, BlocksThatStartAtALineReadAlone) {
    std::mt19937_64 rng(77);
    int guesses = 0;
    for (int i = 0; i < 300; ++i) {
        const RandomTable t = random_table(rng, 20 + static_cast<int>(rng() % 200));
        const TableParser parser(t.layout);
        const std::string& text = t.text;
        std::size_t cut = text.find('\n', rng() % (text.size() + 1));
        if (cut == std::string::npos) continue;
        ++cut;
        const std::size_t room = text.size() + 1;
        std::vector<double> times(room);
        std::vector<float> first(room), second(room);
        // On from the start, to the cut and past it.
        SampleOutput out{times.data(), first.data(), second.data(), room, 0};
        TableState state;
        const TableParseResult head =
            parser.parse(text.data(), text.data() + cut, false, state, out);
        if (head.stop != ParseStop::none || head.end != text.data() + cut || !state.at_row_start())
            continue;
        const TableState at_cut = state;
        const std::size_t before = out.size;
        const TableParseResult on =
            parser.parse(text.data() + cut, text.data() + text.size(), true, state, out);
        // The block alone.
        std::vector<double> block_times(room);
        std::vector<float> block_first(room), block_second(room);
        SampleOutput block{block_times.data(), block_first.data(), block_second.data(), room, 0};
        TableState guess = TableState::at_line_start();
        const TableParseResult alone =
            parser.parse(text.data() + cut, text.data() + text.size(), true, guess, block);
        // A blank line before the block's first row breaks the line after the
        // rows before the block, which the guess cannot know of.
        if (guess.blank_first && at_cut.rows > 0) continue;
        // Times of day count the days from the first row: a block after a
        // midnight, or that starts with one, is read anew (TableFormat).
        if (parser.counts_days() &&
            (at_cut.day != 0 || (at_cut.last_clock >= 0.0 && guess.first_clock >= 0.0 &&
                                 guess.first_clock < at_cut.last_clock - 43200.0)))
            continue;
        ++guesses;
        ASSERT_EQ(block.size, out.size - before) << shown(text);
        // Rows numbered on from those before the block.
        const double shift = parser.numbers_rows() ? static_cast<double>(at_cut.rows) : 0.0;
        for (std::size_t k = 0; k < block.size; ++k) {
            ASSERT_EQ(bits(shift == 0.0 ? block_times[k] : block_times[k] + shift),
                      bits(times[before + k]));
            ASSERT_EQ(bits(block_first[k]), bits(first[before + k]));
            ASSERT_EQ(bits(block_second[k]), bits(second[before + k]));
        }
        EXPECT_EQ(alone.stop, on.stop);
        EXPECT_EQ(alone.stop_column, on.stop_column);
        EXPECT_EQ(alone.stop_text, on.stop_text);
        EXPECT_EQ(alone.stop == ParseStop::none ? 0 : alone.stop_line + at_cut.line, on.stop_line);
        EXPECT_EQ(guess.line + at_cut.line, state.line);
        EXPECT_EQ(guess.skipped + at_cut.skipped, state.skipped);
    }
    EXPECT_GT(guesses, 100);
}

} // namespace
