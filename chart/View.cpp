#include "chart/View.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Whether s lies within float's range, maps onto `pixels` with a scale above
// zero, and is at least `ulps` units in the last place of its ends wide.
bool wide_enough(Span s, int pixels, double ulps) {
    constexpr double biggest = std::numeric_limits<float>::max();
    if (!(s.low >= -biggest && s.high <= biggest)) return false;
    if (pixel_scale(pixels, s.low, s.high) == 0.0f) return false;
    const double magnitude = std::max(std::fabs(s.low), std::fabs(s.high));
    const double ulp =
        std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
    return s.high - s.low >= ulps * ulp;
}

} // namespace

double AxisScale::on_log(double x) {
    if (x > 0.0) return std::log10(x);
    return x == x ? -std::numeric_limits<double>::infinity() : x;
}

bool showable(Dimension axis, Span s, int pixels) {
    // Values: pixels to spare for rounding.
    return wide_enough(s, pixels, axis == Dimension::value ? 64.0 * pixels : 4.0);
}

Span zoom_about(Span span, int pixels, int pixel, double factor) {
    const float scale = pixel_scale(pixels, span.low, span.high);
    if (scale == 0.0f) return span;
    const double anchor = span.low + (pixel + 0.5) / static_cast<double>(scale);
    const double width = (span.high - span.low) * factor;
    // The scale of the result depends on its width alone, up to the rounding
    // of its ends: place the anchor with it.
    const float new_scale = pixel_scale(pixels, 0.0, width);
    if (new_scale == 0.0f) return span;
    const double low = anchor - (pixel + 0.5) / static_cast<double>(new_scale);
    return {low, low + width};
}

Span moved(Span span, double offset) {
    return {span.low + offset, span.high + offset};
}

Span kept_inside(Span span, Span whole) {
    const double width = span.high - span.low;
    if (width >= whole.high - whole.low) return whole;
    if (span.low < whole.low) span = {whole.low, whole.low + width};
    if (span.high > whole.high) span = {whole.high - width, whole.high};
    return span.low < whole.low ? whole : span;
}

Span between_pixels(Span span, int pixels, int from, int to) {
    const double scale = pixel_scale(pixels, span.low, span.high);
    if (scale == 0.0) return span;
    return {span.low + (from + 0.5) / scale, span.low + (to + 0.5) / scale};
}
