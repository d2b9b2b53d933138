#pragma once

#include "chart/AxisScale.h"
#include "chart/scale.h"

// What part of the data the chart shows, and the mapping both ways between
// data and the pixels of a chart `width` × `height` pixels large: the time
// axis across its columns and the value axis up its rows (columns from the
// left, rows from the bottom, both from 0). A value that never changes: the
// chart's Navigator (chart/Navigator.h) holds the chart's one View and alone
// replaces it; series, axes and the pointer read it.
class View {
public:
    View() = default;
    // `logarithmic`: the value axis is (chart/AxisScale.h), its span in decades.
    View(int width, int height, Span time, Span value, bool logarithmic = false)
        : t(time, width), v(value, height, logarithmic) {}

    int width() const { return t.pixels(); }
    int height() const { return v.pixels(); }
    const AxisScale& time() const { return t; }
    const AxisScale& value() const { return v; }
    const AxisScale& axis(Dimension d) const { return d == Dimension::time ? t : v; }
    bool usable() const { return t.usable() && v.usable(); }
    bool logarithmic() const { return v.logarithmic(); }
    // Whether both put every sample on the same pixel (of charts of any size).
    bool maps_like(const View& o) const { return t.maps_like(o.t) && v.maps_like(o.v); }

    // The same view with another span on one axis, or another size.
    [[nodiscard]] View with(Dimension d, Span span) const {
        return d == Dimension::time ? View(width(), height(), span, v.span(), logarithmic())
                                    : View(width(), height(), t.span(), span, logarithmic());
    }
    [[nodiscard]] View resized(int width, int height) const {
        return View(width, height, t.span(), v.span(), logarithmic());
    }
    // The same spans with the value axis logarithmic or not: the value span
    // is taken as it is, in decades or in values.
    [[nodiscard]] View with_logarithmic(bool on) const {
        return View(width(), height(), t.span(), v.span(), on);
    }

private:
    AxisScale t;
    AxisScale v;
};

// Navigation arithmetic on one axis of `pixels` pixels, apart from any window.

// Whether `span` can be shown on an axis of `pixels` pixels: a usable scale
// and ends within the float range (values are floats, and so are the tick
// values of the value axis; times are read within it). Values need room to
// spare: wide enough that the doubles around the span tell the middles of
// its pixels apart. Times need only a few doubles between the ends:
// positions are taken from the span's start in double, so times that differ
// fall on different columns however far the view zooms in; where a pixel is
// narrower than the doubles there, several share one time.
[[nodiscard]] bool showable(Dimension axis, Span span, int pixels);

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
