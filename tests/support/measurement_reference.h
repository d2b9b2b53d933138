#pragma once

#include "data/OriginalParser.h"
#include "data/TableLayout.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// What a measurement text of the original format holds by the reading rules,
// carried out with a float stream in the classic locale: the header runs to
// the first line feed, then numbers are extracted three at a time until an
// extraction fails, a number is not followed by white space or the end, or
// the text ends. A time, once the stream took it, is kept as strtod reads it
// in the C locale. Comment lines ('#' or '%' after a line feed) are passed
// over, the words nan, NaN and NA give missing values (NaN), and a sample
// without a time is counted and left out. Slow and plain, to check the fast
// parser against.
struct ReferenceRead {
    std::vector<double> times;
    std::vector<float> first, second;
    ParseStop stop;
    long long stop_line;        // 0 when stop is none
    long long skipped = 0;      // samples left out: their time was missing
    int stop_column = 0;        // tables: the 1-based column of the stop
    std::string stop_text = {}; // tables: the offending field, shortened past 60 bytes
};
// Without `header`, the first line is read as data too.
[[nodiscard]] ReferenceRead stream_read(const std::string& text, bool header = true);

// What a table holds by the reading rules of data/TableParser.h, carried out
// line by line: lines split at every line feed, comments and blank lines and
// the layout's header lines left out, each other line cut into fields, and
// the fields in use read with a float stream in the classic locale (after a
// decimal comma is made a point; with the other point where the layout
// reads both), times kept as strtod reads them, date-times
// by data/date_time.h. A line whose reading stops and that repeats a header
// line is left out instead.
[[nodiscard]] ReferenceRead table_read(const std::string& text, const TableLayout& layout);

// The first difference between two reads, bit for bit (a NaN is a missing
// value and compared as such), "" when there is none.
[[nodiscard]] std::string difference(const ReferenceRead& got, const ReferenceRead& expected);

// The bits of a float or a double, for exact comparison.
template <class T> std::uint64_t bits(T v) {
    static_assert(sizeof(T) <= sizeof(std::uint64_t));
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof v);
    return b;
}

// Printable form of a text for failure messages: bytes outside printable
// ASCII as \xNN.
[[nodiscard]] std::string shown(const std::string& text);
