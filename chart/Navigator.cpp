#include "chart/Navigator.h"

#include "chart/geometry.h"

#include <algorithm>
#include <cstdlib>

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
    const bool whole_time = shows_whole_time(), whole_value = shows_whole_value();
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
    if (whole_time) shown = shown.with_time(whole_t);
    if (whole_value) shown = shown.with_value(whole_v);
}

std::optional<Span> Navigator::allowed_time(Span span) const {
    const Span inside = kept_inside(span, whole_t);
    if (inside == whole_t || showable_time(inside, shown.width())) return inside;
    return std::nullopt;
}

std::optional<Span> Navigator::allowed_value(Span span) const {
    if (span == whole_v || showable(span, shown.height())) return span;
    return std::nullopt;
}

void Navigator::zoom_time(int column, double factor) {
    if (const auto t = allowed_time(zoom_about(shown.time(), shown.width(), column, factor)))
        shown = shown.with_time(*t);
}

void Navigator::zoom_value(int row, double factor) {
    if (const auto v = allowed_value(zoom_about(shown.value(), shown.height(), row, factor)))
        shown = shown.with_value(*v);
}

void Navigator::pan(const View& from, double columns, double rows) {
    if (from.time_scale() > 0.0f)
        if (const auto t = allowed_time(moved(from.time(), columns / from.time_scale())))
            shown = shown.with_time(*t);
    if (from.value_scale() > 0.0f)
        if (const auto v = allowed_value(moved(from.value(), rows / from.value_scale())))
            shown = shown.with_value(*v);
}

void Navigator::zoom_to_box(int c0, int r0, int c1, int r1) {
    if (c0 > c1) std::swap(c0, c1);
    if (r0 > r1) std::swap(r0, r1);
    if (c1 - c0 + 1 < Geometry::least_box || r1 - r0 + 1 < Geometry::least_box) return;
    const auto t = allowed_time(between_pixels(shown.time(), shown.width(), c0, c1));
    const auto v = allowed_value(between_pixels(shown.value(), shown.height(), r0, r1));
    if (!t || !v) return;
    shown = shown.with_time(*t);
    shown = shown.with_value(*v);
}

void Navigator::fit_values(Range values) {
    const Range r = drawable(values, shown.height());
    if (const auto v = allowed_value({r.low, r.high})) shown = shown.with_value(*v);
}

void Navigator::show_whole_file() {
    shown = shown.with_time(whole_t);
    shown = shown.with_value(whole_v);
}
