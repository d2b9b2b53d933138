#include "chart/round_ticks.h"

#include "chart/geometry.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// A step's decimal exponent stays within what doubles can write: steps
// beyond these are no finite double or below the smallest.
constexpr int least_exponent = -330;
constexpr int most_exponent = 310;

// Tries of ever coarser steps: each at least doubles the step, and a step
// wider than the span leaves at most two ticks, which then fit or never do.
constexpr int most_tries = 80;

// "<digits>e<exponent>", read as the number it writes.
template <class T> T read_decimal(long long digits, int exponent) {
    char text[64];
    char* end = std::to_chars(text, text + 24, digits).ptr;
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, exponent).ptr;
    T v = 0;
    // Beyond the type's range: infinite (lying off every axis), or 0.
    if (std::from_chars(text, end, v).ec == std::errc::result_out_of_range)
        return exponent < 0 ? T(0) : (digits < 0 ? -1 : 1) * std::numeric_limits<T>::infinity();
    return v;
}

// The spacing of the numbers of this axis (floats or doubles) around `magnitude`.
double spacing_at(double magnitude, Dimension axis) {
    if (axis == Dimension::value) {
        const float m = static_cast<float>(magnitude);
        return static_cast<double>(std::nextafter(m, std::numeric_limits<float>::max())) - m;
    }
    return std::nextafter(magnitude, std::numeric_limits<double>::max()) - magnitude;
}

// 10^exponent, near enough to compare.
double unit_of(RoundStep step) {
    return std::pow(10.0, step.exponent);
}

// Whether labels of these widths, as the axis places them before moving any
// inward, begin each at or after the end of the one before, with the gap.
bool keep_apart(const std::vector<Tick>& ticks, const std::vector<int>& widths,
                const LabelRoom& room) {
    bool first = true;
    int end = 0;
    for (std::size_t k = 0; k < ticks.size(); ++k) {
        if (ticks[k].label.empty()) continue;
        const int p = ticks[k].position;
        const int begin = room.vertical ? p : p - widths[k] / 2;
        if (!first && begin < end + room.gap) return false;
        first = false;
        end = room.vertical ? p + room.height : begin + widths[k];
    }
    return true;
}

} // namespace

double RoundStep::size() const {
    return read_decimal<double>(mantissa, exponent);
}

RoundStep round_step_at_least(double least) {
    if (!(least > 0.0) || !std::isfinite(least)) return {};
    // From a decade below the logarithm's guess, which may be one off.
    RoundStep step{1, static_cast<int>(std::floor(std::log10(least))) - 1};
    step.exponent = std::max(step.exponent, least_exponent);
    while (step.size() < least && step.exponent < most_exponent) step = coarser(step);
    return step;
}

RoundStep coarser(RoundStep step) {
    if (step.mantissa == 1) return {2, step.exponent};
    if (step.mantissa == 2) return {5, step.exponent};
    return {1, step.exponent + 1};
}

double round_tick_value(long long index, RoundStep step, Dimension axis) {
    const long long digits = index * step.mantissa;
    return axis == Dimension::value
               ? static_cast<double>(read_decimal<float>(digits, step.exponent))
               : read_decimal<double>(digits, step.exponent);
}

std::string round_label(long long index, RoundStep step, Notation notation) {
    const long long digits = index * step.mantissa;
    if (digits == 0 && (notation == Notation::exponent || step.exponent >= 0)) return "0";
    std::string text = std::to_string(digits < 0 ? -digits : digits);
    const std::string sign = digits < 0 ? "-" : "";
    const int n = step.exponent;
    if (notation == Notation::exponent) {
        // d.ddd: every digit down to the step's.
        const int e = static_cast<int>(text.size()) - 1 + n;
        std::string mantissa = text.substr(0, 1);
        if (text.size() > 1) mantissa += "." + text.substr(1);
        const std::string power = std::to_string(std::abs(e));
        return sign + mantissa + (e < 0 ? "e-" : "e+") + (power.size() < 2 ? "0" : "") + power;
    }
    if (n >= 0) return sign + text + std::string(static_cast<std::size_t>(n), '0');
    const std::size_t decimals = static_cast<std::size_t>(-n);
    if (text.size() <= decimals) text.insert(0, decimals + 1 - text.size(), '0');
    text.insert(text.size() - decimals, ".");
    return sign + text;
}

RoundTicks round_ticks(Span span, int length, bool label_zero, Dimension axis,
                       const LabelRoom& room) {
    const float scale = pixel_scale(length, span.low, span.high);
    if (scale == 0.0f) return {};
    return round_ticks_placed(span, length, label_zero, axis, room,
                              [&](double v) { return pixel_position(v, span.low, scale); });
}

RoundTicks round_ticks_placed(Span span, int length, bool label_zero, Dimension axis,
                              const LabelRoom& room, const Position& position_of) {
    if (length < Geometry::least_ticked_length || !(span.low < span.high)) return {};
    const double least = (span.high - span.low) / 20.0;
    if (!std::isfinite(least) || !(least > 0.0)) return {};
    if (axis == Dimension::value && !(static_cast<float>(least) > 0.0f)) return {};
    // The last digit of a label coarser than the spacing of the numbers
    // there: the number a tick is drawn at, off by half that spacing at the
    // most, then reads as its label to the digit, and no two ticks share one.
    const double spacing = spacing_at(std::max(std::fabs(span.low), std::fabs(span.high)), axis);
    RoundStep step = round_step_at_least(least);
    while (unit_of(step) <= spacing && step.exponent < most_exponent) step = coarser(step);

    for (int attempt = 0; attempt < most_tries; ++attempt, step = coarser(step)) {
        const double size = step.size();
        // Tick indices and their digits must fit their integers.
        if (!(std::fabs(span.low / size) < 1e17 && std::fabs(span.high / size) < 1e17)) return {};
        auto value_of = [&](long long i) { return round_tick_value(i, step, axis); };

        std::vector<Tick> ticks;
        long long i = static_cast<long long>(std::floor(span.low / size));
        while (position_of(value_of(i - 1)) >= 0) --i;
        while (position_of(value_of(i)) < 0) ++i;
        for (int p = position_of(value_of(i)); p <= length - 1; p = position_of(value_of(++i))) {
            if (!ticks.empty() && ticks.back().value == value_of(i)) continue;
            ticks.push_back({i, value_of(i), p, {}});
        }

        std::vector<int> widths(ticks.size(), 0);
        bool plain = true;
        for (std::size_t k = 0; k < ticks.size(); ++k) {
            Tick& t = ticks[k];
            if (!label_zero && t.index == 0) continue;
            t.label = round_label(t.index, step, Notation::plain);
            widths[k] = room.width(t.label);
            plain = plain && widths[k] <= room.widest;
        }
        if (!plain)
            for (std::size_t k = 0; k < ticks.size(); ++k) {
                if (ticks[k].label.empty()) continue;
                ticks[k].label = round_label(ticks[k].index, step, Notation::exponent);
                widths[k] = room.width(ticks[k].label);
            }

        if (keep_apart(ticks, widths, room)) return {step, std::move(ticks)};
    }
    return {};
}
