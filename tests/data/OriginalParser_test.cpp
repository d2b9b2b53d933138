#include "data/OriginalParser.h"

#include "data/read_float.h"
#include "support/measurement_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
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

// Names the stop in failure messages.
static void PrintTo(ParseStop stop, std::ostream* out) {
    const char* const names[] = {"none", "not_a_number", "out_of_range", "incomplete_sample"};
    *out << names[static_cast<int>(stop)];
}

namespace {

std::string str(const char* text, std::size_t length) {
    return std::string(text, length);
}

// A parse of a whole text, with every call's way out checked against the
// rules of parse_original; `calls_broke_rules` describes the first breach.
struct Parsed {
    ReferenceRead read;
    std::string calls_broke_rules;
    int calls = 0;
};

// Parses `text` handing it over in pieces that end at `cuts` (increasing,
// inside the text) as a file reader would: each piece in a buffer of its own,
// exactly as long, starting where the last call ended. The output has room
// for `room()` more samples at each call (at least 1 after a call that filled
// it).
template <class Room>
Parsed parse_in_pieces(const std::string& text, std::vector<std::size_t> cuts, Room room) {
    cuts.push_back(text.size());
    Parsed parsed;
    std::string& broke = parsed.calls_broke_rules;
    // Room for every sample the text can hold, and a guard band past the
    // capacity given at each call that must stay untouched.
    const std::size_t most = text.size() / 2 + 2, guard = 2;
    constexpr double time_guard = -12345.0;
    constexpr float value_guard = -54321.0f;
    std::vector<double> times(most + guard, time_guard);
    std::vector<float> first(most + guard, value_guard), second(most + guard, value_guard);
    SampleOutput out{times.data(), first.data(), second.data(), 0, 0};
    ParseState state;
    std::size_t begin = 0, cut = 0;
    bool filled = false;
    ParseResult result{nullptr, ParseStop::none, 0};
    for (;;) {
        if (++parsed.calls > 100000) {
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
        result = parse_original(piece.get(), piece.get() + length, final, state, out);

        const std::string at = "call " + std::to_string(parsed.calls) + " on [" +
                               std::to_string(begin) + ", " + std::to_string(end_of_piece) + "): ";
        if (result.end < piece.get() || result.end > piece.get() + length) {
            broke = at + "end outside the piece";
            break;
        }
        const std::size_t end = begin + (result.end - piece.get());
        if (out.size > out.capacity || out.size < size_before) broke = at + "bad output size";
        for (std::size_t i = out.capacity; i < out.capacity + guard; ++i) {
            if (bits(times[i]) != bits(time_guard) || bits(first[i]) != bits(value_guard) ||
                bits(second[i]) != bits(value_guard)) {
                broke = at + "wrote past the capacity";
            }
        }
        if ((result.stop == ParseStop::none) != (result.stop_line == 0)) {
            broke = at + "stop line " + std::to_string(result.stop_line) + " with that stop";
        }
        if (!broke.empty() || result.stop != ParseStop::none) break;

        filled = out.size == out.capacity;
        const auto white = [&text](std::size_t i) {
            return i < text.size() && is_white_space(text[i]);
        };
        if (end == end_of_piece) {
            if (final) break;
            begin = end;
            ++cut;
        } else if (filled && out.size > size_before) {
            // Returned on the sample that filled the output, just after its
            // third number.
            if (state.numbers != 0 || !white(end) || end == begin || white(end - 1)) {
                broke = at + "filled the output but did not end after a third number";
                break;
            }
            begin = end;
        } else {
            // A token that runs up to the end of the piece is left for the
            // next; with no room at all, parsing ends at the number that
            // would complete a sample.
            const bool runs_on =
                !final && std::none_of(text.begin() + end, text.begin() + end_of_piece,
                                       [](char c) { return is_white_space(c); });
            const bool no_room = filled && out.size == size_before && state.numbers == 2;
            if (!runs_on && !no_room) {
                broke = at + "left text that is neither a token that runs on nor a third number";
                break;
            }
            begin = end;
            if (runs_on) ++cut;
        }
    }
    parsed.read.times.assign(times.begin(), times.begin() + out.size);
    parsed.read.first.assign(first.begin(), first.begin() + out.size);
    parsed.read.second.assign(second.begin(), second.begin() + out.size);
    parsed.read.stop = result.stop;
    parsed.read.stop_line = result.stop_line;
    parsed.read.skipped = state.skipped;
    return parsed;
}

Parsed parse_whole(const std::string& text) {
    return parse_in_pieces(text, {}, [] { return std::size_t{1} << 40; });
}

// Parsed whole, parsed in the given pieces, and against the reference.
std::string check(const std::string& text, const Parsed& parsed, const ReferenceRead& expected) {
    if (!parsed.calls_broke_rules.empty()) {
        return "\"" + shown(text) + "\": " + parsed.calls_broke_rules;
    }
    const std::string d = difference(parsed.read, expected);
    return d.empty() ? "" : "\"" + shown(text) + "\": " + d;
}

// Every cut of the text into two pieces and into pieces of one byte, with
// room for one sample at a time and for all of them.
std::string check_every_cut(const std::string& text, const ReferenceRead& expected) {
    std::string d = check(text, parse_whole(text), expected);
    std::vector<std::size_t> bytes;
    for (std::size_t at = 1; at < text.size(); ++at) bytes.push_back(at);
    if (d.empty()) d = check(text, parse_in_pieces(text, bytes, [] { return 1; }), expected);
    for (std::size_t at = 1; at < text.size() && d.empty(); ++at) {
        d = check(text, parse_in_pieces(text, {at}, [] { return 1000; }), expected);
    }
    return d.empty() ? "" : d + " (cut)";
}

using Sample = std::array<double, 3>;

ReferenceRead expected_read(const std::vector<Sample>& samples, ParseStop stop, long long line,
                            long long skipped = 0) {
    ReferenceRead r{{}, {}, {}, stop, line, skipped};
    for (const Sample& s : samples) {
        r.times.push_back(s[0]);
        r.first.push_back(static_cast<float>(s[1]));
        r.second.push_back(static_cast<float>(s[2]));
    }
    return r;
}

struct Case {
    std::string text;
    std::vector<Sample> samples;
    ParseStop stop;
    long long line;
    long long skipped = 0; // samples without a time
};

void expect_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const ReferenceRead expected = expected_read(c.samples, c.stop, c.line, c.skipped);
        EXPECT_EQ(difference(stream_read(c.text), expected), "")
            << "reference on \"" << shown(c.text) << "\"";
        EXPECT_EQ(check_every_cut(c.text, expected), "");
    }
}

