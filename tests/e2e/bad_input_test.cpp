#include "chart_picture.h"
#include "data/MeasurementFile.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Big files are read and drawn on a slow, shared machine.
constexpr double start_seconds = 60;
constexpr double picture_seconds = 300;
constexpr double exit_seconds = 60;

struct Pixel {
    int x, y;
    std::uint32_t color;
    bool is; // false: the pixel must have any other colour
};

// Three good samples, then a fourth whose second value is `text`. The good
// samples alone give values -4..4 over 640 rows (79.875 rows per volt) and
// times 0..2 over 1024 columns: graph a flat on row 479 and graph b flat on
// row 239 from column 511 to 1023. A fourth sample repeats time 2, so its
// value only draws a vertical piece of graph b in column 1023, from row 239 to
// the row of the value read.
std::string good_samples_then(const std::string& text) {
    return predictable + "2 2 " + text + "\n";
}

// Row of value v when the values run from -4 to `high`: 639 / (high + 4) rows
// per volt (exact in float for the highs used here), truncated.
int row_of(double v, double high) {
    return static_cast<int>((v + 4) * (639 / (high + 4)));
}

// What the screen shows when reading stopped at the fourth sample: the first
// three samples, and no vertical piece.
std::vector<Pixel> only_good_samples() {
    return {{800, 479, color_a, true}, {800, 239, color_b, true}, {1023, 279, color_b, false}};
}

// What the screen shows when the fourth sample was added with value v (> -1):
// the flat pieces where the range puts them, and the vertical piece up to v.
std::vector<Pixel> fourth_sample_read_as(double v) {
    const double high = v > 4 ? v : 4;
    const int from = row_of(-1, high), to = row_of(v, high);
    std::vector<Pixel> pixels = {{800, row_of(2, high), color_a, true},
                                 {800, from, color_b, true},
                                 {1023, (from + to) / 2, color_b, true}};
    if (to + 3 < 640) pixels.push_back({1023, to + 3, color_b, false});
    return pixels;
}

