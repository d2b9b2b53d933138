#include "data/MeasurementFile.h"

#include "files.h"
#include "support/fixtures.h"
#include "support/measurement_reference.h"
#include "support/sanitizers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace test_files;
using Reason = ReadStop::Reason;

struct Read {
    bool ok;
    std::vector<Sample> samples;
    ReadStop stop;
    std::size_t skipped = 0;
    TableLayout layout = {};
};

Read read_file(const std::string& path, ReadOptions options = {}) {
    MeasurementFile f(path, options);
    if (!f.open()) return {false, {}, {}};
    const bool ok = f.read();
    return {ok, samples_of(*f.samples(), f.samples()->size()), f.stop(), f.skipped_rows(),
            f.layout()};
}

// Samples bit for bit: -0 is not 0, and a missing value (NaN) is one.
bool same_bits(const std::vector<Sample>& x, const std::vector<Sample>& y) {
    return x.size() == y.size() &&
           (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(Sample)) == 0);
}

std::string listed(const std::vector<Sample>& samples) {
    std::string s;
    for (const Sample& x : samples)
        s += "{" + std::to_string(x[0]) + " " + std::to_string(x[1]) + " " + std::to_string(x[2]) +
             "} ";
    return s;
}

constexpr double gap = std::numeric_limits<double>::quiet_NaN();

// Small blocks and the parallel reader from the first byte, so that texts are
// cut into blocks everywhere and every block boundary is checked.
ReadOptions cut_everywhere(std::size_t block) {
    ReadOptions o;
    o.block_bytes = block;
    o.parallel_from = 0;
    return o;
}

struct FixtureCase {
    const char* file; // in tests/fixtures
    std::vector<Sample> samples;
    Reason reason;
    long long line;
    int column = 0; // where a table stops, and the text there
    const char* text = "";
};

const std::vector<Sample> example = {{0, 0.5, -1.25}, {0.5, 0.75, -1}, {1, 1.5, -0.5}};

const FixtureCase fixture_cases[] = {
    {"load_example.dat", example, Reason::none, 0},
    {"load_example_no_final_lf.dat", example, Reason::none, 0},
    {"load_crlf.dat", example, Reason::none, 0},
    {"load_long_header.dat", {{2, 3, 4}}, Reason::none, 0},
    {"load_decimal_comma.dat", {{0, 0.5, -1.25}}, Reason::not_a_number, 3},
    // Lines of four and two numbers make a table of four columns.
    {"load_four_per_line.dat", {{0, 1, 2}, {1, 2, gap}, {4, 5, 6}}, Reason::none, 0},
    // Lines of one number: a table whose short rows lack their values.
    // A table (a line of one number): its blank line breaks the graph.
    {"load_incomplete.dat",
     {{0, 1, 2}, {0, gap, gap}, {1, gap, gap}, {2, gap, gap}},
     Reason::none,
     0},
    {"load_empty.dat", {}, Reason::none, 0},
    {"load_header_only.dat", {}, Reason::none, 0},
    {"load_header_without_lf.dat", {}, Reason::none, 0},
    {"load_one_sample.dat", {{5, 6, 7}}, Reason::none, 0},
    // gnuplot's silver.dat: no header, its first line the peak, a sample
    // like those after it.
    {"load_first_line_a_sample.dat",
     {{10, 280, 16.733201f},
      {20, 191, 13.820275f},
      {30, 152, 12.328828f},
      {40, 150, 12.247449f},
      {50, 104, 10.198039f},
      {60, 77, 8.774964f}},
     Reason::none,
     0},
    {"load_times_back.dat", {{2, 1, 1}, {1, 2, 2}, {3, 3, 3}}, Reason::none, 0},
    {"load_nul.dat", {{0, 1, 2}}, Reason::not_a_number, 3},
    {"load_out_of_range.dat", {{0, 1, 2}}, Reason::out_of_range, 3},
    // Four numbers on the first line of data: a table, fields apart by white
    // space (\v and \f too), the fourth column not read; "t" names the time.
    {"load_number_forms.dat",
     {{5, 0.5, 5}, {1.25, 100, -0.0}, {3.4028235e38, -FLT_MAX, 1e-45f}},
     Reason::none,
     0},
    {"load_text_after_data.dat", {{0, 1, 2}, {1, 2, 3}}, Reason::not_a_number, 4},
    // An infinity, the only value of its column: a graph of gaps.
    {"load_inf.dat", {{1, 2, gap}}, Reason::none, 0},
    {"load_hex.dat", {}, Reason::not_a_number, 2, 1, "0x10"},
    // A table, for its line of two numbers; "3x" is no number (nor a word:
    // no other table), and the blank line before it broke the graph.
    {"load_number_then_letter.dat", {{1, 2, gap}, {1, gap, gap}}, Reason::not_a_number, 4, 1, "3x"},
    {"load_dangling_exponent.dat", {{1, 2, 3}}, Reason::not_a_number, 3},
    {"load_empty_header_utf8.dat", {{1, 2, 3}}, Reason::not_a_number, 4},
    // A first row of data written wrong is no header line: reading stops
    // there, saying where.
    {"table_bad_first_row.csv", {}, Reason::not_a_number, 2, 2, "1x"},
    {"table_wrong_in_first_row.csv", {}, Reason::not_a_number, 2, 2, "1\"2\""},
    // A column of missing values is a graph of gaps.
    {"table_empty_column.csv", {{0, gap, 5}, {1, gap, 6}, {2, gap, 7}}, Reason::none, 0},
    {"table_no_values.csv", {{0, gap, gap}, {1, gap, gap}}, Reason::none, 0},
    // Decimal points and commas in one table apart by ';' or tabs; a number
    // that groups its digits is none, and says so.
    {"table_points_then_commas.csv",
     {{0, 1.5, gap}, {1, 2.5, gap}, {2, 2.25, gap}, {3, -0.5, gap}},
     Reason::none,
     0},
    {"table_commas_then_points.tsv", {{0, 1.5, gap}, {1, 2.5, gap}}, Reason::none, 0},
    {"table_thousands.csv", {{0, 1.5, gap}}, Reason::not_a_number, 3, 2, "1.234,5"},
    // A byte order mark before a table without a header is passed over.
    {"table_bom_headerless.csv", {{0, 1, gap}, {1, 2, gap}, {2, 3, gap}}, Reason::none, 0},
    // Date-times with a zone and without, in one column.
    {"table_mixed_zones.csv",
     {{1704448800, 1, gap}, {1704448801, 2, gap}, {1704448802, 3, gap}},
     Reason::none,
     0},
    // A leap second and the end of a day, as ISO 8601 writes them.
    {"table_end_of_day.csv",
     {{1483228799, 1, gap}, {1483228800, 2, gap}, {1483228801, 3, gap}, {1483315200, 4, gap}},
     Reason::none,
     0},
};