constexpr ParseStop none = ParseStop::none, not_a_number = ParseStop::not_a_number,
                    out_of_range = ParseStop::out_of_range,
                    incomplete = ParseStop::incomplete_sample;

TEST(OriginalParser, ReadsHeaderLinesAndSamples) {
    expect_cases({
        {"", {}, none, 0},
        {"t V1 V2", {}, none, 0},
        {"t V1 V2\n", {}, none, 0},
        {"1 2 3", {}, none, 0}, // all header
        {"\n1 2 3", {{1, 2, 3}}, none, 0},
        {"t V1 V2\n0 0.5 -1.25\n0.5 0.75 -1\n1 1.5 -0.5\n",
         {{0, 0.5, -1.25}, {0.5, 0.75, -1}, {1, 1.5, -0.5}},
         none,
         0},
        {"t\r\n0 1 2\r\n3 4 5\r\n", {{0, 1, 2}, {3, 4, 5}}, none, 0},
        {"t\n0 1 2 3\n1 2\n4 5 6", {{0, 1, 2}, {3, 1, 2}, {4, 5, 6}}, none, 0},
        {"t\n\n\n 1\t2\v3\f\r\n", {{1, 2, 3}}, none, 0},
        {"t\n1 2 3\n\n4 5", {{1, 2, 3}}, incomplete, 4},
        {"t\n1 2 3\n4\n\n5\n", {{1, 2, 3}}, incomplete, 3},
        {"t\n1\r2\r3\r4\n", {{1, 2, 3}}, incomplete, 2}, // a lone \r ends no line
        {"t\n5 +.5 5. \n-0 1.25e0 1E2\n", {{5, 0.5, 5}, {-0.0, 1.25, 100}}, none, 0},
        {"t\n1 2 3\n1 2 x\n", {{1, 2, 3}}, not_a_number, 3},
        {"t\n1 2 3 4 5 1e39\n", {{1, 2, 3}}, out_of_range, 2},
        {"t\n1 2 3 4 5 -3.5e38\n", {{1, 2, 3}}, out_of_range, 2},
        {"t\n1 3.4028235e38 -3.4028235e38", {{1, FLT_MAX, -FLT_MAX}}, none, 0},
        {"t\n1 1e-50 1e-45",
         {{1, 0, static_cast<double>(std::numeric_limits<float>::denorm_min())}},
         none,
         0},
        {"t\n1 2 inf\n", {}, not_a_number, 2},
        {"t\n1,5 2 3\n", {}, not_a_number, 2},
        {"t\n1 2 1e\n", {}, not_a_number, 2},
        {"t\n1 2 1e+", {}, not_a_number, 2},
        {"t\n1 2 .", {}, not_a_number, 2},
        {"t\n1 2 -", {}, not_a_number, 2},
        {"\xEF\xBB\xBFt\n1 2 3\n\xC2\xA0"
         "4 5 6",
         {{1, 2, 3}},
         not_a_number,
         3},
        {std::string(5000, 'h') + "\n1 2 3\n", {{1, 2, 3}}, none, 0},
        {str("h\0h\n1 2 3\n\0", 12), {{1, 2, 3}}, not_a_number, 3},
    });
}

