#pragma once

// Reading one decimal number from text, with the result, the failures and the
// characters taken all exactly as `std::istream >> float` in the classic
// locale gives them with libstdc++, but straight from a buffer.

struct FloatRead {
    enum class Status {
        ok,
        end_of_text,  // nothing but white space before the end
        not_a_number, // no complete number at this place
        out_of_range  // a complete number beyond the range of a float
    } status;
    float value;     // when ok; underflow gives 0 or a denormal
    const char* end; // just past the characters taken: where the next read starts
};

// Space, \t, \n, \v, \f and \r.
[[nodiscard]] inline bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Reads the number that starts at `first` (no white space is skipped) from the
// text [first, last). The characters taken are an optional sign, then digits
// with at most one point and, after a digit, one exponent mark that may be
// followed directly by a sign; they end at any other character, at a second
// point or at a point after the exponent mark. The read fails when those
// characters do not make a whole number ("", "+", ".", "1e", "1e+").
[[nodiscard]] FloatRead scan_float(const char* first, const char* last);

// As `stream >> value`: skips white space, then as scan_float.
[[nodiscard]] FloatRead read_float(const char* first, const char* last);
