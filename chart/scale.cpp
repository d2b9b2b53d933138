#include "chart/scale.h"

#include <algorithm>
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

Span with_margin(Span span, int pixels, double fraction, int low_pixels, int high_pixels) {
    if (pixel_scale(pixels, span.low, span.high) == 0.0f) return span;
    // In pixels: the fraction's share of the axis, and the ends' rooms. The
    // low end aims at the middle of its pixel, so that positions, truncated,
    // cannot fall one short.
    const double n = pixels - 1;
    const double share = n * fraction / (1.0 + 2.0 * fraction);
    double below = std::ceil(std::max(share, static_cast<double>(low_pixels))) + 0.5;
    double above = std::ceil(std::max(share, static_cast<double>(high_pixels)));
    if (below + above > n / 2.0) below = above = share;
    const double per_unit = (n - below - above) / (span.high - span.low);
    constexpr double biggest = std::numeric_limits<float>::max();
    return {std::max(-biggest, span.low - below / per_unit),
            std::min(biggest, span.high + above / per_unit)};
}
