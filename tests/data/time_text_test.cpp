#include "data/time_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

std::optional<TimePattern> pattern_of(const std::string& text, char decimal = '.') {
    return time_pattern_of(text.data(), text.data() + text.size(), decimal);
}

TimeRead read(const TimePattern& pattern, const std::string& text) {
    return read_time(pattern, text.data(), text.data() + text.size());
}

// The seconds of a text read with its own pattern; NaN when it has none or
// does not read.
double seconds_alone(const std::string& text) {
    const auto pattern = pattern_of(text);
    const TimeRead r = pattern ? read(*pattern, text) : TimeRead{};
    return r.ok ? r.seconds : std::nan("");
}

// The pattern of one column's texts, none when they have none in common.
std::optional<TimePattern> column_pattern(const std::vector<std::string>& texts,
                                          char decimal = '.') {
    std::vector<TimePattern> patterns;
    for (const std::string& text : texts) {
        const auto p = pattern_of(text, decimal);
        if (!p) return std::nullopt;
        patterns.push_back(*p);
    }
    return common_pattern(patterns);
}

// Every form, read with the pattern of a column of that one text. Seconds
// since 1970 from `date -u -d '...' +%s`; clock times worked out by hand.
TEST(TimeText, ReadsEveryForm) {
    using K = TimeKind;
    const struct {
        const char* text;
        char decimal;
        TimeKind kind;
        int words;
        bool zoned;
        double seconds;
    } cases[] = {
        // ISO 8601, through read_date_time; sar -t and iostat -t with
        // S_TIME_FORMAT=ISO write the last.
        {"2024-01-05T10:00:00", '.', K::iso, 1, false, 1704448800},
        {"2024-01-05 10:00:00", '.', K::iso, 2, false, 1704448800},
        {"2024-01-05", ',', K::iso, 1, false, 1704412800},
        {"2027-01-02T13:09:07+0000", '.', K::iso, 1, true, 1798895347},
        // Clock times: seconds since midnight.
        {"00:00:00", '.', K::clock, 1, false, 0},
        {"9:05:07", '.', K::clock, 1, false, 32707},
        {"9:05", '.', K::clock, 1, false, 32700},
        {"23:59:59", '.', K::clock, 1, false, 86399},
        // The end of the day and a leap second are the next midnight.
        {"24:00:00", '.', K::clock, 1, false, 0},
        {"23:59:60", '.', K::clock, 1, false, 0},
        {"31/01/2024 24:00:00", '.', K::date_and_clock, 2, false, 1706745600},
        {"31/12/2016 23:59:60", '.', K::date_and_clock, 2, false, 1483228800},
        {"14:03:05.5", '.', K::clock, 1, false, 50585.5},
        {"14:03:05,5", ',', K::clock, 1, false, 50585.5},
        {"12:00:01 AM", '.', K::clock, 2, false, 1},
        {"12:00 AM", '.', K::clock, 2, false, 0},
        {"12:30 PM", '.', K::clock, 2, false, 45000},
        {"12:00 PM", '.', K::clock, 2, false, 43200},
        {"11:59:59 PM", '.', K::clock, 2, false, 86399},
        {"1:05 am", '.', K::clock, 2, false, 3900},
        {"1:05 P.M.", '.', K::clock, 2, false, 47100},
        {"1:05  \tpm", '.', K::clock, 2, false, 47100},
        {"1:05PM", '.', K::clock, 1, false, 47100},
        {"01:16:25 PM", '.', K::clock, 2, false, 47785}, // sar's rows in en_US
        // A zone gives the time of day in UTC, within the day.
        {"10:00:00 UTC", '.', K::clock, 2, true, 36000},
        {"10:00:00Z", '.', K::clock, 1, true, 36000},
        {"10:00:00+01:00", '.', K::clock, 1, true, 32400},
        {"10:00 PM -0500", '.', K::clock, 3, true, 10800},
        {"00:30:00+01:00", '.', K::clock, 1, true, 84600},
        {"23:30:00 -05", '.', K::clock, 2, true, 16200},
        // Dates: the start of the day.
        {"2/27/2003", '.', K::date, 1, false, 1046304000},
        {"27.02.2003", '.', K::date, 1, false, 1046304000},
        {"27-02-2003", '.', K::date, 1, false, 1046304000},
        {"01/06/93", '.', K::date, 1, false, 726278400}, // month-first: 6 January
        {"01.06.93", '.', K::date, 1, false, 738892800}, // day-first: 1 June
        {"2024/01/05", '.', K::date, 1, false, 1704412800},
        {"2024.1.5", '.', K::date, 1, false, 1704412800},
        {"2024-1-5", '.', K::date, 1, false, 1704412800},
        {"05-Jan-2024", '.', K::date, 1, false, 1704412800},
        {"5-Jan-2024", '.', K::date, 1, false, 1704412800},
        {"05-JAN-24", '.', K::date, 1, false, 1704412800},
        {"5/jan/2024", '.', K::date, 1, false, 1704412800},
        {"Jan 5 2024", '.', K::date, 3, false, 1704412800},
        {"Jan 5, 2024", '.', K::date, 3, false, 1704412800},
        {"January  5,\t2024", '.', K::date, 3, false, 1704412800},
        {"5 January 2024", '.', K::date, 3, false, 1704412800},
        {"2024 Jan 05", '.', K::date, 3, false, 1704412800},
        {"2024-Jan-05", '.', K::date, 1, false, 1704412800},
        {"Sept 5 2024", '.', K::date, 3, false, 1725494400},
        {"5 september 2024", '.', K::date, 3, false, 1725494400},
        {"29.02.2024", '.', K::date, 1, false, 1709164800},
        // Dates and clock times.
        {"05-Jan-2024 10:00:00", '.', K::date_and_clock, 2, false, 1704448800},
        {"2/27/2003 14:03", '.', K::date_and_clock, 2, false, 1046354580},
        {"27.02.2003 14:03:05,5", ',', K::date_and_clock, 2, false, 1046354585.5},
        {"1/5/2024, 10:00:00 AM", '.', K::date_and_clock, 3, false, 1704448800},
        {"Jan 5, 2024 10:00:00 PM UTC", '.', K::date_and_clock, 6, true, 1704492000},
        {"5 January 2024 10:00 +0100", '.', K::date_and_clock, 5, true, 1704445200},
        {"05-Jan-2024 10:00:00 GMT", '.', K::date_and_clock, 3, true, 1704448800},
        {"2024-01-05 10:00:00 PM", '.', K::date_and_clock, 3, false, 1704492000},
        {"2024-01-05  10:00:00", '.', K::date_and_clock, 2, false, 1704448800},
        {"2024-01-05T10:00:00,5", ',', K::date_and_clock, 1, false, 1704448800.5},
        {"2024-01-05 10:00:00 UTC", '.', K::date_and_clock, 3, true, 1704448800},
        // iostat -t: in the C locale, in en_US and in de_DE.
        {"01/02/27 13:09:05", '.', K::date_and_clock, 2, false, 1798895345},
        {"01/02/2027 01:16:25 PM", '.', K::date_and_clock, 3, false, 1798895785},
        {"02.01.2027 13:16:27", ',', K::date_and_clock, 2, false, 1798895787},
        // Two-digit years as POSIX %y has them.
        {"1/1/69", '.', K::date, 1, false, -31536000},
        {"12/31/68", '.', K::date, 1, false, 3124137600},
        {"01/01/00", '.', K::date, 1, false, 946684800},
        {"12/31/99", '.', K::date, 1, false, 946598400},
        {"12/31/69 23:59:59", '.', K::date_and_clock, 2, false, -1},
        // Fractions exact to the digits given, before 1970 too.
        {"01/02/2027 13:09:07.804672", '.', K::date_and_clock, 2, false, 1798895347.804672},
        {"12/31/1969 23:59:59.75", '.', K::date_and_clock, 2, false, -0.25},
        {"23:59:59.999999", '.', K::clock, 1, false, 86399.999999},
        // ping -D.
        {"[1798889081.804672]", '.', K::bracketed_number, 1, false, 1798889081.804672},
        {"[1798889081]", ',', K::bracketed_number, 1, false, 1798889081},
        {"[0.000001]", '.', K::bracketed_number, 1, false, 0.000001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto pattern = column_pattern({c.text}, c.decimal);
        ASSERT_TRUE(pattern);
        EXPECT_EQ(pattern->kind, c.kind);
        EXPECT_EQ(pattern->words, c.words);
        EXPECT_EQ(pattern->zoned, c.zoned);
        const TimeRead r = read(*pattern, c.text);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.seconds, c.seconds);
        EXPECT_EQ(r.zoned, c.zoned);
    }
}

