#pragma once

#include "data/Interval.h"

// The one mapping from data values to pixels, shared by the data series, the
// axes and the pointer, so that samples, axis lines and ticks agree to the
// pixel.
//
// A range low..high is spread over `pixels` pixels: low lands on pixel 0 and
// high on pixel pixels - 1. The difference is taken in double from the ends
// and the quotient held as a 32-bit float; positions are truncated toward zero
// from a double product. Times are doubles, values 32-bit floats; both are
// taken in double here.

// Positions are clamped to ±pixel_limit, so that callers may still add and
// subtract small offsets in int without overflow.
constexpr int pixel_limit = 1000000000;

// Pixels per unit of value, (pixels - 1) / (high - low), as the float nearest
// to it or the next one up where the nearest would put `high` on pixel
// pixels - 2. 0 when the range is empty, reversed or so small that the
// quotient is not a finite float, and when there are fewer than 2 pixels:
// nothing can be drawn to such a scale.
[[nodiscard]] float pixel_scale(int pixels, double low, double high);

// trunc((value - low) * scale), clamped to ±pixel_limit. NaN gives 0.
// Inline: drawings call it for every sample.
[[nodiscard]] inline int pixel_position(double value, double low, float scale) {
    const double p = (value - low) * scale;
    if (!(p == p)) return 0;
    if (p >= pixel_limit) return pixel_limit;
    if (p <= -pixel_limit) return -pixel_limit;
    return static_cast<int>(p); // truncates toward zero
}

// Widens an empty range before anything divides by it: by a hundredth of the
// value's magnitude on each side, or by 1 on each side when the value is 0; the
// ends stay within the finite float range. A range whose scale is still not a
// finite float after that (within about 1e-36 of 0) becomes its middle ± 1.
// Ranges that are already usable are returned unchanged. A Range keeps float
// ends, a Span double ones.
template <class End> [[nodiscard]] Interval<End> drawable(Interval<End> range, int pixels);

// `span` widened to leave room around it on an axis of `pixels` pixels (by
// the mapping above): each end moved out by at least `fraction` of the
// span's width, and far enough that `span.low` lands on pixel `low_pixels`
// or above and `span.high` on pixel pixels - 1 - high_pixels or below.
// Where those pixels would take more than half the axis, the fraction alone
// is left. A span that cannot be drawn (a scale of 0) is returned as it is;
// the ends stay within the finite float range, where the room on that side
// may then be less.
[[nodiscard]] Span with_margin(Span span, int pixels, double fraction, int low_pixels,
                               int high_pixels);
