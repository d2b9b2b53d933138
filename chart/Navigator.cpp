#include "chart/Navigator.h"

#include "chart/geometry.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

Navigator::Navigator(int width, int height) : shown(width, height, {0.0, 1.0}, {0.0, 1.0}) {
    update_whole_spans();
}

void Navigator::follow(const SampleSummary& summary) {
    data = summary;
    update_whole_spans();
}

void Navigator::resize(int width, int height) {
    shown = shown.resized(width, height);
    update_whole_spans();
}

void Navigator::update_whole_spans() {
    const bool whole_time = shows_whole(Dimension::time);
    const bool whole_value = shows_whole(Dimension::value);
    // One value range and one time span for both channels, made of the data
    // alone; 0..1 for both without samples, and for the values where every
    // one is missing. Empty ones are widened before anything divides by them.
    Range values{0.0f, 1.0f};
    Span times{0.0, 1.0};
    if (data.size > 0) {
        if (!data.values.empty()) values = data.values;
        times = data.times;
    }
    values = drawable(values, shown.height());
    whole_v = {values.low, values.high};
    whole_t = drawable(times, shown.width());
    if (whole_time) shown = shown.with(Dimension::time, whole_t);
    if (whole_value) shown = shown.with(Dimension::value, whole_v);
}

std::optional<Span> Navigator::allowed(Dimension d, Span span) const {
    // Times stay inside the whole file's; values may go beyond it.
    if (d == Dimension::time) span = kept_inside(span, whole_t);
    if (span == whole(d) || showable(d, span, shown.axis(d).pixels())) return span;
    return std::nullopt;
}

void Navigator::chose(const ViewHistory::Spans& before) {
    if (spans() != before) history.left(before);
}

void Navigator::show(const ViewHistory::Spans& to) {
    if (const auto t = allowed(Dimension::time, to.time)) shown = shown.with(Dimension::time, *t);
    if (const auto v = allowed(Dimension::value, to.value))
        shown = shown.with(Dimension::value, *v);
}

bool Navigator::back() {
    const std::optional<ViewHistory::Spans> to = history.back(spans());
    if (to) show(*to);
    return to.has_value();
}

bool Navigator::forward() {
    const std::optional<ViewHistory::Spans> to = history.forward(spans());
    if (to) show(*to);
    return to.has_value();
}

void Navigator::cancel_pan(const View& from) {
    const ViewHistory::Spans was{from.time().span(), from.value().span()};
    show(was);
    history.forget(was);
}

void Navigator::zoom(Dimension d, int pixel, double factor) {
    const ViewHistory::Spans before = spans();
    const AxisScale& axis = shown.axis(d);
    if (const auto s = allowed(d, zoom_about(axis.span(), axis.pixels(), pixel, factor)))
        shown = shown.with(d, *s);
    chose(before);
}

void Navigator::pan(const View& from, double columns, double rows) {
    // Every step of a drag leaves the view it began from.
    const ViewHistory::Spans before{from.time().span(), from.value().span()};
    const std::pair<Dimension, double> moves[] = {{Dimension::time, columns},
                                                  {Dimension::value, rows}};
    for (const auto& [d, pixels] : moves) {
        const AxisScale& axis = from.axis(d);
        if (!axis.usable()) continue;
        if (const auto s = allowed(d, moved(axis.span(), pixels / axis.scale())))
            shown = shown.with(d, *s);
    }
    chose(before);
}

void Navigator::zoom_to_box(int c0, int r0, int c1, int r1) {
    if (c0 > c1) std::swap(c0, c1);
    if (r0 > r1) std::swap(r0, r1);
    if (c1 - c0 + 1 < Geometry::least_box || r1 - r0 + 1 < Geometry::least_box) return;
    auto boxed = [&](Dimension d, int from, int to) {
        const AxisScale& axis = shown.axis(d);
        return allowed(d, between_pixels(axis.span(), axis.pixels(), from, to));
    };
    const auto t = boxed(Dimension::time, c0, c1);
    const auto v = boxed(Dimension::value, r0, r1);
    if (!t || !v) return;
    const ViewHistory::Spans before = spans();
    shown = shown.with(Dimension::time, *t).with(Dimension::value, *v);
    chose(before);
}

void Navigator::fit_values(Range values) {
    const ViewHistory::Spans before = spans();
    const Range r = drawable(values, shown.height());
    if (const auto v = allowed(Dimension::value, {r.low, r.high}))
        shown = shown.with(Dimension::value, *v);
    chose(before);
}

void Navigator::show_whole_file() {
    const ViewHistory::Spans before = spans();
    shown = shown.with(Dimension::time, whole_t).with(Dimension::value, whole_v);
    chose(before);
}

bool Navigator::show(Span time, std::optional<Span> value) {
    const ViewHistory::Spans before = spans();
    const Span within{std::max(time.low, whole_t.low), std::min(time.high, whole_t.high)};
    if (!within.empty() && within.low < within.high)
        if (const auto t = allowed(Dimension::time, within))
            shown = shown.with(Dimension::time, *t);
    if (value && !value->empty() && value->low < value->high)
        if (const auto v = allowed(Dimension::value, *value))
            shown = shown.with(Dimension::value, *v);
    chose(before);
    return spans() != before;
}