TEST(TimeText, RefusesWhatIsNoTimeOrAnImpossibleOne) {
    const struct {
        const char* text;
        char decimal;
    } cases[] = {
        {"", '.'},
        {" 10:00", '.'},
        {"10:00 ", '.'},
        {"10", '.'},
        {"1.5", '.'},
        {"12,5", ','},
        {"abc", '.'},
        {"10:0", '.'},
        {"10:000", '.'},
        {"100:00", '.'},
        {"10:00:0", '.'},
        {"10:00:00.", '.'},
        {"10:00.5", '.'},
        {"14:03:05,5", '.'},
        {"14:03:05.5", ','},
        {"24:00:01", '.'},
        {"24:00:00.5", '.'},
        {"23:58:60", '.'},
        {"25:00", '.'},
        {"10:60", '.'},
        {"10:00:60", '.'},
        {"13:00 PM", '.'},
        {"0:30 AM", '.'},
        {"00:00 AM", '.'},
        {"10:00 XM", '.'},
        {"10:00 AM PM", '.'},
        {"10:00 A.M", '.'},
        {"10:00 AMX", '.'},
        {"10:00:00 utc", '.'},
        {"10:00:00 UTC extra", '.'},
        {"10:00:00 +1", '.'},
        {"10:00:00 +010", '.'},
        {"10:00:00 +24:00", '.'},
        {"10:00:00 +01:60", '.'},
        {"10:00:00 Z Z", '.'},
        // Impossible dates.
        {"31.02.2003", '.'},
        {"02/31/2003", '.'},
        {"29.02.2023", '.'},
        {"29.02.1900", '.'},
        {"13/13/2024", '.'},
        {"00/05/2024", '.'},
        {"05/00/2024", '.'},
        {"32.01.2024", '.'},
        {"Feb 29 2023", '.'},
        {"Jan 32 2024", '.'},
        {"Jan 0 2024", '.'},
        {"31.02.2003 14:03", '.'},
        {"2/27/2003 25:00", '.'},
        // No date in these.
        {"1/2/3", '.'},
        {"1/2/123", '.'},
        {"1/2/12345", '.'},
        {"123/1/2024", '.'},
        {"1/2", '.'},
        {"1/123/2024", '.'},
        {"2024/1/123", '.'},
        {"1/2-2024", '.'},
        {"1.2/2024", '.'},
        {"5 6 2024", '.'},
        {"Jan 5", '.'},
        {"Janu 5 2024", '.'},
        {"Ja 5 2024", '.'},
        {"Mayday 5 2024", '.'},
        {"Jan 5,2024", '.'},
        {"Jan 5 2024,", '.'},
        {"Jan 5 10:00:00", '.'},
        {"5-Jan 2024", '.'},
        {"2/27/2003 ", '.'},
        {"2/27/2003T14:03", '.'},
        {"2/27/2003 14", '.'},
        {"2/27/2003 14:03 x", '.'},
        {"2/27/2003 UTC", '.'},
        {"2024-01-05T10:00:00,5", '.'},
        // Brackets hold a plain number.
        {"[", '.'},
        {"[]", '.'},
        {"[1.]", '.'},
        {"[.5]", '.'},
        {"[-1]", '.'},
        {"[+1]", '.'},
        {"[1e5]", '.'},
        {"[12", '.'},
        {"[1,5]", ','},
        {"[1.5] ", '.'},
        {"[ 1.5]", '.'},
    };
    for (const auto& c : cases) EXPECT_FALSE(pattern_of(c.text, c.decimal)) << c.text;
}

