#include "data/LongNumber.h"

#include <algorithm>

namespace {

// Counts stop growing here: a number of this many digits is out of any range.
constexpr std::int64_t saturated = std::int64_t{1} << 60;
// Beyond 10^±limit every mantissa of at most kept_digits + 1 digits is out of
// the double range or rounds to zero, as the whole number does.
constexpr std::int64_t exponent_limit = 99999;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

void LongNumber::start() {
    *this = LongNumber{};
    on = true;
}

void LongNumber::digit(char c, bool in_fraction) {
    any_digit = true;
    if (significant.empty()) {
        if (c == '0') {
            // A leading zero: after the point it moves the first significant digit down.
            if (in_fraction && scale > -saturated) --scale;
            return;
        }
    }
    if (!in_fraction && scale < saturated) ++scale;
    if (significant.size() < static_cast<std::size_t>(kept_digits))
        significant += c;
    else
        dropped_nonzero = dropped_nonzero || c != '0';
}

const char* LongNumber::take(const char* first, const char* last) {
    const char* p = first;
    for (; p != last; ++p) {
        const char c = *p;
        switch (phase) {
        case Phase::start:
            if (c == '+' || c == '-') {
                negative = c == '-';
                phase = Phase::sign;
                continue;
            }
            [[fallthrough]];
        case Phase::sign:
            if (is_digit(c)) {
                digit(c, false);
                phase = Phase::integer;
            } else if (c == '.') {
                phase = Phase::fraction;
            } else {
                return p;
            }
            continue;
        case Phase::integer:
        case Phase::fraction: {
            const bool in_fraction = phase == Phase::fraction;
            if (is_digit(c)) {
                if (significant.size() < static_cast<std::size_t>(kept_digits)) {
                    digit(c, in_fraction);
                    continue;
                }
                // The long run: only whether a digit is not zero, and how many
                // there are before the point, still count.
                const char* q = p;
                bool nonzero = false;
                for (; q != last && is_digit(*q); ++q) nonzero = nonzero || *q != '0';
                dropped_nonzero = dropped_nonzero || nonzero;
                if (!in_fraction) scale = std::min(saturated, scale + (q - p));
                p = q - 1;
            } else if (c == '.' && !in_fraction) {
                phase = Phase::fraction;
            } else if ((c == 'e' || c == 'E') && any_digit) {
                phase = Phase::exponent_mark;
            } else {
                return p;
            }
            continue;
        }
        case Phase::exponent_mark:
            if (c == '+' || c == '-') {
                negative_exponent = c == '-';
                phase = Phase::exponent_sign;
                continue;
            }
            [[fallthrough]];
        case Phase::exponent_sign:
        case Phase::exponent_digits:
            if (!is_digit(c)) return p;
            if (exponent < saturated / 16) exponent = exponent * 10 + (c - '0');
            phase = Phase::exponent_digits;
            continue;
        }
    }
    return p;
}

std::string LongNumber::short_text() const {
    // Not a number: no digit, or an exponent mark without digits. "." is
    // none either, and no character that ended the token makes it one.
    if (!any_digit || phase == Phase::exponent_mark || phase == Phase::exponent_sign) return ".";
    const std::string sign = negative ? "-" : "";
    // Zero, whatever its exponent; the exponent keeps a following point or
    // sign from going on with it.
    if (significant.empty()) return sign + "0e0";
    const std::int64_t e = std::clamp(scale + (negative_exponent ? -exponent : exponent),
                                      -exponent_limit, exponent_limit);
    return sign + "0." + significant + (dropped_nonzero ? "1" : "") + "e" + std::to_string(e);
}
