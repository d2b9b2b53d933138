#include "data/MeasurementFile.h"

#include "support/measurement_reference.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Names the stop in failure messages.
static void PrintTo(Measurement::Stop stop, std::ostream* out) {
    const char* const names[] = {"end_of_data", "not_a_number", "out_of_range",
                                 "incomplete_sample"};
    *out << names[static_cast<int>(stop)];
}

namespace {

using Stop = Measurement::Stop;
using Sample = std::array<float, 3>; // time, first channel, second channel

std::vector<Sample> samples(const Measurement& m) {
    EXPECT_EQ(m.first.size(), m.times.size());
    EXPECT_EQ(m.second.size(), m.times.size());
    std::vector<Sample> out;
    for (std::size_t i = 0; i < m.times.size(); ++i) {
        out.push_back({m.times[i], m.first[i], m.second[i]});
    }
    return out;
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

void expect_same(const Measurement& got, const Measurement& expected) {
    EXPECT_EQ(samples(got), samples(expected));
    EXPECT_EQ(got.stop, expected.stop);
    EXPECT_EQ(got.stop_line, expected.stop_line);
}

struct LoadCase {
    const char* file; // in tests/data
    std::vector<Sample> samples;
    Stop stop;
    long long line;
    const char* message; // for a file named TAVO.DAT
};

const std::vector<Sample> example = {{0, 0.5f, -1.25f}, {0.5f, 0.75f, -1}, {1, 1.5f, -0.5f}};

const LoadCase load_cases[] = {
    {"load_example.dat", example, Stop::end_of_data, 0, ""},
    {"load_example_no_final_lf.dat", example, Stop::end_of_data, 0, ""},
    {"load_crlf.dat", example, Stop::end_of_data, 0, ""},
    {"load_long_header.dat", {{2, 3, 4}}, Stop::end_of_data, 0, ""},
    {"load_decimal_comma.dat",
     {{0, 0.5f, -1.25f}},
     Stop::not_a_number,
     3,
     "Stopped reading TAVO.DAT at line 3: not a number"},
    {"load_four_per_line.dat", {{0, 1, 2}, {3, 1, 2}, {4, 5, 6}}, Stop::end_of_data, 0, ""},
    {"load_incomplete.dat",
     {{0, 1, 2}},
     Stop::incomplete_sample,
     4,
     "Stopped reading TAVO.DAT at line 4: incomplete sample"},
    {"load_empty.dat", {}, Stop::end_of_data, 0, ""},
    {"load_header_only.dat", {}, Stop::end_of_data, 0, ""},
    {"load_header_without_lf.dat", {}, Stop::end_of_data, 0, ""},
    {"load_one_sample.dat", {{5, 6, 7}}, Stop::end_of_data, 0, ""},
    {"load_times_back.dat", {{2, 1, 1}, {1, 2, 2}, {3, 3, 3}}, Stop::end_of_data, 0, ""},
    {"load_nul.dat",
     {{0, 1, 2}},
     Stop::not_a_number,
     3,
     "Stopped reading TAVO.DAT at line 3: not a number"},
    {"load_out_of_range.dat",
     {{0, 1, 2}},
     Stop::out_of_range,
     3,
     "Stopped reading TAVO.DAT at line 3: number out of range"},
    {"load_number_forms.dat",
     {{5, 0.5f, 5}, {-0.0f, 1.25f, 100}, {-0.0f, FLT_MAX, -FLT_MAX}},
     Stop::incomplete_sample,
     4,
     "Stopped reading TAVO.DAT at line 4: incomplete sample"},
    {"load_text_after_data.dat",
     {{0, 1, 2}, {1, 2, 3}},
     Stop::not_a_number,
     4,
     "Stopped reading TAVO.DAT at line 4: not a number"},
    {"load_inf.dat", {}, Stop::not_a_number, 2, "Stopped reading TAVO.DAT at line 2: not a number"},
    {"load_hex.dat", {}, Stop::not_a_number, 2, "Stopped reading TAVO.DAT at line 2: not a number"},
    {"load_number_then_letter.dat",
     {{1, 2, 3}},
     Stop::not_a_number,
     4,
     "Stopped reading TAVO.DAT at line 4: not a number"},
    {"load_dangling_exponent.dat",
     {{1, 2, 3}},
     Stop::not_a_number,
     3,
     "Stopped reading TAVO.DAT at line 3: not a number"},
    {"load_empty_header_utf8.dat",
     {{1, 2, 3}},
     Stop::not_a_number,
     4,
     "Stopped reading TAVO.DAT at line 4: not a number"},
};

// Each fixture parsed in memory, and read from its file in one block and in
// blocks so small that every number and line end is split somewhere.
TEST(MeasurementFile, ReadsTheFixtures) {
    for (const LoadCase& c : load_cases) {
        SCOPED_TRACE(c.file);
        const std::string path = fixture(c.file);
        const Measurement parsed = parse_measurement(file_bytes(path));
        EXPECT_EQ(samples(parsed), c.samples);
        EXPECT_EQ(parsed.stop, c.stop);
        EXPECT_EQ(parsed.stop_line, c.line);
        EXPECT_EQ(stop_message(parsed, "TAVO.DAT"), c.message);

        const std::optional<Measurement> read = read_measurement(path.c_str());
        ASSERT_TRUE(read.has_value());
        expect_same(*read, parsed);
        for (const std::size_t block : {1, 2, 3, 7}) {
            SCOPED_TRACE("block of " + std::to_string(block) + " bytes");
            const std::optional<Measurement> in_blocks = read_measurement(path.c_str(), block);
            ASSERT_TRUE(in_blocks.has_value());
            expect_same(*in_blocks, parsed);
        }
    }
}

// Random texts: a header or none, then numbers, refused numbers and stray
// characters, apart or run together, parsed in memory and read from a file in
// blocks of 3 bytes.
TEST(MeasurementFile, AgreesWithAStreamOnRandomTexts) {
    const std::vector<std::string> headers = {"", "t V1 V2\n", "1 2 3\n", "\n", "t\r\n"};
    const std::vector<std::string> pieces = {"0",
                                             "1",
                                             "-2.5",
                                             "+7",
                                             ".5",
                                             "5.",
                                             "3e2",
                                             "1e-50",
                                             "1e39",
                                             "-1",
                                             "1e",
                                             "x",
                                             "1,5",
                                             "inf",
                                             "+",
                                             "0x1",
                                             std::string(1, '\0'),
                                             "1.2.3",
                                             "e",
                                             "1e+5",
                                             "12345",
                                             ".",
                                             "-0",
                                             "E2",
                                             "\xB5"};
    const std::vector<std::string> gaps = {" ", " ", " ", "\n", "\r\n", "\t", "", "\n\n", "\v"};
    std::mt19937 rng(99);
    const auto any = [&rng](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
    };
    const std::string path = testing::TempDir() + "tavo_random_measurement.dat";
    for (int i = 0; i < 3000; ++i) {
        std::string text = any(headers);
        for (int n = rng() % 13; n > 0; --n) {
            text += any(rng() % 4 ? std::vector<std::string>{"1", "2.5", "-3", "4e1"} : pieces);
            text += any(gaps);
        }
        SCOPED_TRACE("text \"" + shown(text) + "\"");
        const Measurement expected = stream_reference(text);
        expect_same(parse_measurement(text), expected);
        write_file(path, text);
        const std::optional<Measurement> read = read_measurement(path.c_str(), 3);
        ASSERT_TRUE(read.has_value());
        expect_same(*read, expected);
        if (HasFailure()) break;
    }
    std::remove(path.c_str());
}

TEST(MeasurementFile, FileThatCannotBeReadGivesNothing) {
    EXPECT_FALSE(read_measurement((testing::TempDir() + "no_such_measurement.dat").c_str()));
    EXPECT_FALSE(read_measurement(fixture("").c_str())); // a directory
}

// Realistic data over several blocks and past 4 MiB, each variant ending
// differently; the sample vectors are sized close to what they hold.
TEST(MeasurementFile, LargeFileReadsAsItsBytesParse) {
    std::ostringstream rows;
    rows << "t V1 V2\n";
    char row[64];
    for (int i = 0; i < 180000; ++i) {
        std::snprintf(row, sizeof row, "%.4f %.5f %.5f\n", i * 1e-4, (i % 977) * 1e-3 - 0.5,
                      (i % 1013) * -2e-3);
        rows << row;
    }
    const std::string data = rows.str();
    const std::string long_number = "1." + std::string(3'000'000, '2');
    struct Variant {
        const char* name;
        std::string text;
        Stop stop;
        long long line;
    };
    const Variant variants[] = {
        {"whole", data, Stop::end_of_data, 0},
        {"bad value at the end", data + "1 2 x\n", Stop::not_a_number, 180002},
        {"bad value inside", data + "1 2 1e99\n" + data, Stop::out_of_range, 180002},
        {"incomplete at the end", data + "1 2", Stop::incomplete_sample, 180002},
        {"number longer than a block", data + long_number + " 2 3\n" + data, Stop::not_a_number,
         180003},
    };
    const std::string path = testing::TempDir() + "tavo_large_measurement.dat";
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        write_file(path, v.text);
        const std::optional<Measurement> read = read_measurement(path.c_str());
        ASSERT_TRUE(read.has_value());
        const Measurement parsed = parse_measurement(v.text);
        expect_same(*read, parsed);
        EXPECT_EQ(read->stop, v.stop);
        EXPECT_EQ(read->stop_line, v.line);
        EXPECT_GE(read->times.size(), 180000u);
        for (const auto* m : {&*read, &parsed}) {
            EXPECT_LE(m->times.capacity(), m->times.size() + m->times.size() / 8);
            EXPECT_LE(m->second.capacity(), m->second.size() + m->second.size() / 8);
        }
    }
    std::remove(path.c_str());
}

} // namespace