constexpr double gap = std::numeric_limits<double>::quiet_NaN();

// After the header, comment lines are passed over wherever they come, also
// inside a sample; "nan", "NaN" and "NA" are missing values, and a sample
// without a time is skipped and counted. Stops keep their lines.
TEST(OriginalParser, SkipsCommentLinesAndReadsMissingValues) {
    expect_cases({
        {"# the header, whatever it holds\n1 2 3\n", {{1, 2, 3}}, none, 0},
        {"t\n# a comment\n1 2 3\n% another\n4 5 6\n", {{1, 2, 3}, {4, 5, 6}}, none, 0},
        {"t\n1 2\n#3 is no value here\n3\n", {{1, 2, 3}}, none, 0},
        {"t\n\n   \n#\n%\n#\r\n1 2 3", {{1, 2, 3}}, none, 0},
        {"t\n1 2 3\n# the end without a line feed", {{1, 2, 3}}, none, 0},
        {"t\n1 2 3 # a comment starts a line\n", {{1, 2, 3}}, not_a_number, 2},
        {"t\n1 2 3\n #indented\n", {{1, 2, 3}}, not_a_number, 3},
        {"t\n1 2 3\n4#5 6\n", {{1, 2, 3}}, not_a_number, 3},
        {"t\n1 2\r#x\n3 4 5\n", {}, not_a_number, 2}, // a lone \r ends no line
        {"t\n1 # x\n", {}, not_a_number, 2},
        {"t\n# 1 2 3\n#\n4 5\n#6\n", {}, incomplete, 4},
        {"t\n1 2 nan\n3 NaN 4\n5 NA NA\n", {{1, 2, gap}, {3, gap, 4}, {5, gap, gap}}, none, 0},
        {"t\nnan 1 2\n3 4 5\nNA 6 7\nNaN 8 9", {{3, 4, 5}}, none, 0, 3},
        {"t\n1 2 3\nnan 1 2\n4 5 nan", {{1, 2, 3}, {4, 5, gap}}, none, 0, 1},
        {"t\nnan 1", {}, incomplete, 2},
        {"t\n1 2 NA", {{1, 2, gap}}, none, 0},
        {"t\n1 2 -nan\n", {}, not_a_number, 2},
        {"t\n1 2 nanx\n", {}, not_a_number, 2},
        {"t\n1 2 NAN\n", {}, not_a_number, 2},
        {"t\n1 2 Nan\n", {}, not_a_number, 2},
        {"t\n1 2 na\n", {}, not_a_number, 2},
        {"t\n1 2 N/A\n", {}, not_a_number, 2},
        {"t\n1 2 NA\n3 4 1e39\n", {{1, 2, gap}}, out_of_range, 3},
    });
}

// Times are float tokens in float range, kept as the double they spell.
TEST(OriginalParser, KeepsTimesAsDoubles) {
    expect_cases({
        {"t\n1700000000.5 1 2\n1700000010.25 3 4\n",
         {{1700000000.5, 1, 2}, {1700000010.25, 3, 4}},
         none,
         0},
        {"t\n0.1 1 2\n1677.7217 3 4\n", {{0.1, 1, 2}, {1677.7217, 3, 4}}, none, 0},
        {"t\n9007199254740993 1 2\n", {{9007199254740992.0, 1, 2}}, none, 0},
        {"t\n1e-50 1 2\n", {{1e-50, 1, 2}}, none, 0},
        {"t\n3.4028235e38 1 2\n", {{3.4028235e38, 1, 2}}, none, 0},
        {"t\n1 2 3\n1e39 1 2\n", {{1, 2, 3}}, out_of_range, 3},
        {"t\n1 2 3\n-3.40282357e38 1 2\n", {{1, 2, 3}}, out_of_range, 3},
        {"t\n1e309 1 2\n", {}, out_of_range, 2},
    });
}