// Day-first or month-first is decided for a column as a whole.
TEST(TimeText, SettlesTheOrderForAWholeColumn) {
    const struct {
        std::vector<std::string> texts;
        std::optional<DateOrder> order; // none: no common pattern
        double first_seconds;           // of the first text read with it
    } cases[] = {
        {{"01/06/93"}, DateOrder::mdy, 726278400},             // 6 January 1993
        {{"01/06/93", "13/06/93"}, DateOrder::dmy, 738892800}, // 1 June 1993
        {{"13/06/93", "01/06/93"}, DateOrder::dmy, 739929600}, // 13 June 1993
        {{"01/06/93", "01/13/93"}, DateOrder::mdy, 726278400},
        {{"01/06/93", "13/06/93", "01/13/93"}, std::nullopt, 0},   // settled both ways
        {{"01-06-93", "02-06-93"}, DateOrder::mdy, 726278400},     // '-' as '/'
        {{"01.06.1993", "02.06.1993"}, DateOrder::dmy, 738892800}, // '.' day-first
        {{"01.06.1993", "02.13.1993"}, DateOrder::mdy, 726278400},
        {{"01/06/1993 10:00", "13/06/1993 11:00"}, DateOrder::dmy, 738928800},
        {{"05-Jan-2024", "06-Feb-2024"}, DateOrder::dmy, 1704412800},
        {{"Jan 5 2024", "Feb 6, 2024"}, DateOrder::mdy, 1704412800},
        {{"2024/01/05", "2024/01/13"}, DateOrder::ymd, 1704412800},
        // Forms mixed.
        {{"01.06.1993", "06/01/1993"}, std::nullopt, 0},
        {{"01/06/93", "01/06/1993"}, std::nullopt, 0},
        {{"2024/01/05", "01/06/1993"}, std::nullopt, 0},
        {{"2024-01-05T10:00:00", "1/5/2024"}, std::nullopt, 0},
        {{"5 Jan 2024", "Jan 5 2024"}, std::nullopt, 0},
        {{"05-Jan-2024", "05-01-2024"}, std::nullopt, 0},
        {{"2/27/2003", "2/27/2003 14:03"}, std::nullopt, 0},
        {{"10:00", "10:00:00 AM"}, std::nullopt, 0},
        // With a zone and without agree (any_zone), as times of one column.
        {{"10:00:00", "10:00:00Z"}, DateOrder::ymd, 36000},
        {{"2024-01-05T10:00:00", "2024-01-05T10:00:00Z"}, DateOrder::ymd, 1704448800},
        {{"2024-01-05T11:00:00+01:00", "2024-01-05T10:00:00"}, DateOrder::ymd, 1704448800},
        {{"10:00:00Z", "10:00:00 UTC"}, std::nullopt, 0},
        {{"[1.5]", "1:05"}, std::nullopt, 0},
        {{}, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texts.empty() ? std::string("(none)") : c.texts.front());
        const auto pattern = column_pattern(c.texts);
        ASSERT_EQ(pattern.has_value(), c.order.has_value());
        if (!pattern) continue;
        EXPECT_TRUE(pattern->order_settled);
        EXPECT_EQ(pattern->order, *c.order);
        const TimeRead r = read(*pattern, c.texts.front());
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.seconds, c.first_seconds);
        for (const std::string& text : c.texts) EXPECT_TRUE(read(*pattern, text).ok) << text;
    }
    // Only a column of both says so.
    EXPECT_TRUE(column_pattern({"2024-01-05T10:00:00Z", "2024-01-05T10:00:00"})->any_zone);
    EXPECT_FALSE(column_pattern({"2024-01-05T10:00:00Z", "2024-01-05T11:00:00Z"})->any_zone);
    EXPECT_FALSE(column_pattern({"2024-01-05T10:00:00", "2024-01-05T11:00:00"})->any_zone);
    const std::optional<TimePattern> zoned = column_pattern({"2024-01-05T10:00:00Z"});
    EXPECT_FALSE(read(*zoned, "2024-01-05T10:00:00").ok);
    // Times of day alone, with seconds or without, agree.
    EXPECT_TRUE(column_pattern({"10:00", "10:00:05", "10:00:05.25"}));
}