// Each fixture read on one thread, and on two in blocks so small that every
// number and line end falls on a block boundary somewhere.
TEST(MeasurementFile, ReadsTheFixtures) {
    for (const auto& c : fixture_cases) {
        for (std::size_t block : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{7}}) {
            SCOPED_TRACE(std::string(c.file) + " in blocks of " + std::to_string(block));
            const Read r =
                read_file(fixture(c.file), block ? cut_everywhere(block) : ReadOptions{});
            ASSERT_TRUE(r.ok);
            EXPECT_TRUE(same_bits(r.samples, c.samples)) << listed(r.samples);
            EXPECT_EQ(r.stop.reason, c.reason);
            EXPECT_EQ(r.stop.line, c.line);
            EXPECT_EQ(r.stop.column, c.column);
            EXPECT_EQ(r.stop.text, c.text);
        }
    }
}

// Tables whose header and first rows are longer than the usual look-ahead:
// 9000 named columns, and rows of 20000 numbers without a header, read on
// one thread and in blocks, from a file and through a pipe.
TEST(MeasurementFile, ReadsTablesWiderThanTheUsualLookAhead) {
    TempFolder folder;
    const std::string path = folder.file("wide.csv");
    const struct {
        int columns;
        bool header;
        char delimiter;
    } cases[] = {{9000, true, ','}, {20000, false, ' '}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        std::string text;
        for (int k = 0; c.header && k < c.columns; ++k)
            text += (k ? "," : "") + std::string("c") + std::to_string(k);
        if (c.header) text += "\n";
        for (int row = 0; row < 5; ++row) {
            for (int k = 0; k < c.columns; ++k)
                text += (k ? std::string(1, c.delimiter) : "") + std::to_string(row + k);
            text += "\n";
        }
        ASSERT_GT(text.size(), 2 * layout_prefix_bytes);
        write_file(path, text);
        const std::vector<Sample> want = {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}, {3, 4, 5}, {4, 5, 6}};
        for (const std::size_t block : {std::size_t{0}, std::size_t{4096}}) {
            const Read r = read_file(path, block ? cut_everywhere(block) : ReadOptions{});
            ASSERT_TRUE(r.ok);
            EXPECT_EQ(r.layout.format, TableLayout::Format::table);
            EXPECT_EQ(r.layout.columns, c.columns);
            EXPECT_EQ(r.layout.header_lines, c.header ? 1 : 0);
            EXPECT_TRUE(same_bits(r.samples, want)) << listed(r.samples);
            EXPECT_EQ(r.stop.reason, Reason::none);
        }
        // A pipe gives it a piece at a time.
        const std::string fifo = folder.file("fifo" + std::to_string(c.columns));
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        MeasurementFile f(fifo);
        ASSERT_TRUE(f.open());
        // Pieces of 1000 bytes, until the text ends or the read does.
        std::atomic<bool> read_done{false};
        std::thread writer([&fifo, &text, &read_done] {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            for (std::size_t at = 0; fd >= 0 && at < text.size() && !read_done;) {
                pollfd room{fd, POLLOUT, 0};
                if (poll(&room, 1, 10) != 1) continue;
                const ssize_t n =
                    write(fd, text.data() + at, std::min<std::size_t>(1000, text.size() - at));
                if (n > 0) at += static_cast<std::size_t>(n);
            }
            if (fd >= 0) close(fd);
        });
        const bool read = f.read();
        read_done = true;
        writer.join();
        ASSERT_TRUE(read);
        EXPECT_EQ(f.layout().columns, c.columns);
        EXPECT_TRUE(same_bits(samples_of(*f.samples(), f.samples()->size()), want));
    }
}

// The tables people have, read whole: their samples, the columns' names and
// units, and the rows without a time passed over, on both paths.
TEST(MeasurementFile, ReadsTheTableFixtures) {
    using Strings = std::vector<std::string>;
    const struct {
        const char* file;
        Strings names, units;
        std::vector<Sample> samples;
        std::size_t skipped;
    } cases[] = {
        {"table_oscilloscope.csv",
         {"time", "CH1", "CH2"},
         {"s", "V", "V"},
         {{-0.0010, 0.120f, -0.50f},
          {-0.0005, 0.160f, -0.25f},
          {0, 0.2f, 0},
          {0.0005, 0.16f, 0.25f}},
         0},
        // A byte order mark, and carriage returns alone as line ends.
        {"table_bom_cr_line_ends.csv",
         {"time", "a"},
         {},
         {{0, 1.5, gap}, {1, 2.5, gap}, {2, 3.5, gap}},
         0},
        {"table_semicolon_decimal_comma.csv",
         {"Zeit", "Kanal A", "Kanal B"},
         {"ms", "V", "V"},
         {{0, 1.25, -0.5}, {0.5, 1.5, -0.25}, {1, 1.75, 0}},
         0},
        {"table_r_write_csv.csv",
         {"", "Ozone", "Solar.R", "Wind", "Temp", "Month", "Day"},
         {},
         {{1, 41, 190}, {2, 36, 118}, {3, 12, 149}, {4, 18, 313}, {5, gap, gap}, {6, 28, gap}},
         0},
        {"table_pandas.csv",
         {"time", "ch_a", "ch_b"},
         {},
         {{0, 1.5, gap}, {0.5, gap, 2.5}, {1, 1.75, 3}, {1.5, 2, 3.25}},
         0},
        {"table_datetimes.tsv",
         {"timestamp", "temperature", "humidity"},
         {},
         {{1704448800, 21.5, 40},
          {1704448810, gap, 41},
          {1704448820, 21.7f, gap},
          {1704448840, 21.9f, 43}},
         1},
        {"table_commented_two_columns.txt",
         {"time", "voltage"},
         {},
         {{0, 0.12f, gap},
          {0.004, 0.15f, gap},
          {0.008, 0.11f, gap},
          {0.008, gap, gap},
          {0.012, -0.05f, gap}},
         0},
        {"table_vmstat.txt",
         {"r", "b", "swpd", "free", "buff", "cache", "si", "so", "bi", "bo", "in", "cs", "us", "sy",
          "id", "wa", "st", "UTC"},
         {},
         {{1704448800, 1, 0}, {1704448801, 0, 0}, {1704448802, 2, 1}},
         0},
        {"table_headerless.txt", {}, {}, {{0, 1.5, gap}, {0.25, 1.75, gap}, {0.5, 2, gap}}, 0},
        {"table_original.txt",
         {},
         {},
         {{0, 0.5, -1.25}, {0.5, gap, -1}, {1, 1.5, gap}, {1.5, 2, 2.5}},
         1},
    };
    for (const auto& c : cases) {
        for (std::size_t block :
             {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{40}}) {
            SCOPED_TRACE(std::string(c.file) + " in blocks of " + std::to_string(block));
            const Read r =
                read_file(fixture(c.file), block ? cut_everywhere(block) : ReadOptions{});
            ASSERT_TRUE(r.ok);
            EXPECT_TRUE(same_samples(r.samples, c.samples)) << listed(r.samples);
            EXPECT_EQ(r.stop.reason, Reason::none) << r.stop.line << " " << r.stop.text;
            EXPECT_EQ(r.skipped, c.skipped);
            EXPECT_EQ(r.layout.names, c.names);
            EXPECT_EQ(r.layout.units, c.units);
        }
    }
}

