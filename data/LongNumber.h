#pragma once

#include <cstdint>
#include <string>

// A number token too long to carry whole from one piece of a text to the
// next, scanned a piece at a time in bounded memory: a run of a gigabyte of
// digits costs one pass and about a kilobyte.
//
// It takes the characters that data/read_float.h's scan takes (an optional
// sign, digits with at most one point, and after a digit one exponent mark,
// an optional sign and digits) and keeps what decides the value: the sign,
// the first `kept_digits` significant digits and whether any later digit is
// not zero, where the point stands, and the exponent (saturating). At the
// token's end short_text() gives a number text of at most about 810
// characters that the parser reads exactly as the whole token: the same
// correctly rounded float and double, the same "number out of range" and the
// same "not a number". Correct rounding needs at most 768 significant digits
// of a decimal (the most a half-way point between two doubles has), and a
// nonzero digit after them stands for all the others.
class LongNumber {
public:
    static constexpr int kept_digits = 800;

    // Starts a new token, forgetting the last.
    void start();
    // Whether a token was started and not cleared.
    bool active() const { return on; }
    void clear() { on = false; }

    // Takes characters from [first, last) while they go on with the token;
    // returns where it ends: at the first character that cannot go on with
    // it, or `last` when it may go on in the next piece.
    const char* take(const char* first, const char* last);

    // The token taken so far as a short text that parses as the whole does
    // when the same character follows: it ends in a way that no character
    // that ended the whole token goes on with.
    [[nodiscard]] std::string short_text() const;

private:
    enum class Phase {
        start,          // nothing yet
        sign,           // a sign
        integer,        // digits before a point
        fraction,       // after the point
        exponent_mark,  // 'e' or 'E' after a digit
        exponent_sign,  // a sign after the mark
        exponent_digits // digits of the exponent
    };
    void digit(char c, bool in_fraction);

    bool on = false;
    Phase phase = Phase::start;
    bool negative = false;
    bool any_digit = false;       // of the mantissa, zeros too
    std::string significant;      // from the first nonzero digit, up to kept_digits
    bool dropped_nonzero = false; // a nonzero digit beyond those kept
    // The mantissa is 0.significant × 10^scale: the integer digits from the
    // first significant one, or minus the zeros after the point before it.
    std::int64_t scale = 0;
    bool negative_exponent = false;
    std::int64_t exponent = 0; // saturates
};
