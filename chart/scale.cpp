#include "chart/scale.h"

#include <cmath>
#include <limits>

float pixel_scale(int pixels, float low, float high) {
    if (pixels < 2) return 0.0f;
    const double span = static_cast<double>(high) - static_cast<double>(low);
    if (!(span > 0.0)) return 0.0f; // empty, reversed or NaN
    float scale = static_cast<float>((pixels - 1) / span);
    if (!std::isfinite(scale) || !(scale > 0.0f)) return 0.0f;
    // Rounded to the nearest float, the scale may fall short and put `high` one
    // pixel below the last; one step up puts it on the last pixel, never past it.
    if (span * scale < pixels - 1) scale = std::nextafter(scale, std::numeric_limits<float>::max());
    return std::isfinite(scale) ? scale : 0.0f;
}

int pixel_position(float value, float low, float scale) {
    const double p = (static_cast<double>(value) - static_cast<double>(low)) * scale;
    if (!(p == p)) return 0;
    if (p >= pixel_limit) return pixel_limit;
    if (p <= -pixel_limit) return -pixel_limit;
    return static_cast<int>(p); // truncates toward zero
}

Range drawable_range(float low, float high, int pixels) {
    if (pixel_scale(pixels, low, high) > 0.0f) return {low, high};
    constexpr float biggest = std::numeric_limits<float>::max();
    if (low == high) {
        const double margin = low == 0.0f ? 1.0 : std::fabs(static_cast<double>(low)) / 100.0;
        auto clamp = [](double v) {
            return static_cast<float>(v > biggest ? biggest : v < -biggest ? -biggest : v);
        };
        const Range widened{clamp(low - margin), clamp(high + margin)};
        if (pixel_scale(pixels, widened.low, widened.high) > 0.0f) return widened;
    }
    const double middle = (static_cast<double>(low) + static_cast<double>(high)) / 2.0;
    return {static_cast<float>(middle - 1.0), static_cast<float>(middle + 1.0)};
}