// read_time takes only what fits the pattern exactly.
TEST(TimeText, ReadsOnlyWhatFitsThePattern) {
    const struct {
        const char* pattern_text; // a column of this one text
        const char* text;
    } cases[] = {
        {"01/06/93", "13/06/93"},         // month-first: no month 13
        {"13/06/93", "01/13/93"},         // day-first
        {"01/06/93", "01/06/1993"},       // two-digit years
        {"01/06/1993", "01/06/93"},       //
        {"2/27/2003", "27.02.2003"},      // separator
        {"2/27/2003", "2/27/2003 14:03"}, // kind
        {"27.02.2003", "2003.02.27"},     // order
        {"05-Jan-2024", "05-01-2024"},    // month names
        {"05-Jan-2024", "Jan-05-2024"},   //
        {"10:00:00", "10:00:00 AM"},      // 12-hour clock, words
        {"10:00:00 AM", "10:00:00PM"},    // words
        {"10:00:00", "10:00:00Z"},        // zone
        {"10:00:00Z", "10:00:00"},        //
        {"2024-01-05T10:00:00", "2024-01-05T10:00:00Z"},
        {"2024-01-05T10:00:00Z", "2024-01-05T10:00:00"},
        {"2024-01-05T10:00:00", "10:00:00"},
        {"10:00:00", "2024-01-05T10:00:00"},
        {"[1.5]", "1.5"},
        {"[1.5]", "[1,5]"},
        {"1:05 PM", "13:05 PM"},
        {"2/27/2003", "2/29/2003"},
    };
    for (const auto& c : cases) {
        const auto pattern = column_pattern({c.pattern_text});
        ASSERT_TRUE(pattern) << c.pattern_text;
        EXPECT_FALSE(read(*pattern, c.text).ok) << c.pattern_text << " / " << c.text;
    }
    // A pattern built by hand: a comma fraction needs ',' as the decimal.
    TimePattern comma;
    comma.kind = TimeKind::clock;
    comma.decimal = ',';
    EXPECT_EQ(read(comma, "14:03:05,25").seconds, 50585.25);
    EXPECT_FALSE(read(comma, "14:03:05.25").ok);
}