// A number ends at white space or at the end of the text; anything else
// right after it makes the token not a number, whatever it would read as.
TEST(OriginalParser, NumbersEndAtWhiteSpace) {
    expect_cases({
        {"t\n2024-01-05 1 2\n", {}, not_a_number, 2},
        {"t\n1 2 3\n1.2.3 4 5\n", {{1, 2, 3}}, not_a_number, 3},
        {"t\n1 2 1-2\n", {}, not_a_number, 2},
        {"t\n1 2 3\n4 5kg 6\n", {{1, 2, 3}}, not_a_number, 3},
        {"t\n0x10 1 2\n", {}, not_a_number, 2},
        {"t\n1 2 1e5x\n", {}, not_a_number, 2},
        {str("t\n1 2 5\0", 8), {}, not_a_number, 2},
        {str("t\n1 2 3\0 4 5 6", 14), {}, not_a_number, 2},
        {"t\n1 2 3\n4 5 6\n\n1e39x 1 2\n", {{1, 2, 3}, {4, 5, 6}}, not_a_number, 5},
        {"t\n1 2 1e5e5\n", {}, not_a_number, 2},
        {"t\n1 2 1e+-5\n", {}, not_a_number, 2},
        {"t\n1 2 --5\n", {}, not_a_number, 2},
        {"t\n1 2 +-5\n", {}, not_a_number, 2},
        {"t\n1 2 3;\n", {}, not_a_number, 2},
        {"t\n1 2 1e5\n1 2 1e5 ", {{1, 2, 1e5}, {1, 2, 1e5}}, none, 0},
    });
}

// The output fills: parse_original returns just after the sample that filled it
// and goes on from there with more room, with nothing lost or doubled.
TEST(OriginalParser, ResumesWhenTheOutputIsFull) {
    const std::string text = "t\n1 2 3\n4 5 6\n7 8 9 10 11 12\n13 14";
    double times[4];
    float first[4], second[4];
    SampleOutput out{times, first, second, 2, 0};
    ParseState state;
    const char* const last = text.data() + text.size();
    ParseResult r = parse_original(text.data(), last, true, state, out);
    EXPECT_EQ(r.stop, none);
    EXPECT_EQ(r.end, text.data() + text.find("\n7"));
    EXPECT_EQ(out.size, 2u);
    out.capacity = 3;
    r = parse_original(r.end, last, true, state, out);
    EXPECT_EQ(r.end, text.data() + text.find(" 10"));
    EXPECT_EQ(state.line, 4);
    out.capacity = 4;
    r = parse_original(r.end, last, true, state, out);
    EXPECT_EQ(r.stop, none);
    EXPECT_EQ(r.end, text.data() + text.find("\n13"));
    r = parse_original(r.end, last, true, state, out); // no room, none needed
    EXPECT_EQ(r.stop, incomplete);
    EXPECT_EQ(r.stop_line, 5);
    EXPECT_EQ(out.size, 4u);
    EXPECT_EQ(std::vector<double>(times, times + 4), (std::vector<double>{1, 4, 7, 10}));
    EXPECT_EQ(std::vector<float>(second, second + 4), (std::vector<float>{3, 6, 9, 12}));
}

