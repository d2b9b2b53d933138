/*
 * Checks read_float and read_double against std::istringstream, which serves as the model for
 * outcome, value and stopping place. The comparison walks a text with stream and reader in step
 * and returns a description of the first mismatch, so a test only has to expect an empty string.
 * Hand-picked texts, random characters and random numbers go through that walk, while two tables
 * state their results outright and need no stream. The last test instead holds exact_float_power
 * and exact_double_power to convert_float and convert_double. Values are compared by their bits,
 * so 0 and -0 count as different.
 */
#include "data/read_float.h"

#include "support/measurement_reference.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Status = FloatRead::Status;

// Words rather than numbers in failure messages. The "?" is reached only by a value that none of
// the cases names.
const char* name(Status s) {
    switch (s) {
    case Status::ok:
        return "ok";
    case Status::end_of_text:
        return "end of text";
    case Status::not_a_number:
        return "not a number";
    case Status::out_of_range:
        return "out of range";
    }
    return "?";
}

// Comparing with == would take -0 for 0. memcpy reads the representation without breaking the
// aliasing rules, as a pointer cast would.
std::uint32_t bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

std::uint64_t bits(double f) {
    std::uint64_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// The unnamed last parameter only selects the overload: the template passes T{} and so reaches the
// reader for its own type under one name.
FloatRead read_number(const char* first, const char* last, float) {
    return read_float(first, last);
}
DoubleRead read_number(const char* first, const char* last, double) {
    return read_double(first, last);
}

// Reads `text` number after number with `std::istringstream >> T` in the
// classic locale and with read_float or read_double, until a read fails, and
// describes the first difference in outcome, value bits or where the next
// read starts; "" when there is none. libstdc++ tells the failures apart by
// the value it leaves: untouched when only white space was left, the largest
// finite value for a number out of range, 0 otherwise.
template <class T> std::string difference_from_stream(const std::string& text) {
    std::istringstream stream(text);
    // A new stream takes the global locale, which may have another decimal point or digit
    // grouping.
    stream.imbue(std::locale::classic());
    const char* p = text.data();
    const char* const last = text.data() + text.size();
    for (int read = 1;; ++read) {
        // A text that really holds 777 does no harm, because this value is looked at only after a
        // failed read.
        constexpr T untouched = 777;
        T value = untouched;
        stream >> value;
        // Asks the buffer, since tellg returns -1 once the stream has failed and the place where a
        // failed read stopped is compared too. Moving by 0 from the current position changes
        // nothing.
        const auto offset = static_cast<long long>(
            stream.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
        // The order matters: success first, then the untouched value, then the size. As a float,
        // "1e39" fails and leaves FLT_MAX, so it is out of range; "1e" leaves 0, so it is not a
        // number. fabs covers "-1e39", which leaves -FLT_MAX.
        const Status expected = !stream.fail()       ? Status::ok
                                : value == untouched ? Status::end_of_text
                                : std::fabs(value) == std::numeric_limits<T>::max()
                                    ? Status::out_of_range
                                    : Status::not_a_number;
        const auto got = read_number(p, last, T{});
        std::string where = "text \"" + shown(text) + "\", read " + std::to_string(read) +
                            (sizeof(T) == 4 ? " as float: " : " as double: ");
        if (got.status != expected) {
            return where + "stream " + name(expected) + ", reader " + name(got.status);
        }
        // Comes before the return for failed reads, so that the end pointer is held to the
        // stream's position on failure as well.
        if (got.end - text.data() != offset) {
            return where + "stream ends at " + std::to_string(offset) + ", reader at " +
                   std::to_string(got.end - text.data());
        }
        // Both sides failed alike, and the stream would refuse further reads with its fail bit
        // set. The loop gets here in the end, since a successful read uses up at least one
        // character.
        if (expected != Status::ok) return "";
        if (bits(got.value) != bits(value)) {
            // %a writes the value exactly in hexadecimal, so a difference in the last bit shows.
            // Widening a float to double for it loses nothing.
            char values[96];
            std::snprintf(values, sizeof values, "stream %a, reader %a", static_cast<double>(value),
                          static_cast<double>(got.value));
            return where + values;
        }
        // Equal to the stream's offset by now, so both sides start the next read at the same
        // character.
        p = got.end;
    }
}

// Empty only when both types agree; otherwise one or both descriptions.
std::string difference_from_streams(const std::string& text) {
    return difference_from_stream<float>(text) + difference_from_stream<double>(text);
}

TEST(ReadFloat, AgreesWithTheStreamOnTrickyTexts) {
    // Texts with a NUL byte are given a length, since a plain literal would end at the NUL.
    // Literals such as "\xC2\xA0" "1" are split because a hexadecimal escape would swallow the
    // digit after it. Several entries sit on rounding edges: 16777217 is 2^24 + 1, half-way
    // between two floats, and the two 39-digit numbers are the half-way point between FLT_MAX and
    // 2^128, which is out of range, and the integer just below it, which rounds to FLT_MAX.
    const std::vector<std::string> texts = {
        "",
        " ",
        " \t\n\v\f\r",
        "0",
        "-0",
        "+0",
        "+5",
        "-5",
        "++5",
        "+-5",
        "-+5",
        "- 5",
        "+",
        "-",
        "00012.5000",
        "16777216",
        "16777217",
        "1677721.7",
        "0.16777217",
        "123456789",
        "1234567890",
        "999999999",
        "9.99999999",
        "0.000000001",
        "0.0000000001",
        "0.3",
        "-0.0",
        "-000",
        "0000e0",
        "007.",
        "0.000000000000000000000000000000000000000000001",
        "123456789012345678901234567890",
        "1.00000005960464477539062500000000000000001",
        "0.0000000000000000000000000000000000000000000000000000000000001e60",
        "340282356779733661637539395458142568448",
        "340282356779733661637539395458142568447",
        "0x10",
        "0X1p3",
        "inf",
        "-inf",
        "INF",
        "nan",
        "NaN",
        "infinity",
        "1e",
        "1E",
        "1e+",
        "1e-",
        "1e+-5",
        "1e--5",
        "1ee5",
        "1e5e5",
        "1e5E5",
        "e5",
        "-e5",
        ".e5",
        "1.e5",
        ".5e3",
        "5.",
        ".5",
        ".",
        "..5",
        "-.",
        "-.5",
        "1e-50",
        "-1e-50",
        "1e-46",
        "1e-45",
        "-1e-45",
        "7e-46",
        "7.1e-46",
        "1.4e-45",
        "1.1754942e-38",
        "1.17549435e-38",
        "1e39",
        "-1e39",
        "1e38",
        "3.4028235e38",
        "3.4028236e38",
        "-3.4028236e38",
        "3.40282346e38",
        "3.40282357e38",
        "1e0000000000000000000038",
        "1e-0000000000000000000045",
        "1e4000000000",
        "1e-4000000000",
        "0e4000000000",
        "1e99999999999999999999999999",
        "1e5.5",
        "1.2.3",
        "1,5",
        "1;2",
        "1 2 3",
        "1\n2\r\n3\n",
        "12abc",
        "1-2",
        "1+2",
        "1e+5+5",
        std::string("1\0 2", 4),
        std::string("\0 1", 3),
        std::string(" 1\0", 3),
        "\xC2\xA0"
        "1",
        "1\xC2\xA0"
        "2",
        "\xFF",
        "1\xE2\x80\x89"
        "2",
        "\x85"
        "1",
        "1 2 x",
        std::string(300, '9'),
        "0." + std::string(300, '0') + "1e300",
        // Where a double differs from a float.
        "1700000000.5",
        "1700000010.25",
        "9007199254740992",
        "9007199254740993",
        "9007199254740993.0",
        "9007199254740995",
        "0.1000000000000000055511151231257827",
        "1e22",
        "1e23",
        "1e308",
        "1.7976931348623157e308",
        "1.7976931348623158e308",
        "1.7976931348623159e308",
        "-1e309",
        "2.2250738585072014e-308",
        "4.9406564584124654e-324",
        "2.4703282292062327e-324",
        "2.4703282292062328e-324",
        "1e-400",
    };
    for (const std::string& text : texts) EXPECT_EQ(difference_from_streams(text), "");
}

// What the stream does with some texts, stated outright.
TEST(ReadFloat, ReadsAndRefusesAsTheStreamDoes) {
    struct Case {
        const char* text;
        Status status;
        // Compared only when the status is ok; the 0.0f in the other rows is a filler.
        float value;
        // Characters passed from the start of the text, leading white space included, on failure
        // too: "1e+ 5" stops after 3, at the space that cannot continue the exponent.
        int end;
    };
    const Case cases[] = {
        {"  \n\t", Status::end_of_text, 0.0f, 4},
        {"inf", Status::not_a_number, 0.0f, 0},
        {"nan", Status::not_a_number, 0.0f, 0},
        {"0x10", Status::ok, 0.0f, 1},
        {"x10", Status::not_a_number, 0.0f, 0},
        {"+5", Status::ok, 5.0f, 2},
        {".5", Status::ok, 0.5f, 2},
        {"5.", Status::ok, 5.0f, 2},
        {"1e5.5", Status::ok, 1e5f, 3},
        {"1.2.3", Status::ok, 1.2f, 3},
        {"1,5", Status::ok, 1.0f, 1},
        {",5", Status::not_a_number, 0.0f, 0},
        {"1e", Status::not_a_number, 0.0f, 2},
        {"1e+ 5", Status::not_a_number, 0.0f, 3},
        {"-e5", Status::not_a_number, 0.0f, 1},
        {" 1e39", Status::out_of_range, 0.0f, 5},
        {"-1e39", Status::out_of_range, 0.0f, 5},
        {"3.4028235e38", Status::ok, FLT_MAX, 12},
        {"1e-50", Status::ok, 0.0f, 5},
        {"1e-45", Status::ok, std::numeric_limits<float>::denorm_min(), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FloatRead got = read_float(c.text, c.text + std::strlen(c.text));
        EXPECT_STREQ(name(got.status), name(c.status));
        if (c.status == Status::ok) {
            EXPECT_EQ(bits(got.value), bits(c.value));
        }
        EXPECT_EQ(got.end - c.text, c.end);
    }
    // Checked by its sign bit, as a comparison with 0 would also accept a plain 0. The + 2 leaves
    // out the terminating NUL.
    const char minus_zero_text[] = "-0";
    const FloatRead minus_zero = read_float(minus_zero_text, minus_zero_text + 2);
    EXPECT_TRUE(minus_zero.status == Status::ok && std::signbit(minus_zero.value));
}

TEST(ReadDouble, ReadsWhatAFloatCannotHold) {
    struct Case {
        const char* text;
        Status status;
        double value;
    };
    // 1e39 and 1e-50 would be out of range and 0 as floats. 9007199254740993 is 2^53 + 1, half-way
    // between two doubles, and goes to the even one, 2^53.
    const Case cases[] = {
        {"1700000000.5", Status::ok, 1700000000.5},
        {"1700000010.25", Status::ok, 1700000010.25},
        {"1e39", Status::ok, 1e39},
        {"1e-50", Status::ok, 1e-50},
        {"9007199254740993", Status::ok, 9007199254740992.0},
        {"1e309", Status::out_of_range, 0.0},
        {"1e-400", Status::ok, 0.0},
        {"1e", Status::not_a_number, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const DoubleRead got = read_double(c.text, c.text + std::strlen(c.text));
        EXPECT_STREQ(name(got.status), name(c.status));
        // Unlike the float table, this one checks the value of failed reads too: they must give
        // +0.0.
        EXPECT_EQ(bits(got.value), bits(c.value));
        // Each text in this table is used up completely, even "1e", which fails at its end.
        EXPECT_EQ(got.end, c.text + std::strlen(c.text));
    }
}

TEST(ReadFloat, AgreesWithTheStreamOnRandomTexts) {
    // A fixed seed repeats the same texts on every run with the same library, so a failure can be
    // reproduced.
    std::mt19937 rng(20240611);
    const std::string alphabet = "0123456789+-.eE x";
    std::uniform_int_distribution<std::size_t> length(0, 16), pick(0, alphabet.size() - 1);
    for (int i = 0; i < 100000; ++i) {
        std::string text(length(rng), ' ');
        for (char& c : text) c = alphabet[pick(rng)];
        // ASSERT ends the test at the first difference instead of reporting up to 100000 of them.
        ASSERT_EQ(difference_from_streams(text), "");
    }
}

TEST(ReadFloat, AgreesWithTheStreamOnRandomNumbers) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::uint32_t> any_bits;
    std::uniform_int_distribution<int> precision(1, 12), digits(1, 60), exponent(-70, 60),
        form(0, 3);
    char text[256];
    for (int i = 0; i < 100000; ++i) {
        // Random bits spread the floats over all exponents, subnormals included, where a uniform
        // range of values would give almost only large ones. Infinities and NaN are skipped below.
        const std::uint32_t b = any_bits(rng);
        float f;
        std::memcpy(&f, &b, sizeof f);
        if (!std::isfinite(f)) continue;
        switch (form(rng)) {
        case 0: // a float, rounded to some digits
            std::snprintf(text, sizeof text, "%.*g", precision(rng), static_cast<double>(f));
            break;
        // The sum of two neighbouring floats is exact in double, and 120 digits are enough to
        // write any such half-way point in full. For a negative f the neighbour is the one further
        // from zero.
        case 1: // the exact half-way point between a float and the next one up
            std::snprintf(text, sizeof text, "%.120g",
                          (static_cast<double>(f) +
                           static_cast<double>(std::nextafter(f, f > 0 ? FLT_MAX : -FLT_MAX))) /
                              2);
            break;
        case 2: { // many digits with a point somewhere and an exponent
            const int n = digits(rng);
            std::string s = (b & 1) ? "+" : "";
            for (int d = 0; d < n; ++d) s += static_cast<char>('0' + rng() % 10);
            // rng() % n is at most n - 1, so at least one digit stays before the point: "+123"
            // becomes "+123.", "+12.3" or "+1.23".
            s.insert(s.size() - rng() % n, ".");
            s += "e" + std::to_string(exponent(rng));
            std::snprintf(text, sizeof text, "%s", s.c_str());
            break;
        }
        default: // a float written out in full
            std::snprintf(text, sizeof text, "%.*e", precision(rng) + 5, static_cast<double>(f));
            break;
        }
        ASSERT_EQ(difference_from_streams(text), "");
    }
}

TEST(ReadDouble, AgreesWithTheStreamOnRandomNumbers) {
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<int> precision(1, 20), form(0, 2);
    char text[256];
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t b = rng();
        double d;
        std::memcpy(&d, &b, sizeof d);
        if (!std::isfinite(d)) continue;
        switch (form(rng)) {
        case 0: // a double, rounded to some digits
            std::snprintf(text, sizeof text, "%.*g", precision(rng), d);
            break;
        case 1: { // the exact half-way point between a double and the next one up
            // The sum of two neighbouring doubles can need 54 bits, which the 64-bit mantissa of
            // long double on x86 holds; in double it would be rounded.
            const long double next = std::nextafter(d, d > 0 ? DBL_MAX : -DBL_MAX);
            std::snprintf(text, sizeof text, "%.80Lg", (static_cast<long double>(d) + next) / 2);
            break;
        }
        default: // a time of the kind files hold: seconds with a fraction
            // Up to just under 10^10 seconds in steps of 0.0001, written with 0 to 11 decimals.
            std::snprintf(text, sizeof text, "%.*f", precision(rng) % 12,
                          static_cast<double>(b % 100000000000000ull) / 1e4);
            break;
        }
        ASSERT_EQ(difference_from_stream<double>(text), "");
    }
}

// The one-operation conversions against the exact ones on their edges:
// mantissas around 2^24 and 2^53, half-way points between floats, powers of
// ten around the exact ones, written with a point or an exponent.
TEST(ReadFloat, ExactPowersAgreeWithTheExactConversion) {
    std::mt19937_64 rng(3);
    for (int i = 0; i < 1000000; ++i) {
        const std::uint64_t r = rng();
        std::uint64_t mantissa;
        switch (i % 4) {
        case 0:
            // Shifts by 11 to 50, leaving at most 53 bits, so lengths vary but the mantissa fits a
            // double.
            mantissa = r >> (11 + r % 40);
            break;
        case 1: // around 2^24 and 2^53
            // i & 4 alternates between the two centres, and r % 7 - 3 moves up to 3 to either
            // side.
            mantissa = ((i & 4) ? std::uint64_t{1} << 24 : std::uint64_t{1} << 53) + r % 7 - 3;
            break;
        case 2: // odd multiples of a power of two: half-way between floats
            // At most 24 bits shifted by at most 29, so this too stays below 2^53.
            mantissa = ((r >> 40) | 1) << (r % 30);
            break;
        default:
            mantissa = r % 100000000;
            break;
        }
        // From -25 to 25, taken from the top byte of r.
        const int power = static_cast<int>((r >> 56) % 51) - 25;
        std::string text = std::to_string(mantissa);
        // Half of the negative powers are written with a point instead, for the same value.
        // Mantissa 123 with power -5 is padded to "000123" and becomes "0.00123"; 12345 with power
        // -2 becomes "123.45".
        if (power < 0 && (r & 1)) {
            const auto fraction_digits = static_cast<std::size_t>(-power);
            if (text.size() <= fraction_digits)
                text.insert(0, fraction_digits + 1 - text.size(), '0');
            text.insert(text.size() - fraction_digits, ".");
        } else {
            text += "e" + std::to_string(power);
        }
        const char* const b = text.data();
        const char* const e = b + text.size();
        float f;
        // Pairs for which the function returns false are passed over; only a result it claims to
        // have is held to the conversion of the text.
        if (exact_float_power(mantissa, power, f)) {
            ASSERT_EQ(bits(f), bits(convert_float(b, e).value)) << text;
        }
        double d;
        if (exact_double_power(mantissa, power, d)) {
            ASSERT_EQ(bits(d), bits(convert_double(b, e).value)) << text;
        }
    }
}

} // namespace
