#pragma once

#include "chart/scale.h"

// The two axes of a chart: time across its columns, values up its rows.
enum class Dimension { time, value };

// One axis of a view: `span` over `pixels` pixels, pixel 0 at its low end,
// by the rule of chart/scale.h. Times and values alike are mapped in double
// (values are floats, and their span is held in double all the same).
class AxisScale {
public:
    AxisScale() = default;
    AxisScale(Span span, int pixels)
        : s(span), n(pixels), k(pixel_scale(pixels, span.low, span.high)) {}

    Span span() const { return s; }
    int pixels() const { return n; }
    // Pixels per second or per unit of value; 0 when nothing can be drawn.
    float scale() const { return k; }
    bool usable() const { return k > 0.0f; }
    // Data to pixels; outside the axis below 0 or from pixels() on, clamped
    // to ±pixel_limit.
    int pixel_of(double x) const { return pixel_position(x, s.low, k); }
    // Pixels to data: the middle of `pixel`, low + (pixel + 0.5) / scale.
    double at(int pixel) const { return s.low + (pixel + 0.5) / static_cast<double>(k); }
    // Whether both put every sample on the same pixel: the same low end and
    // scale (the high end may differ by less than the scale tells).
    bool maps_like(const AxisScale& o) const { return s.low == o.s.low && k == o.k; }

private:
    Span s{0.0, 1.0};
    int n = 0;
    float k = 0.0f;
};