// Tokens that readers get wrong, in every place of a sample, between other
// numbers and at the end.
TEST(OriginalParser, AgreesWithTheStreamOnTrickyTokens) {
    const std::vector<std::string> tokens = {
        "0", "-0", "+0", "+5", "-5", "++5", "+-5", "-", "+", "00012.5000", "16777216", "16777217",
        "1677.7216", "1677.7217", "0.16777217", "1234567890", "9.99999999", "0.0000000001", "0.3",
        "-0.0", "007.", "0.000000000000000000000000000000000000000000001",
        "123456789012345678901234567890", "1.00000005960464477539062500000000000000001",
        "340282356779733661637539395458142568448", "340282356779733661637539395458142568447",
        "1073741888", "1073741952", "8388608.5", "8388609.5", "9007199254740992",
        "9007199254740993", "9007199254740993.5", "1700000000.123456", "99999999999999999999",
        "0x10", "inf", "nan", "NaN", "NA", "N", "na", "NAN", "nan0", "#", "%x", "1e", "1E", "1e+",
        "1e-", "1ee5", "e5", ".e5", "1.e5", ".5e3", "5.", ".5", ".", "..5", "-.5", "1e-50",
        "-1e-45", "7e-46", "1.17549435e-38", "1e39", "-1e39", "3.4028235e38", "3.4028236e38",
        "1e0000000000000000000038", "1e-0000000000000000000045", "1e4000000000", "1e-4000000000",
        "0e4000000000", "1e5.5", "1,5", "12abc", "1-2", "1+2", "\xC2\xA0", "\xFF", str("\0", 1),
        std::string(300, '9'), "0." + std::string(300, '0') + "1e300", "1." + std::string(200, '5'),
        "12345678.12345678", "1234567812345678.5",
        // Digits whose integer wraps round 2^64 to a small one.
        "1844674407370.9551621", "18446744073.709551621", "-184467440737095.51621",
        // Their double lies half-way between two floats, the decimal does not.
        "1.152061641216278", "0.5608422458171844", "-0.7059401571750641", "1.251626431941986"};
    // Each also among rows before and after, where the quick way reads.
    std::string rows;
    for (int row = 0; row < 8; ++row) rows += "-0.25 1.5 12.75\n";
    int texts = 0;
    for (const std::string& token : tokens) {
        for (const char* form : {"@ 1 2\n", "1 @ 2\n", "1 2 @\n", "1 2 @", "1 2 3 @",
                                 "1 2 3\r\n@\r\n4 5\r\n", "@ @ @ 7 8 9\n"}) {
            std::string text = form;
            for (std::size_t at; (at = text.find('@')) != std::string::npos;) {
                text.replace(at, 1, token);
            }
            for (const std::string& whole : {"t\n" + text, "t\n" + rows + text + rows}) {
                ASSERT_EQ(check_every_cut(whole, stream_read(whole)), "");
                ++texts;
            }
        }
    }
    EXPECT_EQ(texts, static_cast<int>(tokens.size()) * 14);
}

// A number of one of the shapes measurement files hold, and of shapes that
// are hard to convert: many digits, half-way points of floats, the edges of
// exact doubles.
std::string random_number(std::mt19937_64& rng) {
    char text[128];
    const auto pick = [&rng](int n) { return static_cast<int>(rng() % n); };
    const std::uint64_t r = rng();
    const char* const sign = pick(2) ? "-" : "";
    switch (pick(8)) {
    case 0: // a time at 10 kHz, also past 1677.7216 s (eight digits)
        std::snprintf(text, sizeof text, "%.4f", static_cast<double>(r % 1000000000ull) * 1e-4);
        break;
    case 1: // a value in volts
        std::snprintf(text, sizeof text, "%s%.*f", sign, 1 + pick(6), (r % 10000000) * 1e-6);
        break;
    case 2: { // 15 to 19 digits with a point somewhere
        const int digits = 15 + pick(5);
        std::string s = sign;
        for (int d = 0; d < digits; ++d) s += static_cast<char>('0' + rng() % 10);
        s.insert(s.size() - pick(digits + 1), ".");
        std::snprintf(text, sizeof text, "%s", s.c_str());
        break;
    }
    case 3: { // a half-way point between two floats, or near it
        float f;
        const std::uint32_t b = static_cast<std::uint32_t>(r) & 0x7FFFFFFF;
        std::memcpy(&f, &b, sizeof f);
        if (!std::isfinite(f) || pick(2)) {
            // In [0.5, 2) with 13 to 16 fraction digits: many of these round
            // to a double half-way between floats.
            const auto near_one = static_cast<std::uint32_t>(0x3F000000u + (r >> 40) % 0x01000000u);
            std::memcpy(&f, &near_one, sizeof f);
            const double mid =
                (static_cast<double>(f) + static_cast<double>(std::nextafter(f, FLT_MAX))) / 2;
            std::snprintf(text, sizeof text, "%s%.*f", sign, 13 + pick(4), mid);
            break;
        }
        const double mid =
            (static_cast<double>(f) + static_cast<double>(std::nextafter(f, FLT_MAX))) / 2;
        std::snprintf(text, sizeof text, "%s%.*g", sign, 9 + pick(12), mid);
        break;
    }
    case 4: {                           // an integer half-way between floats, written plainly
        const int shift = 1 + pick(30); // floats in [2^(23+shift), 2^(24+shift))
        const std::uint64_t mid = ((std::uint64_t{1} << 23) + r % (std::uint64_t{1} << 23)) *
                                      (std::uint64_t{1} << shift) +
                                  (std::uint64_t{1} << (shift - 1));
        const int tweak = pick(3) - 1;
        std::snprintf(text, sizeof text, "%s%" PRIu64 "%s", sign, mid + tweak, pick(2) ? ".0" : "");
        break;
    }
    case 5: { // near 2^53, with a point somewhere
        std::string s = std::to_string((std::uint64_t{1} << 53) - 3 + r % 7);
        s.insert(s.size() - pick(17), ".");
        std::snprintf(text, sizeof text, "%s%s", sign, s.c_str());
        break;
    }
    case 6: // a float written to some digits
    {
        float f;
        const std::uint32_t b = static_cast<std::uint32_t>(r);
        std::memcpy(&f, &b, sizeof f);
        if (!std::isfinite(f)) f = 0.25f;
        std::snprintf(text, sizeof text, "%.*g", 1 + pick(12), static_cast<double>(f));
        break;
    }
    default: // plain decimals with up to 16 digits on each side
    {
        std::string s = pick(8) ? sign : "+";
        for (int d = pick(17); d > 0; --d) s += static_cast<char>('0' + rng() % 10);
        if (pick(4)) {
            s += '.';
            for (int d = pick(17); d > 0; --d) s += static_cast<char>('0' + rng() % 10);
        }
        if (s.find_first_of("0123456789") == std::string::npos) s += '7';
        std::snprintf(text, sizeof text, "%s", s.c_str());
        break;
    }
    }
    return text;
}