// Random times in 2027 with six digits of fraction, in several forms: the
// correctly rounded double of the decimal seconds, against strtod of it with
// the whole seconds from timegm.
TEST(TimeText, FractionsAreExactToTheMicrosecond) {
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::mt19937_64 rng(2027);
    for (int i = 0; i < 20000; ++i) {
        std::tm t{};
        t.tm_year = 127;
        t.tm_mon = static_cast<int>(rng() % 12);
        t.tm_mday = 1 + static_cast<int>(rng() % 28);
        t.tm_hour = static_cast<int>(rng() % 24);
        t.tm_min = static_cast<int>(rng() % 60);
        t.tm_sec = static_cast<int>(rng() % 60);
        const int micro = static_cast<int>(rng() % 1000000);
        const long long whole = timegm(&t);
        char text[96], decimal[48];
        std::snprintf(decimal, sizeof decimal, "%lld.%06d", whole, micro);
        const int h12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
        const char* const meridiem = t.tm_hour < 12 ? "AM" : "PM";
        switch (i % 4) {
        case 0:
            std::snprintf(text, sizeof text, "%d/%d/2027 %d:%02d:%02d.%06d %s", t.tm_mon + 1,
                          t.tm_mday, h12, t.tm_min, t.tm_sec, micro, meridiem);
            break;
        case 1:
            std::snprintf(text, sizeof text, "%02d.%02d.27 %02d:%02d:%02d.%06d", t.tm_mday,
                          t.tm_mon + 1, t.tm_hour, t.tm_min, t.tm_sec, micro);
            break;
        case 2:
            std::snprintf(text, sizeof text, "%02d-%s-2027 %02d:%02d:%02d.%06d", t.tm_mday,
                          months[t.tm_mon], t.tm_hour, t.tm_min, t.tm_sec, micro);
            break;
        default:
            std::snprintf(text, sizeof text, "[%s]", decimal);
            break;
        }
        const auto pattern = pattern_of(text);
        ASSERT_TRUE(pattern) << text;
        const TimeRead r = read(*pattern, text);
        ASSERT_TRUE(r.ok) << text;
        ASSERT_EQ(r.seconds, std::strtod(decimal, nullptr)) << text;
    }
    // The time of day alone, the same way.
    for (int i = 0; i < 20000; ++i) {
        const auto s = static_cast<int>(rng() % 86400);
        const int micro = static_cast<int>(rng() % 1000000);
        char text[32], decimal[32];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d,%06d", s / 3600, s / 60 % 60, s % 60,
                      micro);
        std::snprintf(decimal, sizeof decimal, "%d.%06d", s, micro);
        const auto pattern = pattern_of(text, ',');
        ASSERT_TRUE(pattern) << text;
        ASSERT_EQ(read(*pattern, text).seconds, std::strtod(decimal, nullptr)) << text;
    }
}

