#include "data/LongNumber.h"

#include "data/OriginalParser.h"
#include "data/read_float.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// What the parser makes of a whole text: every sample bit for bit, and the stop.
struct Outcome {
    std::vector<std::uint64_t> times;
    std::vector<std::uint32_t> first, second;
    ParseStop stop;
    long long line;
    bool operator==(const Outcome& o) const {
        return times == o.times && first == o.first && second == o.second && stop == o.stop &&
               line == o.line;
    }
};

Outcome parse_whole(const std::string& text) {
    const std::size_t most = text.size() / 2 + 2;
    std::vector<double> t(most);
    std::vector<float> a(most), b(most);
    SampleOutput out{t.data(), a.data(), b.data(), most, 0};
    ParseState state;
    const ParseResult r = parse_original(text.data(), text.data() + text.size(), true, state, out);
    Outcome o{{}, {}, {}, r.stop, r.stop_line};
    for (std::size_t i = 0; i < out.size; ++i) {
        std::uint64_t tb;
        std::uint32_t ab, bb;
        std::memcpy(&tb, &t[i], sizeof tb);
        std::memcpy(&ab, &a[i], sizeof ab);
        std::memcpy(&bb, &b[i], sizeof bb);
        o.times.push_back(tb);
        o.first.push_back(ab);
        o.second.push_back(bb);
    }
    return o;
}

// The decimal digits of 5^n: 2^-n is 0.(n - digits zeros)(these digits).
std::string power_of_five(int n) {
    std::vector<int> digits{1}; // lowest first
    for (int k = 0; k < n; ++k) {
        int carry = 0;
        for (int& d : digits) {
            const int v = d * 5 + carry;
            d = v % 10;
            carry = v / 10;
        }
        if (carry) digits.push_back(carry);
    }
    std::string s;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) s += static_cast<char>('0' + *it);
    return s;
}

// 2^-n written out exactly.
std::string two_to_minus(int n) {
    const std::string d = power_of_five(n);
    return "0." + std::string(static_cast<std::size_t>(n) - d.size(), '0') + d;
}

std::string run(char c, std::size_t n) {
    return std::string(n, c);
}

// Long numbers where every digit may matter: half-way points between two
// floats or doubles (1 + 2^-24, 1 + 2^-53, the smallest denormals' halves,
// the top of the float range) with a nonzero digit far beyond the first 800
// or without, exponents that bring a long number back into range, and
// exponents of thousands of digits.
std::vector<std::string> long_tokens() {
    const std::string float_half = "1.000000059604644775390625";
    const std::string double_half = "1.00000000000000011102230246251565404236316680908203125";
    const std::string top_half = "340282356779733661637539395458142568448";
    std::vector<std::string> t = {
        run('1', 5000),
        "0." + run('0', 5000) + "1",
        "-" + run('0', 3000) + "1.5",
        "+" + run('0', 3000) + "." + run('0', 1200),
        "1" + run('0', 3000) + "e-3000",
        "0." + run('0', 3000) + "5e3001",
        "." + run('0', 3000) + "e5",
        float_half + run('0', 3000),
        float_half + run('0', 3000) + "1",
        "-" + float_half + run('0', 900) + "e+0",
        double_half + run('0', 3000),
        double_half + run('0', 3000) + "1",
        two_to_minus(1075) + run('0', 1000),       // half the smallest double: 0
        two_to_minus(1075) + run('0', 1000) + "1", // just above: the smallest double
        two_to_minus(150) + run('0', 2000) + "1",  // just above half the smallest float
        top_half + "." + run('0', 3000),           // half-way to 2^128: out of range
        "340282356779733661637539395458142568447." + run('9', 3000),
        top_half + "." + run('0', 3000) + "1",
        "1e" + run('0', 3000) + "5",
        "1E-" + run('0', 3000) + "45",
        "1e" + run('9', 3000),
        "-0e" + run('9', 3000),
        "1e-" + run('9', 3000),
        run('1', 2000) + "e-1990",
        run('9', 3000) + "e-2962",
        "0.00" + run('1', 3000) + "e+40",
        run('1', 3000) + "e", // no exponent digits: not a number
        run('1', 3000) + "e-",
        run('2', 3000) + ".5e", // the same after a fraction
    };
    std::string digits;
    for (int i = 0; i < 100; ++i) digits += "12345678901234567890";
    t.push_back(digits + "e-1990");
    t.push_back("-0.000" + digits + "e1950");
    // Random digits, points and exponents near the ends of the float range.
    std::mt19937 rng(915);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < 40; ++i) {
        std::string s = pick(0, 1) ? "-" : "";
        const int n = pick(850, 2500), point = pick(0, n);
        for (int k = 0; k < n; ++k) {
            if (k == point) s += '.';
            s += static_cast<char>('0' + (k < 3 ? pick(0, 2) : pick(0, 9)));
        }
        s += "e" + std::to_string(point - pick(-48, 40));
        t.push_back(s);
    }
    return t;
}

