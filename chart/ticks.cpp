#include "chart/ticks.h"

#include "chart/scale.h"

#include <cmath>
#include <cstdio>

std::string tick_label(float value, int precision) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
    return text;
}

int label_precision(const std::vector<float>& values) {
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
    while (precision < tick_label_max_precision && !tells_apart(precision)) ++precision;
    return precision;
}

std::vector<Tick> axis_ticks(float min, float max, int length, bool label_zero) {
    std::vector<Tick> ticks;
    constexpr int min_length = 20;
    const float scale = pixel_scale(length, min, max);
    if (length < min_length || scale == 0.0f) return ticks;
    const float step = static_cast<float>((static_cast<double>(max) - min) / 20.0);
    if (!std::isfinite(step) || step == 0.0f) return ticks;

    auto value_of = [step](long long i) {
        return static_cast<float>(i * static_cast<double>(step));
    };
    auto position_of = [&](long long i) { return pixel_position(value_of(i), min, scale); };

    // Start near min and settle on the first tick at or after pixel 0; rounding
    // of the product and the truncation of positions make the estimate inexact.
    long long i = static_cast<long long>(std::floor(min / static_cast<double>(step)));
    while (position_of(i - 1) >= 0) --i;
    while (position_of(i) < 0) ++i;
    for (int p = position_of(i); p <= length - 1; p = position_of(++i)) {
        // Where the range is narrower than the floats near it, neighbouring
        // indices round to the same value: one tick stands for them all.
        if (!ticks.empty() && ticks.back().value == value_of(i)) continue;
        ticks.push_back({i, value_of(i), p, {}});
    }

    std::vector<float> values;
    values.reserve(ticks.size());
    for (const Tick& t : ticks) values.push_back(t.value);
    const int precision = label_precision(values);
    for (Tick& t : ticks)
        if (label_zero || t.index != 0) t.label = tick_label(t.value, precision);
    return ticks;
}
