#pragma once

#include "chart/scale.h"

// The two axes of a chart: time across its columns, values up its rows.
enum class Dimension { time, value };

// One axis of a view: `span` over `pixels` pixels, pixel 0 at its low end,
// by the rule of chart/scale.h. Times and values alike are mapped in double
// (values are floats, and their span is held in double all the same).
//
// A logarithmic axis (of values) spreads the decimal logarithms of values
// evenly: its span, its scale and at() are in decades (a span of 0 to 3
// shows the values 1 to 1000), while pixel_of() takes values. Values of 0
// and below lie below every pixel of it.
class AxisScale {
public:
    AxisScale() = default;
    AxisScale(Span span, int pixels, bool logarithmic = false)
        : s(span), n(pixels), k(pixel_scale(pixels, span.low, span.high)), log(logarithmic) {}

    Span span() const { return s; }
    int pixels() const { return n; }
    bool logarithmic() const { return log; }
    // Pixels per second, per unit of value or per decade; 0 when nothing can
    // be drawn.
    float scale() const { return k; }
    bool usable() const { return k > 0.0f; }
    // Data to pixels; outside the axis below 0 or from pixels() on, clamped
    // to ±pixel_limit.
    int pixel_of(double x) const { return pixel_position(log ? on_log(x) : x, s.low, k); }
    // Pixels to the axis's own units: the middle of `pixel`, low + (pixel + 0.5) / scale.
    double at(int pixel) const { return s.low + (pixel + 0.5) / static_cast<double>(k); }
    // Whether both put every sample on the same pixel: the same low end and
    // scale (the high end may differ by less than the scale tells).
    bool maps_like(const AxisScale& o) const {
        return s.low == o.s.low && k == o.k && log == o.log;
    }

private:
    // A value's place on a logarithmic axis: its decimal logarithm; minus
    // infinity for 0 and below, NaN for NaN.
    static double on_log(double x);

    Span s{0.0, 1.0};
    int n = 0;
    float k = 0.0f;
    bool log = false;
};