// Random texts of the original format: mostly well-formed lines with now and
// then a line of two or four numbers (which may make them a table), a bad
// token, a missing value, a comment, CR LF, white space runs, long lines and
// no final line feed.
std::string random_text(std::mt19937& rng) {
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const char* numbers[] = {"0",        "1.5",          "-2.25", "1e3",
                             ".5",       "5.",           "+7",    "1677.7216",
                             "-0.98765", "3.4028235e38", "1e-45", "123456789012345678"};
    const char* bad[] = {"x", "1-2", "1e", "inf", "0x1", "2024-01-05", "1e39", "nan", "NA"};
    std::string t = pick(4) == 0 ? "" : "t V1 V2";
    if (pick(10) == 0) t += std::string(300, 'h');
    t += pick(5) == 0 ? "\r\n" : "\n";
    const int lines = pick(60);
    const bool odd_lines = pick(2); // lines of two or four numbers now and then
    for (int l = 0; l < lines; ++l) {
        if (pick(40) == 0) t += pick(2) ? "# comment 1 2 3\n" : "%\n";
        const int count = odd_lines && pick(12) == 0 ? 2 + 2 * pick(2) : 3;
        for (int k = 0; k < count; ++k) {
            if (k) t += pick(15) == 0 ? "\t " : " ";
            t += pick(300) == 0 ? bad[pick(9)] : numbers[pick(12)];
        }
        t += pick(8) == 0 ? "\r\n" : pick(30) == 0 ? "\n\n" : "\n";
    }
    if (pick(3) == 0 && !t.empty() && t.back() == '\n') t.pop_back();
    return t;
}

// Random tables: a delimiter, quotes, header lines of names (that may come
// again among the rows), comments and blank lines, white space around fields,
// missing values, short and long rows, a time of numbers or date-times, and
// now and then a field that stops reading.
std::string random_table(std::mt19937& rng) {
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const char delimiters[] = {',', ';', '\t', ' '};
    const char d = delimiters[pick(4)];
    const bool comma = (d == ';' || d == '\t') && pick(2);
    const bool quoted = pick(3) == 0, date_times = pick(4) == 0;
    // Times as people write them: ISO 8601, US dates with a clock, times of
    // day alone (passing midnight now and then), with AM and PM.
    const int written = pick(4);
    int clock = pick(86400);
    const auto time_of_day = [&](bool twelve_hour) {
        clock = (clock + pick(5000) - (pick(10) == 0 ? 2000 : 0) + 86400) % 86400;
        char text[32];
        const int h = clock / 3600;
        if (twelve_hour)
            std::snprintf(text, sizeof text, "%02d:%02d:%02d %s", (h + 11) % 12 + 1,
                          clock / 60 % 60, clock % 60, h < 12 ? "AM" : "PM");
        else
            std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, clock / 60 % 60, clock % 60);
        return std::string(text);
    };
    const int columns = 1 + pick(5);
    const std::string sep = d == ' ' ? " " : std::string(1, d);
    const auto number = [&]() {
        static const char* const numbers[] = {"0",     "1.5",     "-2.25", "1e3",   ".5",  "5.",
                                              "+7",    "1677.72", "-0.98", "1e-45", "12",  "-0",
                                              "0.125", "99.5",    "3e38",  "7",     "250", "1"};
        std::string n = numbers[pick(18)];
        // With ';' or tabs apart, decimal commas and points mixed now and then.
        const bool other = (d == ';' || d == '\t') && pick(8) == 0;
        if (comma != other) std::replace(n.begin(), n.end(), '.', ',');
        return n;
    };
    const auto field = [&](int column) -> std::string {
        if (pick(400) == 0) {
            static const char* const odd[] = {"x",  "1e39", "1.2.3", "inf",      "0x10",    "--1",
                                              "\"", "-Inf", "word",  "Average:", "13:61:00"};
            return odd[pick(11)];
        }
        if (pick(25) == 0) {
            static const char* const missing[] = {"", "NA", "NaN", "nan", "N/A", "-"};
            const std::string m = missing[pick(6)];
            return m.empty() && d == ' ' ? "NA" : m;
        }
        std::string f = number();
        if (column == 0 && date_times) {
            if (written == 0)
                f = "2024-01-0" + std::to_string(1 + pick(9)) + "T1" + std::to_string(pick(10)) +
                    ":0" + std::to_string(pick(10)) + ":00" + (pick(2) ? "Z" : "");
            else if (written == 1)
                f = "0" + std::to_string(1 + pick(9)) + "/1" + std::to_string(pick(10)) + "/2003 " +
                    time_of_day(false);
            else
                f = time_of_day(written == 3);
        }
        if (quoted && pick(6) == 0) f = "\"" + f + "\"";
        if (d != ' ' && pick(20) == 0) f = " " + f + "\t";
        return f;
    };
    std::vector<std::string> headers;
    std::string t;
    for (int h = pick(3); h > 0; --h) {
        std::string line;
        for (int c = 0; c < columns; ++c)
            line += (c ? sep : "") +
                    (quoted ? "\"ch " + std::to_string(c) + "\"" : "ch" + std::to_string(c));
        headers.push_back(line);
        if (pick(5) == 0) t += "# from a logger\n";
        t += line + "\n";
    }
    const int rows = pick(80);
    for (int r = 0; r < rows; ++r) {
        if (pick(30) == 0) {
            static const char* const lines[] = {"", " ", "\t\r", "# comment", "%", "#1,2,3"};
            t += std::string(lines[pick(6)]) + "\n";
            continue;
        }
        if (!headers.empty() && pick(50) == 0) {
            t += headers[static_cast<std::size_t>(pick(static_cast<int>(headers.size())))] + "\n";
            continue;
        }
        int fields = columns;
        if (pick(15) == 0) fields = 1 + pick(columns + 3);
        std::string line = d == ' ' && pick(8) == 0 ? "  " : "";
        for (int c = 0; c < fields; ++c) line += (c ? sep : "") + field(c);
        t += line + (pick(6) == 0 ? "\r\n" : "\n");
    }
    if (pick(3) == 0 && !t.empty()) t.pop_back(); // no line feed at the end
    return t;
}

