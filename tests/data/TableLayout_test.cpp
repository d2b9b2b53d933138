#include "data/TableLayout.h"

#include "data/OriginalParser.h"
#include "data/TableParser.h"
#include "support/fixtures.h"
#include "support/measurement_reference.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double gap = std::numeric_limits<double>::quiet_NaN();
using Sample = std::array<double, 3>;
using Strings = std::vector<std::string>;
constexpr auto original = TableLayout::Format::original;
constexpr auto table = TableLayout::Format::table;

std::string file_text(const std::string& name) {
    std::ifstream in(fixture(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The whole text read as the layout says: by the original format's parser or
// by the table parser, with room for every sample.
ReferenceRead read_as(const std::string& text, const TableLayout& layout) {
    const std::size_t room = text.size() + 1;
    ReferenceRead r{std::vector<double>(room), std::vector<float>(room), std::vector<float>(room),
                    ParseStop::none, 0};
    SampleOutput out{r.times.data(), r.first.data(), r.second.data(), room, 0};
    const char* const last = text.data() + text.size();
    if (layout.format == original) {
        ParseState state;
        const ParseResult p = parse_original(text.data(), last, true, state, out);
        r.stop = p.stop;
        r.stop_line = p.stop_line;
        r.skipped = state.skipped;
    } else {
        TableState state;
        const TableParseResult p = TableParser(layout).parse(text.data(), last, true, state, out);
        r.stop = p.stop;
        r.stop_line = p.stop_line;
        r.stop_column = p.stop_column;
        r.stop_text = p.stop_text;
        r.skipped = state.skipped;
    }
    r.times.resize(out.size);
    r.first.resize(out.size);
    r.second.resize(out.size);
    return r;
}

bool same(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

void expect_samples(const ReferenceRead& got, const std::vector<Sample>& want) {
    ASSERT_EQ(got.times.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("sample " + std::to_string(i));
        EXPECT_EQ(got.times[i], want[i][0]);
        EXPECT_TRUE(same(got.first[i], static_cast<float>(want[i][1])))
            << got.first[i] << " for " << want[i][1];
        EXPECT_TRUE(same(got.second[i], static_cast<float>(want[i][2])))
            << got.second[i] << " for " << want[i][2];
    }
}

// One small file of each kind that people have, what its layout is, and what
// reading it by that layout gives.
TEST(TableLayout, DetectsTheLayoutsOfFilesPeopleHave) {
    const struct Case {
        const char* file;
        TableLayout::Format format;
        char delimiter, decimal;
        bool quoted;
        int header_lines, columns;
        Strings names, units;
        int time, first, second;
        TimeFormat time_format;
        std::vector<Sample> samples;
        long long skipped;
    } cases[] = {
        {"table_oscilloscope.csv",
         table,
         ',',
         '.',
         false,
         2,
         3,
         {"time", "CH1", "CH2"},
         {"s", "V", "V"},
         0,
         1,
         2,
         TimeFormat::number,
         {{-0.0010, 0.120, -0.50}, {-0.0005, 0.160, -0.25}, {0, 0.2, 0}, {0.0005, 0.16, 0.25}},
         0},
        {"table_semicolon_decimal_comma.csv",
         table,
         ';',
         ',',
         false,
         2,
         3,
         {"Zeit", "Kanal A", "Kanal B"},
         {"ms", "V", "V"},
         0,
         1,
         2,
         TimeFormat::number,
         {{0, 1.25, -0.5}, {0.5, 1.5, -0.25}, {1, 1.75, 0}},
         0},
        // R's row names, "1", "2", ..., are the first column: the time.
        {"table_r_write_csv.csv",
         table,
         ',',
         '.',
         true,
         1,
         7,
         {"", "Ozone", "Solar.R", "Wind", "Temp", "Month", "Day"},
         {},
         0,
         1,
         2,
         TimeFormat::number,
         {{1, 41, 190}, {2, 36, 118}, {3, 12, 149}, {4, 18, 313}, {5, gap, gap}, {6, 28, gap}},
         0},
        {"table_pandas.csv",
         table,
         ',',
         '.',
         false,
         1,
         3,
         {"time", "ch_a", "ch_b"},
         {},
         0,
         1,
         2,
         TimeFormat::number,
         {{0, 1.5, gap}, {0.5, gap, 2.5}, {1, 1.75, 3}, {1.5, 2, 3.25}},
         0},
        {"table_datetimes.tsv",
         table,
         '\t',
         '.',
         false,
         1,
         3,
         {"timestamp", "temperature", "humidity"},
         {},
         0,
         1,
         2,
         TimeFormat::date_time_zoned,
         {{1704448800, 21.5, 40},
          {1704448810, gap, 41},
          {1704448820, 21.7, gap},
          {1704448840, 21.9, 43}},
         1},
        {"table_commented_two_columns.txt",
         table,
         ' ',
         '.',
         false,
         1,
         2,
         {"time", "voltage"},
         {},
         0,
         1,
         -1,
         TimeFormat::number,
         {{0, 0.12, gap},
          {0.004, 0.15, gap},
          {0.008, 0.11, gap},
          {0.008, gap, gap},
          {0.012, -0.05, gap}},
         0},
        {"table_four_columns.txt",
         table,
         ' ',
         '.',
         false,
         1,
         4,
         {"t", "a", "b", "c"},
         {},
         0,
         1,
         2,
         TimeFormat::number,
         {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}},
         0},
        // The date and the time of day are one column, named by the zone;
        // the repeated header lines are passed over.
        {"table_vmstat.txt",
         table,
         ' ',
         '.',
         false,
         2,
         18,
         {"r", "b", "swpd", "free", "buff", "cache", "si", "so", "bi", "bo", "in", "cs", "us", "sy",
          "id", "wa", "st", "UTC"},
         {},
         17,
         0,
         1,
         TimeFormat::date_time,
         {{1704448800, 1, 0}, {1704448801, 0, 0}, {1704448802, 2, 1}},
         0},
        // A first line of numbers in a table is data.
        {"table_headerless.txt",
         table,
         ' ',
         '.',
         false,
         0,
         2,
         {},
         {},
         0,
         1,
         -1,
         TimeFormat::number,
         {{0, 1.5, gap}, {0.25, 1.75, gap}, {0.5, 2, gap}},
         0},
        {"table_original.txt",
         original,
         ' ',
         '.',
         false,
         0,
         0,
         {},
         {},
         0,
         -1,
         -1,
         TimeFormat::number,
         {{0, 0.5, -1.25}, {0.5, gap, -1}, {1, 1.5, gap}, {1.5, 2, 2.5}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = file_text(c.file);
        ASSERT_FALSE(text.empty());
        const DetectedLayout d = detect_layout(text, true);
        ASSERT_FALSE(d.error);
        const TableLayout& l = d.layout;
        EXPECT_EQ(l.format, c.format);
        if (c.format == table) {
            EXPECT_EQ(l.syntax.delimiter, c.delimiter);
            EXPECT_EQ(l.syntax.decimal, c.decimal);
            EXPECT_EQ(l.syntax.quoted, c.quoted);
            EXPECT_EQ(l.header_lines, c.header_lines);
            EXPECT_EQ(l.columns, c.columns);
            EXPECT_EQ(l.names, c.names);
            EXPECT_EQ(l.units, c.units);
            EXPECT_EQ(l.time_column, c.time);
            EXPECT_EQ(l.first_column, c.first);
            EXPECT_EQ(l.second_column, c.second);
            EXPECT_EQ(l.time_format, c.time_format);
        }
        const ReferenceRead got = read_as(text, l);
        EXPECT_EQ(got.stop, ParseStop::none) << got.stop_line << ": " << got.stop_text;
        EXPECT_EQ(got.skipped, c.skipped);
        expect_samples(got, c.samples);
        // The plain reader agrees.
        if (c.format == table) {
            const ReferenceRead plain = table_read(text, l);
            EXPECT_EQ(plain.stop, ParseStop::none);
            EXPECT_EQ(plain.skipped, c.skipped);
            expect_samples(plain, c.samples);
        }
    }
}

// The original format stays for texts whose lines after the first hold three
// numbers; a text it would misread or refuse at once is a table.
TEST(TableLayout, KeepsTheOriginalFormatWhereItReadsAsMeant) {
    const struct {
        const char* text;
        bool whole;
        TableLayout::Format format;
    } cases[] = {
        {"", true, original},
        {"t V1 V2", true, original},
        {"t V1 V2\n", false, original},
        {"0,1,2", true, original}, // one line: the header, whatever it holds
        {"t V1 V2\n0 1 2\n", true, original},
        {"# made by a logger\n0 1 2\n1 2 3\n", true, original},
        {"t\n0 1 2\n\n# a comment\n1 2 3\n% another\n", true, original},
        {"t\n0 nan 2\n1 NA NaN\n", true, original},
        {"t\r\n0 1 2\r\n1 2 3\r\n", true, original},
        {"t\n0 1 2\n4 5 x\n", true, original},    // a later stop stays as it is
        {"t\n0 1 2\n1 2 3\n4 5", true, original}, // the last sample ends early
        {"t\n0 1 2\n1 2 3\n4 5\n", true, original},
        {"t\n0 1 2\n1 2 3\n4 5", false, original}, // the last line may go on
        {"t\n0 1 2\n4 5\n6 7 8\n", true, table},   // misread: a line of two
        {"t\n0 1 2\n4 5\n", false, table},         // more may follow
        {"t\n0 1\n1 2\n", true, table},
        {"t\n0 1 2 3\n", true, table},
        {"t\n0 1 2 3 4 5\n", true, table},
        {"t\n0 1 2\n3\n", true, original}, // the last line may end a sample early
        {"t\n0 1 2\n3\n", false, table},
        {"t\n1 2 1e39\n", true, table},
        {"t\n1 2 inf\n", true, table},
        {"t\n0,1,2\n1,2,3\n", true, table},
        {"t;a;b\n0;1,5;2\n", true, table},
        {"t\n2024-01-05 1 2\n", true, table},
        {"# comment\nt V1 V2\n0 1 2\n", true, table}, // its header is the comment
        {"# t x y\n0 1 2\n1 2 3\n", true, table},     // numpy's names
        {"t x\n0 1 2\n1 2 3\n", true, table},         // R's names of the last two
        {"0 1 -Inf\n1 2 3\n", true, table},           // Octave's headerless Inf
        {"t\n1 2 -nan\n", true, table},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detect_layout(c.text, c.whole).layout.format, c.format)
            << "\"" << shown(c.text) << "\"" << (c.whole ? "" : " and more");
    }
}

// Delimiter, decimal point, quoting, header lines, names and units of small
// tables.
TEST(TableLayout, ReadsTheSyntaxAndTheHeader) {
    const struct {
        const char* text;
        char delimiter, decimal;
        bool quoted;
        int header_lines, columns;
        Strings names, units;
    } cases[] = {
        {"a,b\n1,2\n", ',', '.', false, 1, 2, {"a", "b"}, {}},
        {"Time (s), Voltage (V)\n0.1, 1.5\n0.2, 1.6\n",
         ',',
         '.',
         false,
         1,
         2,
         {"Time (s)", "Voltage (V)"},
         {"s", "V"}},
        {"a\tb c\n1.5\t2\n", '\t', '.', false, 1, 2, {"a", "b c"}, {}},
        {"a\tb\n1,5\t2,25\n", '\t', ',', false, 1, 2, {"a", "b"}, {}},
        {"a;b\n1.5;2\n", ';', '.', false, 1, 2, {"a", "b"}, {}},
        {"a;b;c\n1;2;3\n", ';', '.', false, 1, 3, {"a", "b", "c"}, {}},
        // Commas in numbers with ';' apart: decimal commas; a comma as the
        // delimiter has no decimal comma.
        {"1;2,5;3\n2;3,5;4\n", ';', ',', false, 0, 3, {}, {}},
        {"1,5,3\n2,5,4\n", ',', '.', false, 0, 3, {}, {}},
        {"\"t\",\"a, b\"\n\"1\",2\n", ',', '.', true, 1, 2, {"t", "a, b"}, {}},
        {"\"say \"\"hi\"\"\" x\n1 2\n", ' ', '.', true, 1, 2, {"say \"hi\"", "x"}, {}},
        {"x y\n(ms) [V]\n1 2\n", ' ', '.', false, 2, 2, {"x", "y"}, {"ms", "V"}},
        {"title\nx,y\ns,V\n1,2\n", ',', '.', false, 3, 2, {"x", "y"}, {"s", "V"}},
        // A line of more text than numbers is a header line; its numbers
        // name nothing.
        {"Sequence,Volt,Volt,-6e-3,2e-6\n0,1,2,7,8\n",
         ',',
         '.',
         false,
         1,
         5,
         {"Sequence", "Volt", "Volt", "", ""},
         {}},
        {"X,CH1,CH2,Start,Increment\n0,1,2\n1,2,3\n", ',', '.', false, 1, 3, {}, {}},
        // A delimiter at the ends of lines starts no column.
        {"t,a,\n1,2,\n", ',', '.', false, 1, 2, {"t", "a"}, {}},
        // Comment and blank lines are no header lines.
        {"# c\n\nt a\n# c\n\n1 2\n", ' ', '.', false, 1, 2, {"t", "a"}, {}},
        // As many columns as the longest row; names for as many as most
        // rows have, or for all, or for all but the first (row names).
        {"t a\n1 2\n3 4 5\n6 7 8\n", ' ', '.', false, 1, 3, {"", "t", "a"}, {}},
        {"\"x\" \"y\"\n\"1\" 5 6\n\"2\" 7 8\n", ' ', '.', true, 1, 3, {"", "x", "y"}, {}},
        {"       a    b\n0  1.0  2.0\n1  3.0  4.0\n", ' ', '.', false, 1, 3, {"", "a", "b"}, {}},
        // Names in a comment line right above the data, where no header
        // line gives them; the last of several.
        {"# t ecg_mV\n0 1\n1 2\n", ' ', '.', false, 0, 2, {"t", "ecg_mV"}, {"", "mV"}},
        {"# made by numpy\n# units: s, m\n# t\td\n0\t1\n", '\t', '.', false, 0, 2, {"t", "d"}, {}},
        {"# host;interval;timestamp;CPU\nvm;1;1798895392;-1\n",
         ';',
         '.',
         false,
         0,
         4,
         {"host", "interval", "timestamp", "CPU"},
         {}},
        // A second header line is units only where it looks like units;
        // otherwise it is part of the names.
        {"Temperature,Humidity\ninside,outside\n1,2\n",
         ',',
         '.',
         false,
         2,
         2,
         {"Temperature inside", "Humidity outside"},
         {}},
        {"t,p\ns,%\n1,2\n", ',', '.', false, 2, 2, {"t", "p"}, {"s", "%"}},
        {"t,Leistung [kW],T (°C),ecg_mV,cpu_user\n0,1,2,3,4\n",
         ',',
         '.',
         false,
         1,
         5,
         {"t", "Leistung [kW]", "T (°C)", "ecg_mV", "cpu_user"},
         {"", "kW", "°C", "mV", ""}},
        // Control characters never reach a name; Latin-1 is made UTF-8.
        {"t,\x1B[2Ja,T (\xB0"
         "C)\n0,1,2\n",
         ',',
         '.',
         false,
         1,
         3,
         {"t", "?[2Ja",
          "T (\xC2\xB0"
          "C)"},
         {"", "",
          "\xC2\xB0"
          "C"}},
        // Veusz's descriptor names every column, its error columns too.
        {"descriptor x(numeric),+- y,+,-\n1 0.1 2 0.2 0.3\n",
         ' ',
         '.',
         false,
         1,
         5,
         {"x", "x +-", "y", "y +", "y -"},
         {}},
        // Tabs and spaces mixed are one white space.
        {"t\ta b c\n0\t1 2 3\n1\t2 3 4\n", ' ', '.', false, 1, 4, {"t", "a", "b", "c"}, {}},
        {"t a b\n0 1 2\n1\n2\n", ' ', '.', false, 1, 3, {"t", "a", "b"}, {}},
        {"t,a\ns,V\n0,1\n1,2,3\n2,3\n", ',', '.', false, 2, 3, {"t", "a", ""}, {"s", "V", ""}},
        // A line with a number under the names is a row written wrong, not
        // units, nor more of the names; a line of words is more of them.
        {"t,a\n0,1x\n1,2\n", ',', '.', false, 1, 2, {"t", "a"}, {}},
        {"t,a\n0,1x\n", ',', '.', false, 1, 2, {"t", "a"}, {}},
        {"Zeit;Wert\n0;1.234,5\n1;2\n", ';', ',', false, 1, 2, {"Zeit", "Wert"}, {}},
        {"t,a\nleft,right\n0,1\n", ',', '.', false, 2, 2, {"t left", "a right"}, {}},
        // Rows that end with the delimiter under a header of one field more.
        {"t,a,b\n0,1,\n1,2,\n", ',', '.', false, 1, 3, {"t", "a", "b"}, {}},
        {"t,a\n0,1,\n1,2,\n", ',', '.', false, 1, 2, {"t", "a"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shown(c.text));
        const TableLayout l = detect_layout(c.text, true).layout;
        ASSERT_EQ(l.format, table);
        EXPECT_EQ(l.syntax.delimiter, c.delimiter);
        EXPECT_EQ(l.syntax.decimal, c.decimal);
        EXPECT_EQ(l.syntax.quoted, c.quoted);
        EXPECT_EQ(l.header_lines, c.header_lines);
        EXPECT_EQ(l.columns, c.columns);
        EXPECT_EQ(l.names, c.names);
        EXPECT_EQ(l.units, c.units);
    }
}

// In tables apart by ';' or tabs both '.' and ',' are decimal points, unless
// a number groups its digits: then only the point after the groups is.
TEST(TableLayout, ReadsBothDecimalPointsWhereNoDigitsAreGrouped) {
    const struct {
        const char* text;
        char decimal;
        bool both;
    } cases[] = {
        {"a;b\n1.5;2\n2;2,5\n", '.', true},
        {"a;b\n1,5;2\n2;2,5\n", ',', true},
        {"a\tb\n1,5\t2\n2\t2.5\n", '.', true},
        {"a;b\n1;2\n", '.', true},
        {"a;b\n1;2.034,5\n2;2,5\n", ',', false},
        {"a\tb\n1\t2,034.5\n2\t2,5\n", '.', false},
        // Apart by commas or white space, the point alone.
        {"a,b\n1.5,2\n", '.', false},
        {"a b\n1.5 2\n", '.', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shown(c.text));
        const TableLayout l = detect_layout(c.text, true).layout;
        EXPECT_EQ(l.syntax.decimal, c.decimal);
        EXPECT_EQ(l.syntax.both_decimals, c.both);
    }
}

// The time is the first column, or the first column of date-times; the
// channels are the next columns of numbers, text and date-times passed over.
TEST(TableLayout, FindsTheTimeAndTheChannels) {
    const struct {
        const char* text;
        int time, first, second;
        TimeFormat format;
    } cases[] = {
        {"t,a,b\n0,1,2\n", 0, 1, 2, TimeFormat::number},
        {"t a\n0 1\n", 0, 1, -1, TimeFormat::number},
        // One column, or a first column that goes back unnamed, or of
        // text: no time, the rows numbered.
        {"t\n0\n1\n", -1, 0, -1, TimeFormat::row},
        {"a,b\n3,1\n2,2\n1,3\n", -1, 0, 1, TimeFormat::row},
        {"name,a,b\nfoo,1,2\nbar,3,4\n", -1, 1, 2, TimeFormat::row},
        {"1\n-2\n0.5\n", -1, 0, -1, TimeFormat::row},
        // Named as a time it is the time, wherever it goes; unnamed, where it
        // never goes back (within each block).
        {"x,y\n3,1\n2,2\n", 0, 1, -1, TimeFormat::number},
        {"Time (s),y\n3,1\n2,2\n", 0, 1, -1, TimeFormat::number},
        {"1 5\n2 6\n2 7\n", 0, 1, -1, TimeFormat::number},
        {"1 5\n2 6\n\n0 7\n1 8\n", 0, 1, -1, TimeFormat::number},
        // Named as an epoch, with seconds or milliseconds of 1990 to 2100.
        {"timestamp,v\n1798895392,1\n1798895393,2\n", 0, 1, -1, TimeFormat::epoch},
        {"n,unix_ms,v\n7,1798895392000,1\n3,1798895392500,2\n", 1, 0, 2, TimeFormat::epoch},
        {"timestamp,v\n5,1\n6,2\n", 0, 1, -1, TimeFormat::number},
        // Times as people write them.
        {"time,v\n23:59:58,1\n00:00:01,2\n", 0, 1, -1, TimeFormat::clock},
        {"date,v\n2/27/2003,1\n2/28/2003,2\n", 0, 1, -1, TimeFormat::date_time},
        {"d;t;v\n27.02.2003;14:03:05;1\n", 0, 2, -1, TimeFormat::date_time},
        {"t;v\n2027-01-02 11:24:42 UTC;1\n", 0, 1, -1, TimeFormat::date_time_zoned},
        {"[1798889081.804672] 1 2\n[1798889082.804672] 3 4\n", 0, 1, 2, TimeFormat::epoch},
        {"t,s,a,b\n0,ok,1,2\n", 0, 2, 3, TimeFormat::number},
        // Columns of mostly numbers: a stray word leaves a channel a channel.
        {"t,a,b\n0,1,2\n1,x,3\n2,3,4\n", 0, 1, 2, TimeFormat::number},
        {"t,a,b\n0,x,2\n1,y,3\n2,3,4\n", 0, 2, -1, TimeFormat::number},
        // No number in a: a channel of gaps, not one left out.
        {"t,a,b\n0,NA,2\n1,,3\n", 0, 1, 2, TimeFormat::number},
        {"t,a,b\n0,inf,2\n1,,3\n", 0, 1, 2, TimeFormat::number},
        {"t,a,b\n0,,\n1,,\n", 0, 1, 2, TimeFormat::number},
        // Numbers written wrong, which no word starts, are a channel, where
        // reading stops.
        {"t,a,b\n0,1\"2\",2\n1,,3\n", 0, 1, 2, TimeFormat::number},
        // A column of words is none.
        {"t,a,b\n0,x,2\n1,,3\n", 0, 2, -1, TimeFormat::number},
        {"n,when,a\n1,2024-01-05T10:00:00,1.5\n", 1, 0, 2, TimeFormat::date_time},
        {"when,a\n2024-01-05 10:00:00+01:00,1.5\n", 0, 1, -1, TimeFormat::date_time_zoned},
        {"2024-01-05 10:00:00 1 2\n2024-01-05 10:00:01 3 4\n", 0, 1, 2, TimeFormat::date_time},
        {"2024-01-05T10:00:00Z;1,5\n2024-01-05T10:00:01Z;2\n", 0, 1, -1,
         TimeFormat::date_time_zoned},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shown(c.text));
        const TableLayout l = detect_layout(c.text, true).layout;
        ASSERT_EQ(l.format, table);
        EXPECT_EQ(l.time_column, c.time);
        EXPECT_EQ(l.clock_column, std::string(c.text).rfind("d;t;v", 0) == 0 ? 1 : -1);
        EXPECT_EQ(l.milliseconds, std::string(c.text).find("unix_ms") != std::string::npos);
        EXPECT_EQ(l.first_column, c.first);
        EXPECT_EQ(l.second_column, c.second);
        EXPECT_EQ(l.time_format, c.format);
    }
}

TEST(TableLayout, FollowsTheColumnsChosen) {
    const std::string text = "time,CH1,CH2,CH3,Note\n0,1,2,3,x\n";
    const struct {
        ColumnChoice choice;
        int time, first, second;
        std::optional<ColumnError::Reason> error;
    } cases[] = {
        {{"", "", ""}, 0, 1, 2, {}},
        {{"", "4", ""}, 0, 3, 1, {}},
        {{"", "", "CH3"}, 0, 1, 3, {}},
        {{"", "CH3", "CH1"}, 0, 3, 1, {}},
        {{"", "ch2", "5"}, 0, 2, 4, {}}, // any case where no name is as written; any column
        {{"CH3", "", ""}, 3, 0, 1, {}},  // the former time is a column of numbers
        {{"2", "1", ""}, 1, 0, 2, {}},
        {{"Time", "CH2", ""}, 0, 2, 1, {}},
        {{"", "6", ""}, 0, 0, 0, ColumnError::Reason::no_such_column},
        {{"", "0", ""}, 0, 0, 0, ColumnError::Reason::no_such_column},
        {{"", "", "CH4"}, 0, 0, 0, ColumnError::Reason::no_such_column},
        {{"", "99999999999999999999", ""}, 0, 0, 0, ColumnError::Reason::no_such_column},
        {{"seconds", "2", ""}, 0, 0, 0, ColumnError::Reason::no_such_column},
        {{"", "time", ""}, 0, 0, 0, ColumnError::Reason::time_column},
        {{"", "1", ""}, 0, 0, 0, ColumnError::Reason::time_column},
        {{"CH1", "", "2"}, 0, 0, 0, ColumnError::Reason::time_column},
        {{"", "CH2", "3"}, 0, 0, 0, ColumnError::Reason::chosen_twice},
        // Only the channels named, when the user names them.
        {{"", "CH2", "", true}, 0, 2, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice.time + " " + c.choice.first + " " + c.choice.second);
        const DetectedLayout d = detect_layout(text, true, c.choice);
        ASSERT_EQ(d.error.has_value(), c.error.has_value());
        if (c.error) {
            EXPECT_EQ(d.error->reason, *c.error);
            EXPECT_TRUE(d.error->asked == c.choice.time || d.error->asked == c.choice.first ||
                        d.error->asked == c.choice.second);
            continue;
        }
        EXPECT_EQ(d.layout.time_column, c.time);
        EXPECT_EQ(d.layout.first_column, c.first);
        EXPECT_EQ(d.layout.second_column, c.second);
        EXPECT_EQ(d.layout.time_format, TimeFormat::number);
    }

    // "0": no time, the rows numbered.
    const TableLayout rows = detect_layout(text, true, {"0", "CH2", "", true}).layout;
    EXPECT_EQ(rows.time_column, -1);
    EXPECT_EQ(rows.time_format, TimeFormat::row);
    EXPECT_EQ(rows.first_column, 2);
    EXPECT_EQ(rows.second_column, -1);
    EXPECT_EQ(detect_layout(text, true, {"0", "1", "2"}).layout.first_column, 0);
    // A name two columns have chooses neither.
    // A name two columns have chooses neither, and says which have it (in
    // any case, where none has it as written).
    for (const char* asked : {"CH1", "ch1"}) {
        const DetectedLayout twice =
            detect_layout("t,CH1,x,y,CH1,CH1\n0,1,2,3,4,5\n", true, {"", asked, ""});
        ASSERT_TRUE(twice.error);
        EXPECT_EQ(twice.error->reason, ColumnError::Reason::named_twice);
        EXPECT_EQ(twice.error->columns, (std::vector<int>{1, 4, 5}));
    }
    const DetectedLayout time_twice = detect_layout("t,a,t\n0,1,2\n", true, {"t", "", ""});
    ASSERT_TRUE(time_twice.error);
    EXPECT_EQ(time_twice.error->columns, (std::vector<int>{0, 2}));

    // A chosen time of date-times is read as such, with or without a zone;
    // one of numbers as numbers where the detected time holds date-times.
    const std::string dates = "start,end,v\n2024-01-05T10:00:00,2024-01-05T11:00:00+01:00,3\n";
    EXPECT_EQ(detect_layout(dates, true).layout.time_format, TimeFormat::date_time);
    const TableLayout end = detect_layout(dates, true, {"end", "", ""}).layout;
    EXPECT_EQ(end.time_column, 1);
    EXPECT_EQ(end.time_format, TimeFormat::date_time_zoned);
    EXPECT_EQ(end.first_column, 2);
    const TableLayout v = detect_layout(dates, true, {"v", "", ""}).layout;
    EXPECT_EQ(v.time_column, 2);
    EXPECT_EQ(v.time_format, TimeFormat::number);
    EXPECT_EQ(v.first_column, -1);

    EXPECT_EQ(detect_layout(text, true).layout.column_labels(),
              (Strings{"1 time", "2 CH1", "3 CH2", "4 CH3", "5 Note"}));
    EXPECT_EQ(detect_layout("1,2\n3,4\n", true).layout.column_labels(), (Strings{"1", "2"}));

    // Chosen channels make a table of a text of the original format, its
    // first line the header unless it is a sample like those after it.
    const DetectedLayout swapped = detect_layout("t V1 V2\n0 1 2\n", true, {"", "V2", "V1"});
    ASSERT_FALSE(swapped.error);
    EXPECT_EQ(swapped.layout.format, table);
    EXPECT_EQ(swapped.layout.header_lines, 1);
    EXPECT_EQ(swapped.layout.first_column, 2);
    EXPECT_EQ(swapped.layout.second_column, 1);
    const DetectedLayout numbers = detect_layout("9 9 9\n0 1 2\n", true, {"", "3", ""});
    EXPECT_EQ(numbers.layout.header_lines, 0);
    EXPECT_EQ(numbers.layout.first_column, 2);
    EXPECT_EQ(numbers.layout.second_column, 1);
}

// The look-ahead ends after 100 lines that are neither comments nor blank,
// or at 64 KiB, but not before 4 such lines, up to 16 MiB; detection sees no
// more of a longer text.
TEST(TableLayout, LooksAheadABoundedWay) {
    std::string text = "t,a\n";
    for (int i = 0; i < 99; ++i) text += "# comment\n\n" + std::to_string(i) + ",1\n";
    const std::size_t hundred = text.size();
    text += "x,y\n";
    EXPECT_EQ(layout_prefix_length(text), hundred);
    EXPECT_EQ(layout_prefix_length(text.substr(0, hundred - 1)), hundred - 1);
    // Lines longer than the usual look-ahead: it runs on to the end of the
    // fourth (comments and blank lines not counted), or all the text so far.
    const std::string long_line(100000, 'x');
    EXPECT_EQ(layout_prefix_length(long_line), long_line.size());
    const std::string four = "# c\n" + long_line + "\n\n" + long_line + "\n1\n" + long_line + "\n";
    EXPECT_EQ(layout_prefix_length(four + "2\n"), four.size());
    EXPECT_EQ(layout_prefix_length(four.substr(0, four.size() - 1)), four.size() - 1);
    // Four lines within 64 KiB: the usual look-ahead, cut there.
    const std::string short_ones = "a\nb\nc\nd\n";
    EXPECT_EQ(layout_prefix_length(short_ones + long_line), layout_prefix_bytes);
    // No more than 16 MiB.
    const std::string endless(layout_prefix_most + 10, '1');
    EXPECT_EQ(layout_prefix_length(endless), layout_prefix_most);
    // What comes after the look-ahead does not change the layout: a text
    // given whole is cut there and is then no longer whole.
    std::string two_columns = "t a\n";
    for (int i = 0; i < 150; ++i) two_columns += std::to_string(i) + " 1\n";
    EXPECT_EQ(detect_layout(two_columns + "1 2 3 4\n", true).layout.columns, 2);
    std::string three = "t a b\n";
    for (int i = 0; i < 99; ++i) three += std::to_string(i) + " 1 2\n";
    EXPECT_EQ(detect_layout(three, true).layout.format, original);
    EXPECT_EQ(detect_layout(three + "1 2 3 4\n", true).layout.format, original);
    EXPECT_EQ(detect_layout(three.substr(0, 18) + "1 2 3 4\n", true).layout.format, table);
}

} // namespace