// Many rows of numbers as files hold them, parsed whole (the quick ways
// through the parser), each number against the exact conversion of its text.
TEST(OriginalParser, ConvertsEveryNumberExactly) {
    std::mt19937_64 rng(5);
    for (int block = 0; block < 20; ++block) {
        std::vector<std::string> tokens;
        std::string text = "t V1 V2\n";
        for (int row = 0; row < 20000; ++row) {
            for (int k = 0; k < 3; ++k) {
                tokens.push_back(random_number(rng));
                text += tokens.back();
                text += k < 2 ? (rng() % 50 ? " " : "\t") : (rng() % 50 ? "\n" : "\r\n");
            }
        }
        const Parsed parsed = parse_whole(text);
        ASSERT_EQ(parsed.calls_broke_rules, "");
        ASSERT_EQ(parsed.read.stop, none);
        ASSERT_EQ(parsed.read.times.size() * 3, tokens.size());
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const std::string& token = tokens[i];
            const char* const b = token.data();
            const char* const e = b + token.size();
            SCOPED_TRACE(token);
            const FloatRead as_float = convert_float(b, e);
            ASSERT_EQ(as_float.status, ReadStatus::ok);
            if (i % 3 == 0) {
                const DoubleRead as_double = convert_double(b, e);
                ASSERT_EQ(bits(parsed.read.times[i / 3]), bits(as_double.value));
            } else {
                const float got = i % 3 == 1 ? parsed.read.first[i / 3] : parsed.read.second[i / 3];
                ASSERT_EQ(bits(got), bits(as_float.value));
            }
        }
    }
}