// What the reading rules give for a whole text: by the layout detected from
// its start, the plain reader of a table or a float stream.
ReferenceRead expected_read(const std::string& text, const TableLayout& layout) {
    return layout.format == TableLayout::Format::table ? table_read(text, layout)
                                                       : stream_read(text, layout.header_lines > 0);
}

// Random texts of both kinds, read on one thread and by the parallel reader
// in blocks of any size (now and then with lines so long that they are cut
// within): both give exactly the samples, the stop, its line, column and
// text, and the rows passed over, that the plain readers give.
TEST(MeasurementFile, BothPathsAgreeWithThePlainReadersOnRandomTexts) {
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    std::mt19937 rng(2026);
    const std::string path = folder.file("TAVO.DAT");
#ifdef TAVO_THREAD_SANITIZER
    // Each text costs forty times as much; the threads meet as often in fewer.
    constexpr int texts = 150;
#else
    constexpr int texts = 1500;
#endif
    int tables = 0;
    for (int i = 0; i < texts; ++i) {
        const std::string text = i % 3 == 0 ? random_text(rng) : random_table(rng);
        write_file(path, text);
        const DetectedLayout detected = detect_layout(text, true);
        const bool is_table = detected.layout.format == TableLayout::Format::table;
        tables += is_table;
        const ReferenceRead want = expected_read(text, detected.layout);
        std::vector<Sample> want_samples;
        for (std::size_t k = 0; k < want.times.size(); ++k)
            want_samples.push_back({want.times[k], want.first[k], want.second[k]});
        const std::size_t block = std::uniform_int_distribution<std::size_t>(1, 200)(rng);
        ReadOptions parallel = cut_everywhere(block), sequential;
        // From two threads to more than there are blocks.
        parallel.reading_threads = 2 + static_cast<unsigned>(rng() % 8);
        sequential.parallel_from = UINT64_MAX;
        // Lines of a table longer than this are cut within; no field or
        // header line is as long.
        if (is_table && rng() % 2)
            parallel.longest_line = sequential.longest_line = 64 + rng() % 64;
        for (const ReadOptions* options : {&sequential, &parallel}) {
            const ReadOptions& o = *options;
            const std::string how =
                shown(text) +
                (&o == &parallel ? " in blocks of " + std::to_string(block) + " on " +
                                       std::to_string(o.reading_threads) + " threads"
                                 : " on one thread") +
                ", lines up to " + std::to_string(o.longest_line);
            const Read got = read_file(path, o);
            ASSERT_TRUE(got.ok);
            ASSERT_EQ(got.layout.format, detected.layout.format) << how;
            ASSERT_TRUE(same_bits(got.samples, want_samples)) << how;
            ASSERT_EQ(static_cast<int>(got.stop.reason), static_cast<int>(want.stop)) << how;
            ASSERT_EQ(got.stop.line, want.stop_line) << how;
            ASSERT_EQ(got.stop.column, want.stop_column) << how;
            ASSERT_EQ(got.stop.text, want.stop_text) << how;
            ASSERT_EQ(got.skipped, static_cast<std::size_t>(want.skipped)) << how;
        }
    }
    EXPECT_GT(tables, texts / 2);
}

// Texts larger than the look-ahead, so that most blocks are claimed and read
// on the threads: lines of the original format or CSV rows, with comments,
// CR LF and blank lines, long lines, samples so short that a block holds
// more than its room for guessed samples at first, and now and then a token
// that stops reading far into the text. Read on 2 to 9 threads in blocks of
// any size, they give exactly what one thread gives.
TEST(MeasurementFile, LargeTextsReadOnManyThreadsAsOnOne) {
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string path = folder.file("TAVO.DAT");
    std::mt19937 rng(77);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const char* numbers[] = {"0",        "1.5",      "-2.25",    "1e3",
                             ".5",       "5.",       "+7",       "1677.7216",
                             "-0.98765", "12345678", "0.000001", "-3.4028235e38"};
#ifdef TAVO_THREAD_SANITIZER
    constexpr int texts = 6;
#else
    constexpr int texts = 40;
#endif
    for (int i = 0; i < texts; ++i) {
        const bool csv = i % 2 == 1, short_samples = i % 4 >= 2;
        const char sep = csv ? ',' : ' ';
        std::string text = csv ? "t,V1,V2\n" : "t V1 V2\n";
        int bad_at = pick(3) == 0 ? 100000 + pick(150000) : -1;
        while (text.size() < 300000) {
            if (pick(200) == 0) text += "# comment 1 2 3\n";
            if (pick(4000) == 0) text += std::string(70000 + pick(1000), ' ');
            for (int k = 0; k < 3; ++k) {
                if (k) text += sep;
                text += numbers[pick(short_samples ? 1 : 12)];
            }
            if (bad_at >= 0 && static_cast<int>(text.size()) > bad_at) {
                text += sep;
                text += "x1";
                bad_at = -1;
            }
            text += pick(10) == 0 ? "\r\n" : pick(100) == 0 ? "\n\n" : "\n";
        }
        write_file(path, text);
        ReadOptions one;
        one.parallel_from = UINT64_MAX;
        const Read want = read_file(path, one);
        ASSERT_TRUE(want.ok);
        ASSERT_GT(want.samples.size(), 1000u);
        ReadOptions many =
            cut_everywhere(std::uniform_int_distribution<std::size_t>(50, 30000)(rng));
        many.reading_threads = 2 + static_cast<unsigned>(pick(8));
        const std::string how = std::string(csv ? "CSV" : "original") + " in blocks of " +
                                std::to_string(many.block_bytes) + " on " +
                                std::to_string(many.reading_threads) + " threads";
        const Read got = read_file(path, many);
        ASSERT_TRUE(got.ok) << how;
        EXPECT_TRUE(same_bits(got.samples, want.samples)) << how;
        EXPECT_EQ(static_cast<int>(got.stop.reason), static_cast<int>(want.stop.reason)) << how;
        EXPECT_EQ(got.stop.line, want.stop.line) << how;
        EXPECT_EQ(got.stop.column, want.stop.column) << how;
        EXPECT_EQ(got.stop.text, want.stop.text) << how;
        EXPECT_EQ(got.skipped, want.skipped) << how;
    }
}

