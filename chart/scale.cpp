#include "chart/scale.h"

#include <cmath>
#include <limits>

template <class End> Interval<End> drawable(Interval<End> range, int pixels) {
    const End low = range.low, high = range.high;
    if (pixel_scale(pixels, low, high) > 0.0f) return range;
    constexpr double biggest = std::numeric_limits<float>::max();
    if (low == high) {
        const double margin = low == 0 ? 1.0 : std::fabs(static_cast<double>(low)) / 100.0;
        auto clamp = [](double v) {
            return static_cast<End>(v > biggest ? biggest : v < -biggest ? -biggest : v);
        };
        const End wide_low = clamp(low - margin), wide_high = clamp(high + margin);
        if (pixel_scale(pixels, wide_low, wide_high) > 0.0f) return {wide_low, wide_high};
    }
    const double middle = (static_cast<double>(low) + static_cast<double>(high)) / 2.0;
    return {static_cast<End>(middle - 1.0), static_cast<End>(middle + 1.0)};
}
template Range drawable(Range, int);
template Span drawable(Span, int);

float pixel_scale(int pixels, double low, double high) {
    if (pixels < 2) return 0.0f;
    const double span = high - low;
    if (!(span > 0.0)) return 0.0f; // empty, reversed or NaN
    float scale = static_cast<float>((pixels - 1) / span);
    if (!std::isfinite(scale) || !(scale > 0.0f)) return 0.0f;
    // Rounded to the nearest float, the scale may fall short and put `high` one
    // pixel below the last; one step up puts it on the last pixel, never past it.
    if (span * scale < pixels - 1) scale = std::nextafter(scale, std::numeric_limits<float>::max());
    return std::isfinite(scale) ? scale : 0.0f;
}

int pixel_position(double value, double low, float scale) {
    const double p = (value - low) * scale;
    if (!(p == p)) return 0;
    if (p >= pixel_limit) return pixel_limit;
    if (p <= -pixel_limit) return -pixel_limit;
    return static_cast<int>(p); // truncates toward zero
}