// Rows of one shape, often enough that the quick way reads them by their
// shape alone, then one row that differs from it in one way (a digit that is
// no digit, a sign, a point, white space, a line end, a length, a comment),
// then the rows of the first shape again, or of two shapes by turns: parsed
// whole and in pieces, all as the stream reads them.
TEST(OriginalParser, RowsThatLeaveTheShapeOfTheRowsBeforeAreReadAsAlways) {
    const std::vector<std::string> bases = {"12.5 -0.125 3.75\n", "1677.7216 2.12345 -0.98765\n",
                                            "0 1 2\n", "1234.5678 -0.1234567 3.7500001\n",
                                            "+7 5. 00000001\r\n"};
    const std::vector<std::string> variants = {"12.5 -0.125 3.7x\n",
                                               "12.5 0.125 3.75\n",
                                               "12.5 -0.125 -3.75\n",
                                               "12.5 +0.125 3.75\n",
                                               "-12.5 -0.125 3.75\n",
                                               "1.25 -0.125 3.75\n",
                                               "125 -0.125 3.75\n",
                                               "12.5 -0.125 375.\n",
                                               "12.5 -0.125 3.75\r\n",
                                               "12.5\t-0.125 3.75\n",
                                               "12.5  -0.125 3.75\n",
                                               "12.5 -0.125 3.75 \n",
                                               "12.5 -0.125 3.75\n\n",
                                               "12.5 -0.125\n3.75\n",
                                               "12.5\n-0.125 3.75\n",
                                               "12.5 -0.125 3.75\v",
                                               "12.5 -0.125 3.75 12.5 -0.125 3.75\n",
                                               "# 12.5 -0.125 3.75\n",
                                               "12.5 -0.125 nan\n",
                                               "12.5 -0.125 NA\n",
                                               "12.5 -0.125 3.7e\n",
                                               "12.5 -0.125 3e75\n",
                                               "12.5 -0.125 3,75\n",
                                               "12.5 -0.125 3.7\n",
                                               "12.5 -0.1255 3.75\n",
                                               str("12.5 -0.125 3.7\0\n", 17),
                                               "12.5 -0.125 3.7\xB5\n",
                                               "12.5 -0.125 3.7/\n",
                                               "12.5 -0.125 3.7:\n",
                                               "12.5 -0.125 3..5\n",
                                               "1-.5 -0.125 3.75\n",
                                               "99999999 -0.125 3.75\n",
                                               "1234.5678 -0.1234567 3.75000011\n",
                                               "0 1 2 \n",
                                               "0 1 -2\n",
                                               "0 1 22\n",
                                               "7 5. 00000001\r\n",
                                               "+7 5.0 0000001\r\n",
                                               "+7 5. 00000001\n\n"};
    std::mt19937_64 rng(31);
    for (const std::string& base : bases) {
        for (const std::string& variant : variants) {
            for (const bool by_turns : {false, true}) {
                std::string text = "t V1 V2\n";
                for (int i = 0; i < 40; ++i) text += by_turns && i % 2 ? bases[0] : base;
                text += variant;
                for (int i = 0; i < 40; ++i) text += by_turns && i % 2 ? bases[0] : base;
                SCOPED_TRACE(text);
                const ReferenceRead expected = stream_read(text);
                ASSERT_EQ(check(text, parse_whole(text), expected), "");
                std::vector<std::size_t> cuts;
                for (std::size_t at = 0; at < text.size();) {
                    at += 1 + rng() % 300;
                    if (at < text.size()) cuts.push_back(at);
                }
                ASSERT_EQ(check(text, parse_in_pieces(text, cuts, [&] { return 1 + rng() % 100; }),
                                expected),
                          "");
            }
        }
    }
}

// Random texts of numbers, refused tokens and odd white space, cut into
// random pieces with random room for samples.
TEST(OriginalParser, AgreesWithTheStreamOnRandomTexts) {
    const std::vector<std::string> odd = {"x",
                                          "1e",
                                          "1e+",
                                          ".",
                                          "+",
                                          "-",
                                          "inf",
                                          "nan",
                                          "NaN",
                                          "NA",
                                          "Na",
                                          "NAN",
                                          "#",
                                          "%",
                                          "0x1",
                                          "1,5",
                                          "1.2.3",
                                          "1-2",
                                          "5kg",
                                          "1e39",
                                          "-1e39",
                                          "1e-50",
                                          "3.4028236e38",
                                          str("\0", 1),
                                          "\xB5",
                                          "E2",
                                          "e",
                                          "--1",
                                          "1e5x",
                                          std::string(400, '7'),
                                          "0." + std::string(400, '0') + "3e400",
                                          "9007199254740993",
                                          "1700000000.25"};
    const std::vector<std::string> gaps = {" ",  " ",         "\n",   "\r\n",    "\t",
                                           "",   "  ",        "\n\n", "\v",      "\f",
                                           "\r", "\n# 1 2\n", "\n%",  "\n#\r\n", "\n \n"};
    std::mt19937_64 rng(99);
    const auto any = [&rng](const std::vector<std::string>& from) {
        return from[rng() % from.size()];
    };
    for (int i = 0; i < 4000; ++i) {
        std::string text;
        switch (rng() % 6) {
        case 0:
            break; // no header line: all is header unless a line feed comes
        case 1:
            text = std::string(1 + rng() % 3000, 'h') + "\r\n";
            break;
        case 2:
            text = str("\0h\0\n", 4);
            break;
        default:
            text = "t V1 V2\n";
            break;
        }
        const int tokens = rng() % 4 ? static_cast<int>(rng() % 20) : static_cast<int>(rng() % 400);
        const bool rows = rng() % 2;
        for (int n = 0; n < tokens; ++n) {
            text += rng() % 40 ? random_number(rng) : any(odd);
            if (rows) {
                text += n % 3 < 2 ? " " : "\n";
                if (rng() % 100 == 0) text += any(gaps);
            } else {
                text += any(gaps);
            }
        }
        const ReferenceRead expected = stream_read(text);
        const std::size_t size = text.size();
        std::vector<std::size_t> cuts;
        for (std::size_t at = 0; size > 1 && at < size;) {
            at += 1 + rng() % (rng() % 2 ? 8 : size);
            if (at < size) cuts.push_back(at);
        }
        const std::size_t most_room = 1 + rng() % 4;
        ASSERT_EQ(check(text, parse_whole(text), expected), "");
        ASSERT_EQ(check(text, parse_in_pieces(text, cuts, [&] { return rng() % (most_room + 1); }),
                        expected),
                  "");
    }
}