// What the plain parser makes of a whole text, given to it at once.
Read plain_read(const std::string& text) {
    const std::size_t most = text.size() / 2 + 2;
    std::vector<double> t(most);
    std::vector<float> a(most), b(most);
    SampleOutput out{t.data(), a.data(), b.data(), most, 0};
    ParseState state;
    const ParseResult r = parse_original(text.data(), text.data() + text.size(), true, state, out);
    Read read{true, {}, {}};
    for (std::size_t i = 0; i < out.size; ++i) read.samples.push_back({t[i], a[i], b[i]});
    const Reason reasons[] = {Reason::none, Reason::not_a_number, Reason::out_of_range,
                              Reason::incomplete_sample};
    read.stop = {reasons[static_cast<int>(r.stop)], r.stop_line};
    return read;
}

// Numbers longer than a block is carried whole are scanned a piece at a time
// wherever the blocks cut them, and read exactly as the plain parser reads
// them whole: the value, its rounding, the stop and its line.
TEST(MeasurementFile, ReadsLongNumbersExactlyWhereverBlocksCutThem) {
    const std::string float_half = "1.000000059604644775390625"; // half-way: even, 1
    const std::string digits = "3.14159265358979323846264338327950288419716939937510";
    const std::string tokens[] = {
        std::string(4500, '1'),                    // out of range
        "0." + std::string(4500, '0') + "25",      // 0
        "-" + std::string(4400, '0') + "7.5",      // -7.5
        "1" + std::string(4300, '0') + "e-4300",   // 1
        float_half + std::string(4500, '0'),       // 1
        float_half + std::string(4500, '0') + "1", // just above: the next float
        digits + std::string(4200, '0') + "e-2",   // 0.0314...
        "2" + std::string(4400, '0') + "e" + std::string(4000, '0') + "2", // out of range
        std::string(4500, '1') + "e",                                      // not a number
        std::string(4500, '3') + "x",                                      // not a number
        std::string(4500, '0') + ".5.",                                    // not a number
    };
    struct Place {
        const char* before; // the text before the token, after the header
        const char* after;
    };
    const Place places[] = {{"0 1 2\n", " 8 9\n1 2 3\n"},
                            {"0 1 2\n4 ", " 9\n1 2 3\n"},
                            {"0 1 2\n4\n5 ", "\r\n1 2 3"},
                            {"0 1 2\n4 5 ", ""}};
    TempFolder folder;
    const std::string path = folder.file("TAVO.DAT");
    for (const std::string& token : tokens) {
        for (const Place& place : places) {
            // Lines of three numbers before: the look-ahead keeps the original
            // format, whatever the lines after them hold.
            std::string text = "t V1 V2\n";
            for (int i = 0; i < layout_prefix_lines; ++i) text += "0 1 2\n";
            text += std::string(place.before) + token + place.after;
            write_file(path, text);
            const Read want = plain_read(text);
#ifdef TAVO_THREAD_SANITIZER
            // Each read costs forty times as much; the threads meet as often in fewer.
            const std::size_t blocks[] = {7, 999, 5000};
#else
            const std::size_t blocks[] = {1, 7, 64, 999, 4096, 5000};
#endif
            for (const std::size_t block : blocks) {
                ReadOptions o = cut_everywhere(block);
                o.longest_line = block == 999 ? 700 : 64;
                const Read got = read_file(path, o);
                ASSERT_TRUE(got.ok);
                ASSERT_EQ(got.layout.format, TableLayout::Format::original);
                EXPECT_TRUE(same_bits(got.samples, want.samples))
                    << token.substr(0, 40) << "... after \"" << place.before << "\" in blocks of "
                    << block;
                EXPECT_EQ(got.stop.reason, want.stop.reason) << token.substr(0, 40);
                EXPECT_EQ(got.stop.line, want.stop.line) << token.substr(0, 40);
            }
        }
    }
}

// On one thread a number is cut only where a line runs past a whole read
// (1 MiB): numbers of megabytes, read on both paths.
TEST(MeasurementFile, ReadsNumbersOfMegabytesOnBothPaths) {
    const std::size_t mb = std::size_t{3} << 20;
    const std::string tokens[] = {"2" + std::string(mb, '0') + "e-" + std::to_string(mb),
                                  "0." + std::string(mb, '0') + "1e" + std::to_string(mb),
                                  std::string(mb, '1')};
    TempFolder folder;
    const std::string path = folder.file("TAVO.DAT");
    for (const std::string& token : tokens) {
        const std::string text = "t V1 V2\n0 1 2\n1 " + token + " 3\n4 5 6\n";
        write_file(path, text);
        const Read want = plain_read(text);
        for (const bool parallel : {false, true}) {
            SCOPED_TRACE(token.substr(0, 20) + (parallel ? " on two threads" : " on one"));
            ReadOptions o;
            o.longest_line = 64;
            o.parallel_from = parallel ? 0 : UINT64_MAX;
            const Read got = read_file(path, o);
            EXPECT_TRUE(same_bits(got.samples, want.samples));
            EXPECT_EQ(got.stop.reason, want.stop.reason);
            EXPECT_EQ(got.stop.line, want.stop.line);
        }
    }
}

