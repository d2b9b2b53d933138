#pragma once

#include "chart/scale.h"

// What part of the data the chart shows, and the mapping both ways between
// data and the pixels of a chart `width` × `height` pixels large: the time
// span across its columns and the value range up its rows (columns from the
// left, rows from the bottom, both from 0), by the rule of chart/scale.h.
// A value that never changes: the chart's Navigator (chart/Navigator.h)
// holds the chart's one View and alone replaces it; series, axes and the
// pointer read it.
class View {
public:
    View() = default;
    View(int width, int height, Span time, Span value);

    int width() const { return w; }
    int height() const { return h; }
    Span time() const { return t; }
    Span value() const { return v; }
    // Pixels per second and per unit of value; 0 when nothing can be drawn.
    float time_scale() const { return t_scale; }
    float value_scale() const { return v_scale; }
    bool usable() const { return t_scale > 0.0f && v_scale > 0.0f; }

    // Data to pixels: the column of time `time`, the row of value `value`;
    // outside the chart below 0 or from width/height on, clamped to ±pixel_limit.
    int column_of(double time) const { return pixel_position(time, t.low, t_scale); }
    int row_of(double value) const { return pixel_position(value, v.low, v_scale); }
    // Pixels to data: the time at the middle of column `column`,
    // t.low + (column + 0.5) / scale, and likewise the value of row `row`.
    double time_at(int column) const;
    double value_at(int row) const;

    // The same view with another time span, value range or size.
    [[nodiscard]] View with_time(Span span) const { return View(w, h, span, v); }
    [[nodiscard]] View with_value(Span span) const { return View(w, h, t, span); }
    [[nodiscard]] View resized(int width, int height) const { return View(width, height, t, v); }

private:
    int w = 0;
    int h = 0;
    Span t{0.0, 1.0};
    Span v{0.0, 1.0};
    float t_scale = 0.0f;
    float v_scale = 0.0f;
};

// Navigation arithmetic on one axis of `pixels` pixels, apart from any window.

// Whether `span` can be shown on `pixels` pixels with room to spare: a usable
// scale, ends within the float range (values are floats, and so are the tick
// values of the value axis), and wide enough that the doubles around it tell
// the middles of its pixels apart.
[[nodiscard]] bool showable(Span span, int pixels);
// Whether a span of times can be shown on `pixels` pixels: a usable scale,
// ends within the float range (times are read within it), and a few doubles
// between its ends. Positions are taken from the span's start in double, so
// times that differ fall on different columns however far the view zooms in;
// where a pixel is narrower than the doubles there, several share one time.
[[nodiscard]] bool showable_time(Span span, int pixels);

// The span `factor` times as wide as `span`, placed so that the data at the
// middle of `pixel` stays at the middle of that pixel; whether it can be
// shown is for the caller to ask. The span itself when no scale can be
// worked out for it or for the result.
[[nodiscard]] Span zoom_about(Span span, int pixels, int pixel, double factor);
// `span` moved by `offset` (in data units).
[[nodiscard]] Span moved(Span span, double offset);
// `span` moved to lie inside `whole`; `whole` itself when it is as wide or wider.
[[nodiscard]] Span kept_inside(Span span, Span whole);
// The span from the middle of pixel `from` to the middle of pixel `to` (from < to)
// on an axis that shows `span`.
[[nodiscard]] Span between_pixels(Span span, int pixels, int from, int to);