// Long texts in the shapes programs write, where the quick way takes most
// samples: each column in one printf format, with an odd token here and
// there, layouts that change, other separators; in random pieces with random
// room for samples.
TEST(OriginalParser, AgreesWithTheStreamOnLongRegularTexts) {
    const std::vector<const char*> formats = {"%.4f", "%.5f", "%.0f",  "%.1f", "%.7f",  "%.8f",
                                              "%.3f", "%g",   "%.10f", "%f",   "%+.5f", "%+.2f"};
    const std::vector<std::string> odd = {
        "-",          "+1",           "5.",       ".5",          "1e5",        "1E-3",
        "x",          "1-",           "--1",      "-.",          "1.2.3",      "0x1",
        "1,5",        str("7\0", 2),  "12345678", "123456789",   "1234.56789", "0.00000001",
        "99999999.9", "1e39",         "-0",       "00000000001", "nan",        "NA",
        "NaN",        "\n# comment\n"};
    const std::vector<std::string> gaps = {" ", "\t", "  ", " \t"};
    const std::vector<std::string> ends = {"\n", "\r\n", "\n\n", " \n"};
    std::mt19937_64 rng(2024);
    for (int i = 0; i < 300; ++i) {
        const char* const format[3] = {formats[rng() % formats.size()],
                                       formats[rng() % formats.size()],
                                       formats[rng() % formats.size()]};
        const std::string gap = rng() % 3 ? " " : gaps[rng() % gaps.size()];
        const std::string end = rng() % 3 ? "\n" : ends[rng() % ends.size()];
        const double scale[3] = {std::pow(10.0, static_cast<double>(rng() % 7)),
                                 std::pow(10.0, static_cast<double>(rng() % 7) - 3),
                                 std::pow(10.0, static_cast<double>(rng() % 5) - 2)};
        const int odd_rate = 1 + static_cast<int>(rng() % 400);
        std::string text = "t V1 V2\n";
        const int rows = 50 + static_cast<int>(rng() % 1500);
        char number[64];
        for (int row = 0; row < rows; ++row) {
            for (int k = 0; k < 3; ++k) {
                if (static_cast<int>(rng() % 10000) < odd_rate) {
                    text += odd[rng() % odd.size()];
                } else {
                    const double x =
                        k == 0 ? row * 1e-4 * scale[0]
                               : (static_cast<double>(rng() % 2000001) - 1e6) * 1e-6 * scale[k];
                    std::snprintf(number, sizeof number, format[k], x);
                    text += number;
                }
                text += k < 2 ? gap : end;
            }
        }
        const ReferenceRead expected = stream_read(text);
        std::vector<std::size_t> cuts;
        for (std::size_t at = 0; at < text.size();) {
            at += 1 + rng() % (rng() % 4 ? 4096 : 64);
            if (at < text.size()) cuts.push_back(at);
        }
        const std::size_t most_room = rng() % 3 ? 1000 : 1 + rng() % 40;
        ASSERT_EQ(check(text, parse_whole(text), expected), "");
        ASSERT_EQ(check(text, parse_in_pieces(text, cuts, [&] { return 1 + rng() % most_room; }),
                        expected),
                  "");
    }
}

} // namespace