// Writes `bytes` bytes to `path`: `repeated` over and over, cut where the
// size is reached.
void write_big_file(const std::string& path, const std::string& repeated, std::size_t bytes) {
    std::string chunk;
    while (chunk.size() < (std::size_t{1} << 20)) chunk += repeated;
    std::ofstream out(path, std::ios::binary);
    for (std::size_t left = bytes; left > 0;) {
        const std::size_t n = std::min(left, chunk.size());
        out.write(chunk.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
}

// A header, then about `bytes` bytes of samples on one line: (0, -4, 4), then
// (k, 2, -1) for k = 1, 2, ... up to about 7 million, so that values -4..4
// and times 0..k put graph a on row 479 and graph b on row 239 across the
// window. The file ends after two numbers of a sample.
void write_long_data_line(const std::string& path, std::size_t bytes) {
    std::string text = "t V1 V2\n0 -4 4";
    text.reserve(bytes + 32);
    long k = 1;
    for (; text.size() < bytes; ++k) text += " " + std::to_string(k) + " 2 -1";
    text += " " + std::to_string(k) + " 2";
    std::ofstream(path, std::ios::binary) << text;
}

// 64 KiB of random bytes from a fixed seed (mt19937's output is the same on
// every platform): no text, refused at once.
std::string binary_garbage() {
    std::mt19937 random(20240611);
    std::string bytes;
    for (int i = 0; i < 65536; ++i) bytes += static_cast<char>(random() & 0xFF);
    return bytes;
}

struct BadInput {
    std::string name;
    std::optional<std::string> file; // the bytes of TAVO.DAT; nullopt: `prepare` makes it
    std::function<void(const std::string& folder)> prepare;
    int exit_code;
    // Console lines after the banner, without "Goodbye!" (which follows q on
    // exit code 0).
    std::vector<std::string> messages;
    bool graph; // samples were loaded: graph pixels outside the legend
    std::vector<Pixel> pixels = {};
    bool needs_unreadable_file = false; // meaningless as root, who reads every file
};

void PrintTo(const BadInput& c, std::ostream* out) {
    *out << c.name;
}

const std::string no_samples = "No samples in TAVO.DAT";
std::string stopped(int line, const std::string& reason) {
    return "Stopped reading TAVO.DAT at line " + std::to_string(line) + ": " + reason;
}

std::vector<BadInput> bad_inputs() {

    constexpr std::size_t hundred_mb = 100'000'000;
    return {
        {"binary_garbage",
         binary_garbage(),
         {},
         1,
         {"Cannot read TAVO.DAT: not a text file"},
         false},
        {"nul_byte_in_data",
         good_samples_then(std::string(1, '\0')),
         {},
         0,
         {stopped(5, "not a number")},
         true,
         only_good_samples()},
        // The header is the whole first line, here the whole file: longer
        // than any line is taken.
        {"header_of_100_mb_without_line_feed",
         std::nullopt,
         [](const std::string& folder) {
             write_big_file(folder + "/TAVO.DAT", "0 1 2 ", hundred_mb);
         },
         0,
         {stopped(1, "line too long"), no_samples},
         false},
        {"data_line_of_100_mb_without_line_feed",
         std::nullopt,
         [](const std::string& folder) { write_long_data_line(folder + "/TAVO.DAT", hundred_mb); },
         0,
         {stopped(2, "incomplete sample")},
         true,
         {{800, 479, color_a, true}, {800, 239, color_b, true}}},
        // UTF-16 is refused by name; old Mac line ends are line ends.
        {"utf16",
         std::string("\xFF\xFEt\0 \0V\0001\0\n\0000\0 \0001\0\n\0", 20),
         {},
         1,
         {"Cannot read TAVO.DAT: a UTF-16 text, which is not read; save it as UTF-8"},
         false},
        {"carriage_returns_alone", "t V1 V2\r0 1 2\r1 2 3\r2 3 1\r", {}, 0, {}, true},
        // A table whose time is a date.
        {"date_column", "t V1 V2\n2024-01-05 1 2\n2024-01-06 2 3\n", {}, 0, {}, true},
        {"only_white_space", " \t \r\n\n\v\f \t\r\n   \n\n", {}, 0, {no_samples}, false},
        {"beyond_float_max",
         good_samples_then("1e39"),
         {},
         0,
         {stopped(5, "number out of range")},
         true,
         only_good_samples()},
        {"beyond_float_lowest",
         good_samples_then("-1e39"),
         {},
         0,
         {stopped(5, "number out of range")},
         true,
         only_good_samples()},
        {"underflow_reads_0",
         good_samples_then("1e-50"),
         {},
         0,
         {},
         true,
         fourth_sample_read_as(0)},
        // A number ends at white space: "0x10" is no number, nor a date.
        {"hexadecimal",
         good_samples_then("0x10"),
         {},
         0,
         {stopped(5, "not a number")},
         true,
         only_good_samples()},
        {"date",
         good_samples_then("2024-01-05"),
         {},
         0,
         {stopped(5, "not a number")},
         true,
         only_good_samples()},
        {"two_points",
         good_samples_then("1.2.3"),
         {},
         0,
         {stopped(5, "not a number")},
         true,
         only_good_samples()},
        {"unit_after_the_number",
         good_samples_then("5kg"),
         {},
         0,
         {stopped(5, "not a number")},
         true,
         only_good_samples()},
        {"plus_sign", good_samples_then("+5"), {}, 0, {}, true, fourth_sample_read_as(5)},
        {"leading_point", good_samples_then(".5"), {}, 0, {}, true, fourth_sample_read_as(0.5)},
        {"trailing_point", good_samples_then("5."), {}, 0, {}, true, fourth_sample_read_as(5)},
        {"minus_zero", good_samples_then("-0"), {}, 0, {}, true, fourth_sample_read_as(0)},
        {"inf",
         good_samples_then("inf"),
         {},
         0,
         {stopped(5, "not a number")},
         true,
         only_good_samples()},
        // A missing value: no stop, and nothing drawn for it.
        {"nan", good_samples_then("nan"), {}, 0, {}, true, only_good_samples()},
        {"directory",
         std::nullopt,
         [](const std::string& folder) { mkdir((folder + "/TAVO.DAT").c_str(), 0755); },
         1,
         {"Failed to read: TAVO.DAT!"},
         false},
        {"no_read_permission",
         good_samples_then("1"),
         [](const std::string& folder) { chmod((folder + "/TAVO.DAT").c_str(), 0200); },
         1,
         {"Failed to read: TAVO.DAT!"},
         false,
         {},
         true},
        {"ten_million_samples",
         std::nullopt,
         [](const std::string& folder) {
             ASSERT_EQ(run(make_measurement_binary() + " 10000000 " + folder + "/TAVO.DAT"), 0);
         },
         0,
         {},
         true},
    };
}

class BadInputTest : public testing::TestWithParam<BadInput> {
protected:
    // One X server for the whole table.
    static void SetUpTestSuite() { x = std::make_unique<XServer>(); }
    static void TearDownTestSuite() { x.reset(); }
    static std::unique_ptr<XServer> x;
};
std::unique_ptr<XServer> BadInputTest::x;

TEST_P(BadInputTest, EndsAsPredicted) {
    const BadInput& c = GetParam();
    TavoRun::Options options{.prepare = c.prepare};
    if (c.needs_unreadable_file && geteuid() == 0) {
        // Root reads every file: the program runs as nobody instead, in a
        // folder it may enter.
        if (run("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "root reads every file";
        options.wrapper = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
        options.prepare = [prepare = c.prepare](const std::string& folder) {
            chmod(folder.c_str(), 0755);
            prepare(folder);
        };
    }
    TavoRun tavo(*x, c.file, std::move(options));
    std::string expected_out = banner;
    for (const auto& line : c.messages) expected_out += line + "\n";

    if (c.exit_code == 0) {
        ASSERT_NE(tavo.wait_for_window(start_seconds), 0u);
        const Screenshot s = tavo.wait_for_picture(legend_drawn, picture_seconds);
        ASSERT_TRUE(legend_drawn(s)) << tavo.out();
        EXPECT_GT(s.count(white), 1000); // the axes

        // Both graphs when samples were loaded, neither otherwise.
        EXPECT_EQ(graph_pixels(s, color_a) > 0, c.graph);
        EXPECT_EQ(graph_pixels(s, color_b) > 0, c.graph);
        for (const Pixel& p : c.pixels) {
            SCOPED_TRACE("pixel " + std::to_string(p.x) + ", " + std::to_string(p.y));
            if (p.is) {
                EXPECT_EQ(s.at(p.x, p.y), p.color);
            } else {
                EXPECT_NE(s.at(p.x, p.y), p.color);
            }
        }
        if (HasFailure()) s.save_png(picture_path("bad_input_" + c.name + ".png"));

        tavo.key("q");
        expected_out += "Goodbye!\n";
    }
    EXPECT_EQ(tavo.wait_exit(exit_seconds), c.exit_code);
    const std::string out = tavo.out();
    EXPECT_EQ(out, expected_out);
    EXPECT_EQ(out.find("ERROR"), std::string::npos);
    EXPECT_EQ(tavo.err().find("ERROR"), std::string::npos) << tavo.err();
}

INSTANTIATE_TEST_SUITE_P(Files, BadInputTest, testing::ValuesIn(bad_inputs()),
                         [](const testing::TestParamInfo<BadInput>& info) {
                             return info.param.name;
                         });

} // namespace