// Where a token may stand, and what may end it.
struct Context {
    const char* name;
    std::string before, after; // after: from the character that ends the token
};

std::vector<Context> contexts() {
    std::vector<Context> c;
    const char* ends[] = {" ", "\n", "\t", "x", ".", "e", "+", "-", "5.", "\r\n"};
    for (const char* end : ends) {
        c.push_back({"a time", "h\n", std::string(end) + " 2 3\n4 5 6\n"});
        c.push_back({"a first value", "h\n1 ", std::string(end) + " 3\n"});
        c.push_back({"a second value", "h\n1\n2 ", std::string(end) + "\n7 8 9\n"});
    }
    c.push_back({"a time at the end", "h\n", ""});
    c.push_back({"a second value at the end", "h\n0 1 ", ""});
    return c;
}

// Feeds the text from the token's start to a LongNumber in pieces cut at
// `cuts`; where the token ends in that text (its length when it runs to the end).
std::size_t scan(LongNumber& n, const std::string& text, const std::vector<std::size_t>& cuts) {
    n.start();
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        if (cut <= from) continue;
        const char* end = n.take(text.data() + from, text.data() + cut);
        if (end != text.data() + cut) return static_cast<std::size_t>(end - text.data());
        from = cut;
    }
    return static_cast<std::size_t>(n.take(text.data() + from, text.data() + text.size()) -
                                    text.data());
}

// Cuts at every kind of place in a token: right after its sign, inside the
// leading zeros, at the point, around the 800th significant digit, at the
// exponent mark, its sign and its digits, at the very end.
std::vector<std::vector<std::size_t>> cuts_of(const std::string& token) {
    std::set<std::size_t> places = {1, 2, 3, token.size() - 1, token.size()};
    std::size_t significant = 0;
    for (std::size_t i = 0; i < token.size(); ++i) {
        const char c = token[i];
        if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') {
            places.insert(i);
            places.insert(i + 1);
            places.insert(i + 2);
        }
        if (c >= '1' && c <= '9' && significant == 0) places.insert(i);
        if (c >= '0' && c <= '9' && (significant > 0 || c != '0')) {
            ++significant;
            if (significant >= LongNumber::kept_digits - 1 &&
                significant <= LongNumber::kept_digits + 2)
                places.insert(i);
        }
    }
    std::vector<std::vector<std::size_t>> cuts = {{}};
    for (std::size_t p : places)
        if (p <= token.size()) cuts.push_back({p});
    std::vector<std::size_t> every(token.size());
    for (std::size_t i = 0; i < every.size(); ++i) every[i] = i + 1;
    cuts.push_back(every); // a character at a time
    return cuts;
}

// The parser reads a long token's short text exactly as the whole token,
// wherever it stands and whatever ends it; and the short text is the same
// wherever the token is cut.
TEST(LongNumber, ShortTextParsesAsTheWholeToken) {
    LongNumber n;
    for (const std::string& token : long_tokens()) {
        std::string whole_text;
        for (const Context& c : contexts()) {
            const std::string text = c.before + token + c.after;
            const std::string from_token = token + c.after;
            // The scan of data/read_float.h says where the token ends.
            const auto want_end = static_cast<std::size_t>(
                read_float_detail::scan_characters(from_token.data(),
                                                   from_token.data() + from_token.size())
                    .end -
                from_token.data());
            const std::size_t end = scan(n, from_token, {});
            ASSERT_EQ(end, want_end) << token.substr(0, 60) << "... as " << c.name;
            const std::string short_text = n.short_text();
            ASSERT_LT(short_text.size(), 820u);
            EXPECT_TRUE(parse_whole(c.before + short_text + from_token.substr(end)) ==
                        parse_whole(text))
                << token.substr(0, 60) << "... (" << token.size() << " characters) as " << c.name
                << " ended by \"" << c.after.substr(0, 2) << "\"; short text " << short_text;
        }
        const std::string uncut = (scan(n, token, {}), n.short_text());
        for (const auto& cuts : cuts_of(token)) {
            ASSERT_EQ(scan(n, token, cuts), token.size());
            ASSERT_EQ(n.short_text(), uncut)
                << token.substr(0, 60) << "... cut in " << cuts.size() + 1 << " pieces";
        }
    }
}

// A run of digits of any length costs one pass and a bounded short text: a
// character that ends the token ends the scan at once.
TEST(LongNumber, DigitRunsKeepBoundedState) {
    LongNumber n;
    n.start();
    const std::string piece(1 << 20, '7');
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(n.take(piece.data(), piece.data() + piece.size()), piece.data() + piece.size());
    const std::string text = n.short_text();
    EXPECT_EQ(text, "0." + std::string(LongNumber::kept_digits, '7') +
                        "1e99999"); // out of any range: the exponent saturates
    const std::string tail = "5x 1";
    EXPECT_EQ(n.take(tail.data(), tail.data() + tail.size()), tail.data() + 1);
}

} // namespace
