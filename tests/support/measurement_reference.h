#pragma once

#include "data/TextParser.h"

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
    long long stop_line;   // 0 when stop is none
    long long skipped = 0; // samples left out: their time was missing
};
[[nodiscard]] ReferenceRead stream_read(const std::string& text);

// Printable form of a text for failure messages: bytes outside printable
// ASCII as \xNN.
[[nodiscard]] std::string shown(const std::string& text);
