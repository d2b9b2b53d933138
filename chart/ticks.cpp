#include "chart/ticks.h"

#include "chart/geometry.h"

#include <cmath>
#include <cstdio>

std::string tick_label(double value, int precision) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*g", precision, value);
    return text;
}

int label_precision(const std::vector<double>& values, int most) {
    // Rounded to more digits, two values can fall on the same side of a rounding
    // boundary that fewer digits put between them: check every pair again.
    auto tells_apart = [&values](int precision) {
        for (size_t i = 1; i < values.size(); ++i)
            if (values[i] != values[i - 1] &&
                tick_label(values[i], precision) == tick_label(values[i - 1], precision))
                return false;
        return true;
    };
    int precision = tick_label_precision;
    while (precision < most && !tells_apart(precision)) ++precision;
    return precision;
}

std::vector<Tick> axis_ticks(Span span, int length, bool label_zero, Dimension axis) {
    std::vector<Tick> ticks;
    const float scale = pixel_scale(length, span.low, span.high);
    if (length < Geometry::least_ticked_length || scale == 0.0f) return ticks;
    const bool floats = axis == Dimension::value;
    double step = (span.high - span.low) / 20.0;
    if (floats) step = static_cast<float>(step);
    if (!std::isfinite(step) || step == 0.0) return ticks;
    // Tick indices must fit their integers: never a concern for spans that
    // doubles can tell apart on an axis, but checked all the same.
    if (!(std::fabs(span.low / step) < 1e17 && std::fabs(span.high / step) < 1e17)) return ticks;

    auto value_of = [step, floats](long long i) {
        const double v = static_cast<double>(i) * step;
        return floats ? static_cast<double>(static_cast<float>(v)) : v;
    };
    auto position_of = [&](long long i) { return pixel_position(value_of(i), span.low, scale); };

    // Start near the low end and settle on the first tick at or after pixel 0;
    // rounding of the product and the truncation of positions make the
    // estimate inexact.
    long long i = static_cast<long long>(std::floor(span.low / step));
    while (position_of(i - 1) >= 0) --i;
    while (position_of(i) < 0) ++i;
    for (int p = position_of(i); p <= length - 1; p = position_of(++i)) {
        // Where the span is narrower than the numbers near it, neighbouring
        // indices round to the same value: one tick stands for them all.
        if (!ticks.empty() && ticks.back().value == value_of(i)) continue;
        ticks.push_back({i, value_of(i), p, {}});
    }

    std::vector<double> values;
    values.reserve(ticks.size());
    for (const Tick& t : ticks) values.push_back(t.value);
    const int precision =
        label_precision(values, floats ? float_label_max_precision : time_label_max_precision);
    for (Tick& t : ticks)
        if (label_zero || t.index != 0) t.label = tick_label(t.value, precision);
    return ticks;
}