// The header is skipped whatever it holds, up to the longest line: a longer
// one stops reading at line 1, on both paths.
TEST(MeasurementFile, AHeaderLongerThanTheLongestLineStopsReading) {
    TempFolder folder;
    const std::string path = folder.file("TAVO.DAT");
    struct Case {
        std::size_t header; // bytes before its line feed
        bool line_feed;
        Reason reason;
        std::size_t samples;
    };
    const Case cases[] = {{1000, true, Reason::none, 1},
                          {1001, true, Reason::line_too_long, 0},
                          {1000, false, Reason::none, 0},
                          {5000, false, Reason::line_too_long, 0}};
    for (const Case& c : cases) {
        write_file(path, std::string(c.header, 'h') + (c.line_feed ? "\n1 2 3\n" : ""));
        for (std::size_t block : {std::size_t{0}, std::size_t{1}, std::size_t{100}}) {
            SCOPED_TRACE(std::to_string(c.header) + " bytes in blocks of " + std::to_string(block));
            ReadOptions o = block ? cut_everywhere(block) : ReadOptions{};
            o.longest_line = 1000;
            const Read r = read_file(path, o);
            EXPECT_EQ(r.samples.size(), c.samples);
            EXPECT_EQ(r.stop.reason, c.reason);
            EXPECT_EQ(r.stop.line, c.reason == Reason::none ? 0 : 1);
        }
    }
    // A device of NULs is no text at all: refused at once.
    MeasurementFile zeros("/dev/zero");
    ASSERT_TRUE(zeros.open());
    ASSERT_TRUE(zeros.read());
    EXPECT_EQ(zeros.samples()->size(), 0u);
    EXPECT_EQ(zeros.refusal().reason, Refusal::Reason::not_text);
    // UTF-16 is refused by name.
    MeasurementFile utf16(fixture("table_utf16.csv"));
    ASSERT_TRUE(utf16.open());
    ASSERT_TRUE(utf16.read());
    EXPECT_EQ(utf16.samples()->size(), 0u);
    EXPECT_EQ(utf16.refusal().reason, Refusal::Reason::utf16);
}

// Out of memory: the samples before the first that does not fit are kept,
// and the stop names the line where that sample starts.
TEST(MeasurementFile, OutOfMemoryStopsAtTheSampleThatDoesNotFit) {
    TempFolder folder;
    const std::string path = folder.file("TAVO.DAT");
    const struct {
        const char* text;
        std::size_t room;
        long long line; // where the first sample that does not fit starts
        std::size_t skipped;
    } cases[] = {
        {"t a b\n0 0 0\n1 1 1\n# note\n\n2 2 2\n3 3 3\n4 4 4\n", 2, 6, 0},
        // A row without a time needs no room; a row's line feed is passed.
        {"t,a,b\n0,0,0\n1,1,1\n# note\n,5,5\n# x\n2,2,2\n3,3,3\n4,4,4\n", 2, 7, 1},
        {"t,a,b\n0,0,0\n1,1,1\n2,2,2\n3,3,3\nNA,5\n4,4", 4, 7, 1},
        {"t\ta\n0\t0\n1\t1\n2\t2\n3\t3\n4\t4\n", 4, 6, 0},
    };
    for (const auto& c : cases) {
        write_file(path, c.text);
        for (std::size_t block :
             {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{64}}) {
            SCOPED_TRACE(shown(c.text) + " in blocks of " + std::to_string(block));
            ReadOptions o = block ? cut_everywhere(block) : ReadOptions{};
            o.max_samples = c.room;
            Read r = read_file(path, o);
            ASSERT_EQ(r.samples.size(), c.room);
            for (std::size_t i = 0; i < c.room; ++i) EXPECT_EQ(r.samples[i][0], i);
            EXPECT_EQ(r.stop.reason, Reason::out_of_memory);
            EXPECT_EQ(r.stop.line, c.line);
            EXPECT_EQ(r.skipped, c.skipped);
            o.max_samples = 5;
            r = read_file(path, o); // every sample fits: no stop
            EXPECT_EQ(r.samples.size(), 5u);
            EXPECT_EQ(r.stop.reason, Reason::none);
        }
    }
    // The break after a blank line is a sample too: of the row after it.
    write_file(path, "t,a,b\n0,0,0\n\n1,1,1\n");
    ReadOptions o;
    o.max_samples = 1;
    const Read r = read_file(path, o);
    EXPECT_EQ(r.samples.size(), 1u);
    EXPECT_EQ(r.stop.reason, Reason::out_of_memory);
    EXPECT_EQ(r.stop.line, 4);
}

TEST(MeasurementFile, WhatCannotBeOpenedOrReadAsAFile) {
    TempFolder folder;
    MeasurementFile missing(folder.file("missing.dat"));
    EXPECT_FALSE(missing.open());
    MeasurementFile directory(folder.path);
    EXPECT_FALSE(directory.open());
}