// The digits of 2^-n after the point: 5^n, n digits long.
std::string power_of_half(int n) {
    std::string digits = "1";
    for (int i = 0; i < n; ++i) {
        int carry = 0;
        for (auto j = digits.size(); j-- > 0;) {
            const int d = (digits[j] - '0') * 5 + carry;
            digits[j] = static_cast<char>('0' + d % 10);
            carry = d / 10;
        }
        if (carry) digits.insert(digits.begin(), static_cast<char>('0' + carry));
    }
    return std::string(n - digits.size(), '0') + digits;
}

// The digits of 1 - 0.f, by long subtraction.
std::string one_less(const std::string& f) {
    std::string g(f.size(), '0');
    int borrow = 0;
    for (auto i = f.size(); i-- > 0;) {
        const int d = -(f[i] - '0') - borrow;
        borrow = d < 0;
        g[i] = static_cast<char>('0' + d + 10 * borrow);
    }
    return g;
}

// The digits of 0.f - 10^-n, n digits long (more than f has).
std::string just_below(std::string f, std::size_t n) {
    f.resize(n, '0');
    auto i = n - 1;
    for (; f[i] == '0'; --i) f[i] = '9';
    --f[i];
    return f;
}

// Fractions of any length, also where the digits past the thousandth decide
// the rounding: points half-way between two doubles (2^-1075, half-way
// between 0 and the least denormal; 0.5 + 2^-54), just past them, just
// before them and with zeros after them, against strtod of the same
// decimal. Before 1970 the time counts back from the next second:
// 23:59:59.f on 31 December 1969 is -(1 - 0.f).
TEST(TimeText, LongFractionsAreExact) {
    std::vector<std::string> fractions;
    for (const std::string& f :
         {power_of_half(1075), "5" + power_of_half(54).substr(1), std::string(1099, '9')}) {
        fractions.push_back(f);
        fractions.push_back(f + std::string(1200 - f.size(), '0') + "1");
        fractions.push_back(just_below(f, 1201));
        fractions.push_back(f + std::string(1200, '0'));
    }
    // And random ones of up to 1300 digits.
    std::mt19937_64 rng(1075);
    for (int i = 0; i < 300; ++i) {
        std::string f(1 + rng() % 1300, '0');
        for (char& d : f) d = static_cast<char>('0' + rng() % 10);
        fractions.push_back(f);
    }
    for (const std::string& f : fractions) {
        SCOPED_TRACE(f.size());
        const double fraction = std::strtod(("0." + f).c_str(), nullptr);
        EXPECT_EQ(seconds_alone("00:00:00." + f), fraction);
        EXPECT_EQ(seconds_alone("[0." + f + "]"), fraction);
        EXPECT_EQ(seconds_alone("01/02/2027 13:09:07." + f),
                  std::strtod(("1798895347." + f).c_str(), nullptr));
        EXPECT_EQ(seconds_alone("12/31/1969 23:59:59." + one_less(f)), -fraction);
    }
}

TEST(TimeText, CountsTheWordsATimeSpans) {
    const struct {
        const char* line;
        int words;
    } cases[] = {
        {"Jan 5 2024 10:00:00 12.5 3", 4},
        {"Jan 5, 2024 3", 3},
        {"5 January 2024 x", 3},
        {"11:24:42 AM 5 6", 2},
        {"11:24:42\tPM\t5", 2},
        {"11:24:42 5 6", 1},
        {"01:16:25 PM     all     42.26      0.00", 2}, // sar in en_US
        {"13:16:26        all     10,97      0,00", 1}, // sar in de_DE
        {"2024-01-05 10:00:00 1 2", 2},
        {"2024-01-05 1 2", 1},
        {"01/02/2027 01:16:25 PM", 3},
        {"10:00:00 +0100 5", 2},
        {"10:00:00 UTC 5", 2},
        {"2/27/2003 14 3.5", 1},
        {"2/27/2003 14:03 3.5", 2},
        {"January 5, 2024, 10:00:00 P.M. +01:00 7", 6},
        {"[1798889081.804672] 64 bytes from 127.0.0.1: icmp_seq=1", 1},
        {"1.5 2 3", 0},
        {"Jan 5 x", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        const std::string line = c.line;
        EXPECT_EQ(time_words_at(line.data(), line.data() + line.size(), '.'), c.words) << c.line;
    }
    // The line ends at its line feed.
    const std::string two_lines = "11:24:42\nAM";
    EXPECT_EQ(time_words_at(two_lines.data(), two_lines.data() + 8, '.'), 1);
    EXPECT_EQ(time_words_at(two_lines.data(), two_lines.data() + two_lines.size(), '.'), 1);
}

// First lines of sar -u, iostat and mpstat (sysstat 12.6.1, which prints the
// same first line in all three), as they wrote them on 2 January 2027 in the
// locales named.
TEST(TimeText, FindsTheDateInAHeaderLine) {
    const struct {
        const char* line;
        std::optional<double> day;
    } cases[] = {
        {"Linux 7.3.0-fc-v793 (vm) \t01/02/27 \t_x86_64_\t(15 CPU)", 1798848000},   // C
        {"Linux 7.3.0-fc-v793 (vm) \t2027-01-02 \t_x86_64_\t(15 CPU)", 1798848000}, // ISO
        {"Linux 7.3.0-fc-v793 (vm) \t01/02/2027 \t_x86_64_\t(15 CPU)", 1798848000}, // en_US
        {"Linux 7.3.0-fc-v793 (vm) \t02.01.2027 \t_x86_64_\t(15 CPU)", 1798848000}, // de_DE
        // en_GB writes 02/01/27, which nothing tells from 1 February.
        {"Linux 7.3.0-fc-v793 (vm) \t02/01/27 \t_x86_64_\t(15 CPU)", 1801440000},
        {"Linux 6.1.0-18-amd64 (host) \t01/02/2027 \t_x86_64_\t(2 CPU)", 1798848000},
        {"Linux 5.10.40 (host) \t13/02/27 \t_x86_64_\t(2 CPU)", 1802476800},
        {"01/02/27 13:09:05", 1798848000},
        {"avg-cpu:  %user   %nice %system %iowait  %steal   %idle", std::nullopt},
        {"Linux 6.1.0-18-amd64 (host) \t_x86_64_\t(2 CPU)", std::nullopt},
        {"Linux 6.1.0-18-amd64 (host) \t02/30/2027 \t_x86_64_", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string line = c.line;
        EXPECT_EQ(date_in_line(line.data(), line.data() + line.size()), c.day) << c.line;
    }
}

} // namespace