// Pipes never hold the reader: cancelling ends a read that waits for a
// writer, one that waits for data, and one of a number without end.
TEST(MeasurementFile, CancellingEndsReadsThatWouldNeverEnd) {
    TempFolder folder;
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    enum class Writer { none, quiet, endless_number };
    struct Case {
        const char* name;
        Writer writer;
    };
    const Case cases[] = {{"a pipe without a writer", Writer::none},
                          {"a pipe whose writer stays open", Writer::quiet},
                          {"a number without end", Writer::endless_number}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeasurementFile f(fifo);
        ASSERT_TRUE(f.open());
        int writer = -1;
        std::atomic<bool> read_done{false};
        std::thread feeder;
        if (c.writer != Writer::none) {
            writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            ASSERT_GE(writer, 0);
            ASSERT_EQ(write(writer, "t\n1 2 3\n1", 9), 9);
        }
        if (c.writer == Writer::endless_number) {
            feeder = std::thread([writer, &read_done] {
                const std::string ones(1 << 16, '1');
                while (!read_done) {
                    pollfd room{writer, POLLOUT, 0};
                    if (poll(&room, 1, 10) == 1) [[maybe_unused]]
                        const ssize_t n = write(writer, ones.data(), ones.size());
                }
            });
        }
        std::thread canceller([&f] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            f.cancel();
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(f.read());
        read_done = true;
        canceller.join();
        if (feeder.joinable()) feeder.join();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_TRUE(f.cancelled());
        if (writer >= 0) close(writer);
    }
}

TEST(MeasurementFile, ReadsAPipeUntilItsWriterCloses) {
    TempFolder folder;
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    MeasurementFile f(fifo);
    ASSERT_TRUE(f.open());
    std::thread writer([&fifo] {
        const int w = ::open(fifo.c_str(), O_WRONLY);
        for (int i = 0; i < 50; ++i) {
            const std::string line = i == 0 ? "t a b\n" : std::to_string(i) + " 1 2\n";
            [[maybe_unused]] ssize_t n = write(w, line.data(), line.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        close(w);
    });
    EXPECT_TRUE(f.read());
    writer.join();
    EXPECT_EQ(f.samples()->size(), 49u);
    EXPECT_EQ(f.stop().reason, Reason::none);
    EXPECT_FALSE(f.followable()); // only regular files are followed
}

// "-" is the process's standard input, read as a stream from where it
// stands: through a pipe, the look-ahead that decides the layout is parsed
// and not read again; a file given as standard input is not followed.
TEST(MeasurementFile, ReadsStandardInput) {
    // File descriptor 0 stands for the test's pipe or file, and is put back.
    struct StandIn {
        int saved = dup(STDIN_FILENO);
        explicit StandIn(int fd) {
            dup2(fd, STDIN_FILENO);
            close(fd);
        }
        ~StandIn() {
            dup2(saved, STDIN_FILENO);
            close(saved);
        }
    };
    std::string csv = "time;a;b\n";
    std::vector<Sample> rows;
    for (int i = 0; i < 20000; ++i) { // 200 KB: more than the look-ahead
        csv +=
            std::to_string(i) + ";" + std::to_string(i % 7) + ";-" + std::to_string(i % 5) + "\n";
        rows.push_back({static_cast<double>(i), static_cast<double>(i % 7), -(i % 5) * 1.0});
    }
    {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        const StandIn in(ends[0]);
        std::thread writer([&csv, w = ends[1]] {
            for (std::size_t at = 0; at < csv.size();) { // in pieces of all sizes
                const std::size_t n = std::min<std::size_t>(csv.size() - at, 1 + at % 5000);
                const ssize_t put = write(w, csv.data() + at, n);
                if (put <= 0) break;
                at += static_cast<std::size_t>(put);
            }
            close(w);
        });
        MeasurementFile f("-");
        EXPECT_TRUE(f.standard_input());
        ASSERT_TRUE(f.open());
        EXPECT_TRUE(f.read());
        writer.join();
        EXPECT_EQ(f.layout().format, TableLayout::Format::table);
        EXPECT_EQ(f.layout().names, (std::vector<std::string>{"time", "a", "b"}));
        EXPECT_EQ(samples_of(f), rows);
        EXPECT_EQ(f.stop().reason, Reason::none);
        EXPECT_FALSE(f.followable());
    }
    {
        TempFolder folder;
        const std::string path = folder.file("in.csv");
        write_file(path, "skipped\n" + csv.substr(0, 29));
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(lseek(fd, 8, SEEK_SET), 8); // after its first line
        const StandIn in(fd);
        MeasurementFile f("-");
        ASSERT_TRUE(f.open());
        EXPECT_EQ(f.size_hint(), 29u);
        EXPECT_TRUE(f.read());
        EXPECT_EQ(samples_of(f), (std::vector<Sample>{{0, 0, 0}, {1, 1, -1}, {2, 2, -2}}));
        EXPECT_FALSE(f.followable());
        EXPECT_EQ(f.follow(), MeasurementFile::Change::none);
    }
}

// Columns chosen that the table lacks: nothing is read, and the layout
// tells which columns there are.
TEST(MeasurementFile, AChoiceOfColumnsThatDoesNotFitReadsNothing) {
    TempFolder folder;
    const std::string path = folder.file("f.csv");
    write_file(path, "time,CH1,CH2\n0,1,2\n1,2,3\n");
    const struct {
        ColumnChoice choice;
        std::optional<ColumnError::Reason> error;
        std::vector<Sample> samples;
    } cases[] = {
        {{"", "CH3", ""}, ColumnError::Reason::no_such_column, {}},
        {{"4", "", ""}, ColumnError::Reason::no_such_column, {}},
        {{"", "1", ""}, ColumnError::Reason::time_column, {}},
        {{"", "ch2", "3"}, ColumnError::Reason::chosen_twice, {}},
        {{"", "CH2", "ch1"}, std::nullopt, {{0, 2, 1}, {1, 3, 2}}},
        {{"CH1", "time", ""}, std::nullopt, {{1, 0, 2}, {2, 1, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice.time + " " + c.choice.first + " " + c.choice.second);
        ReadOptions o;
        o.columns = c.choice;
        MeasurementFile f(path, o);
        ASSERT_TRUE(f.open());
        EXPECT_TRUE(f.read());
        ASSERT_EQ(f.column_error().has_value(), c.error.has_value());
        if (c.error) {
            EXPECT_EQ(f.column_error()->reason, *c.error);
        }
        EXPECT_EQ(samples_of(f), c.samples);
        EXPECT_EQ(f.stop().reason, Reason::none);
        EXPECT_EQ(f.layout().column_labels(),
                  (std::vector<std::string>{"1 time", "2 CH1", "3 CH2"}));
    }
}

// A field of a table is carried whole from one piece to the next: one that
// runs on past the longest line stops reading there, so that memory stays
// bounded. (Pieces are cut within lines longer than the longest; read in
// pieces so small, the field runs past many.)
TEST(MeasurementFile, AFieldLongerThanTheLongestLineStopsReading) {
    TempFolder folder;
    const std::string path = folder.file("f.csv");
    write_file(path, "t,a,b\n0,1,2\n1," + std::string(5000, '1') + ",3\n2,3,4\n");
    for (std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{64}}) {
        SCOPED_TRACE(block);
        ReadOptions o = cut_everywhere(block);
        o.longest_line = 100;
        const Read r = read_file(path, o);
        EXPECT_EQ(r.samples, (std::vector<Sample>{{0, 1, 2}}));
        EXPECT_EQ(r.stop.reason, Reason::line_too_long);
        EXPECT_EQ(r.stop.line, 3);
    }
}

struct FollowStep {
    const char* name;
    std::string append; // appended to the file, or the whole file when `replace`
    bool replace;       // written anew under the same name (a new inode)
    MeasurementFile::Change change;
    std::size_t samples; // in the store afterwards
    Reason reason;
    long long line;
};

// A file followed while it is written: complete lines join, an unfinished
// last line waits for its line feed, and a bad number in new data stops
// taking what is appended, but not the watching: a file cut short is read
// again.
TEST(MeasurementFile, FollowsAGrowingFile) {
    using Change = MeasurementFile::Change;
    TempFolder folder;
    const std::string path = folder.file("TAVO.DAT");
    write_file(path, "t a b\n0 0 0\n1 1 1\n2 2");
    MeasurementFile f(path);
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.read());
    EXPECT_EQ(f.samples()->size(), 2u);
    EXPECT_EQ(f.stop().reason, Reason::incomplete_sample);
    EXPECT_TRUE(f.followable());

    const FollowStep steps[] = {
        {"nothing new", "", false, Change::none, 2, Reason::incomplete_sample, 4},
        {"the incomplete sample goes on, its line does not end", " 2", false, Change::none, 2,
         Reason::incomplete_sample, 4},
        {"its line ends: it is taken", "\n3 3 3\n4 4", false, Change::grown, 4, Reason::none, 0},
        {"the held line ends", "4 4\n5 5 5\n", false, Change::grown, 6, Reason::none, 0},
        {"lines of whole samples", "6 6 6\n7 7 7\n", false, Change::grown, 8, Reason::none, 0},
        {"a bad number in new data", "8 x 8\n9 9 9\n", false, Change::grown, 8,
         Reason::not_a_number, 10},
    };
    const std::shared_ptr<Samples> first_store = f.samples();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        append_file(path, s.append);
        EXPECT_EQ(f.follow(), s.change);
        EXPECT_EQ(f.samples()->size(), s.samples);
        EXPECT_EQ(f.stop().reason, s.reason);
        EXPECT_EQ(f.stop().line, s.line);
    }
    EXPECT_EQ(f.samples(), first_store); // appended in place
    EXPECT_EQ(samples_of(*f.samples(), 8)[4], (Sample{4, 44, 4}));

    ASSERT_TRUE(f.followable());
    append_file(path, "10 10 10\n");
    EXPECT_EQ(f.follow(), Change::none) << "nothing after the stop is taken";
    EXPECT_EQ(f.samples()->size(), 8u);
    EXPECT_EQ(f.stop().reason, Reason::not_a_number);
    write_file(path, "t a b\n0 0 0\n"); // cut short in place
    EXPECT_EQ(f.follow(), Change::restarted);
    EXPECT_EQ(samples_of(*f.samples(), f.samples()->size()), (std::vector<Sample>{{0, 0, 0}}));
    EXPECT_EQ(f.stop().reason, Reason::none);
}

// The first read takes a whole sample from a last line without its line feed;
// when the line is finished as it was read, the sample stays, and when a
// number on it went on, the file is read again.
TEST(MeasurementFile, KeepsASampleOfAnUnfinishedLineOnlyIfTheLineEndsAsRead) {
    using Change = MeasurementFile::Change;
    TempFolder folder;
    const std::string path = folder.file("TAVO.DAT");
    for (const bool goes_on : {false, true}) {
        SCOPED_TRACE(goes_on ? "a number goes on" : "the line ends as read");
        write_file(path, "t a b\n0 0 0\n1 1 1");
        MeasurementFile f(path);
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.read());
        ASSERT_EQ(f.samples()->size(), 2u);
        const std::shared_ptr<Samples> first_store = f.samples();
        append_file(path, goes_on ? "1\n" : "\n2 2 2\n");
        EXPECT_EQ(f.follow(), goes_on ? Change::restarted : Change::grown);
        const std::vector<Sample> want = goes_on
                                             ? std::vector<Sample>{{0, 0, 0}, {1, 1, 11}}
                                             : std::vector<Sample>{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
        EXPECT_EQ(samples_of(*f.samples(), f.samples()->size()), want);
        EXPECT_EQ(f.samples() == first_store, !goes_on);
    }
}

// A large append is taken a piece at a time, every sample of it.
TEST(MeasurementFile, FollowsALargeAppendInPieces) {
    using Change = MeasurementFile::Change;
    TempFolder folder;
    const std::string path = folder.file("TAVO.DAT");
    write_file(path, "t a b\n");
    MeasurementFile f(path);
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.read());
    std::string lines;
    for (int i = 0; i < 1'500'000; ++i) lines += std::to_string(i) + " 1 2\n"; // ~20 MB
    append_file(path, lines);
    int calls = 0;
    do {
        ASSERT_EQ(f.follow(), Change::grown);
        ++calls;
    } while (f.more_to_follow());
    EXPECT_GT(calls, 1);
    EXPECT_EQ(f.samples()->size(), 1'500'000u);
    EXPECT_EQ(f.samples()->times()[1'499'999], 1'499'999.0);
    EXPECT_EQ(f.follow(), Change::none);
}

TEST(MeasurementFile, ReadsAgainAFileThatIsReplacedOrCutShort) {
    using Change = MeasurementFile::Change;
    TempFolder folder;
    const std::string path = folder.file("TAVO.DAT");
    write_file(path, "t a b\n0 0 0\n1 1 1\n2 2 2\n");
    MeasurementFile f(path);
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.read());
    const std::shared_ptr<Samples> before = f.samples();

    // Written anew in another file and renamed over it: a new inode.
    write_file(folder.file("next"), "t a b\n5 5 5\n");
    ASSERT_EQ(std::rename(folder.file("next").c_str(), path.c_str()), 0);
    EXPECT_EQ(f.follow(), Change::restarted);
    EXPECT_NE(f.samples(), before);
    EXPECT_EQ(samples_of(*f.samples(), f.samples()->size()), (std::vector<Sample>{{5, 5, 5}}));
    EXPECT_EQ(before->size(), 3u); // the old store stays whole for whoever still shows it

    // Cut short in place.
    append_file(path, "6 6 6\n7 7 7\n");
    EXPECT_EQ(f.follow(), Change::grown);
    EXPECT_EQ(f.samples()->size(), 3u);
    ASSERT_EQ(truncate(path.c_str(), 6), 0); // the header alone
    EXPECT_EQ(f.follow(), Change::restarted);
    EXPECT_EQ(f.samples()->size(), 0u);
}

} // namespace
