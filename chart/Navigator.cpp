/*
 * Turns zooms, pans, boxes and fits into new spans for the two views, `shown` and `shown_b`. A
 * change usually takes spans() first, passes the span it wants through allowed(), stores it in
 * `shown`, then calls sync_b() to rebuild `shown_b` and chose() to file the earlier spans in the
 * history. Where b must keep its range while a's changes, the relation between them is made anew
 * before sync_b(). New data, sizes and margins go through update_whole_spans() instead, which
 * writes no history and carries along an axis that showed the whole file.
 */
#include "chart/Navigator.h"

#include "chart/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// The decades a logarithmic axis may show: those of normal floats.
constexpr double least_decade = -37.0;
// The largest float is about 3.4e38, so 10^38 still fits; 10^-37 lies above the least normal
// float, about 1.2e-38.
constexpr double most_decade = 38.0;

} // namespace

// The view starts on 0 to 1, the same as the whole spans' initial values, so it counts as showing
// the whole file and follows the first data that arrives.
Navigator::Navigator(int width, int height) : shown(width, height, {0.0, 1.0}, {0.0, 1.0}) {
    update_whole_spans();
}

// For a = 0..10 and b = 100..300 the gain is 20 and the offset 100, so a's 5 stands level with b's
// 200. `a` must not be empty, as its length is the divisor.
Navigator::Relation Navigator::relating(Span a, Span b) {
    const double gain = (b.high - b.low) / (a.high - a.low);
    return {b.low - gain * a.low, gain};
}

// Time span, size and kind of axis come from `shown`; only the value span can differ. Until this
// runs, `shown_b` still holds b's earlier range, which zoom() relies on.
void Navigator::sync_b() {
    shown_b = b_of_a ? shown.with(Dimension::value, b_of_a->of(shown.value().span())) : shown;
}

void Navigator::follow(const SampleSummary& summary, ScaleValues a, ScaleValues b) {
    data = summary;
    channel_a = a;
    channel_b = b;
    update_whole_spans();
}

void Navigator::set_own_scales(bool own, ScaleValues a_in_view, ScaleValues b_in_view,
                               bool remember) {
    if (own == own_scales()) return;
    const ViewHistory::Spans before = spans();
    // The identity relation starts b on the range shared so far, which it keeps if fit_each()
    // finds none of its values to show.
    if (own)
        b_of_a = Relation{0.0, 1.0};
    else
        b_of_a.reset();
    sync_b();
    fit_each(a_in_view, b_in_view);
    if (remember) history.left(before);
}

void Navigator::set_logarithmic(bool on, ScaleValues a_in_view, ScaleValues b_in_view,
                                bool remember) {
    if (on == logarithmic()) return;
    const ViewHistory::Spans before = spans();
    // The kind of axis changes first, because compute_whole_spans() reads it from `shown`.
    // update_whole_spans() would not do here: it would compare a span in values with one in
    // decades.
    shown = shown.with_logarithmic(on);
    compute_whole_spans();
    // The whole file's range stands in, in the new units, in case fit_each() finds nothing in view
    // to show.
    shown = shown.with(Dimension::value, own_scales() ? whole_va : whole_v);
    if (own_scales()) b_of_a = relating(whole_va, whole_vb);
    sync_b();
    fit_each(a_in_view, b_in_view);
    if (remember) history.left(before);
}

Span Navigator::values_of(Span s) const {
    if (!logarithmic()) return s;
    return {std::pow(10.0, s.low), std::pow(10.0, s.high)};
}

void Navigator::set_margins(bool on) {
    if (on == with_room) return;
    with_room = on;
    update_whole_spans();
}

bool Navigator::axis_at_zero(Dimension d) const {
    if (!with_room) return true;
    if (data.size == 0) return false;
    if (d == Dimension::time) return data.times.low < 0.0 && data.times.high > 0.0;
    const Range v = own_scales() ? channel_a.all : data.values;
    return !v.empty() && v.low < 0.0f && v.high > 0.0f;
}

Span Navigator::roomy(Dimension d, Span span) const {
    if (!with_room) return span;
    using G = Geometry;
    return d == Dimension::time
               ? with_margin(span, shown.width(), G::data_margin, G::margin_left, G::margin_right)
               : with_margin(span, shown.height(), G::data_margin, G::margin_below,
                             G::margin_above);
}

// Exact equality tells whether drawable() had to widen the span: samples that all have the value 5
// come back as a wider span and get no further room.
Span Navigator::roomy_unless_widened(Dimension d, Span drawn, Span data_span) const {
    // One value or time, widened, has its samples in the middle already.
    return drawn == data_span ? roomy(d, drawn) : drawn;
}

std::optional<Span> Navigator::on_axis(const ScaleValues& values) const {
    if (!logarithmic()) {
        if (values.all.empty()) return std::nullopt;
        const Range r = drawable(values.all, shown.height());
        return roomy_unless_widened(Dimension::value, {r.low, r.high},
                                    {values.all.low, values.all.high});
    }
    const Range r = values.positive;
    // Keeps 0 and anything not a number away from the logarithms below; values from 1 to 1000
    // become the decades 0 to 3.
    if (r.empty() || !(r.low > 0.0f)) return std::nullopt;
    const Span decades{std::log10(static_cast<double>(r.low)),
                       std::log10(static_cast<double>(r.high))};
    return roomy_unless_widened(Dimension::value, drawable(decades, shown.height()), decades);
}

// The whole spans depend on the size too, through the widening and the room in pixels, so they are
// computed again after it changes.
void Navigator::resize(int width, int height) {
    shown = shown.resized(width, height);
    update_whole_spans();
}

void Navigator::compute_whole_spans() {
    if (logarithmic()) {
        // Decades of the values above 0; 1 to 10 where there are none.
        const Span one_decade{0.0, 1.0};
        // Only the positive values matter to on_axis() on a logarithmic axis, so the range of all
        // values is left empty.
        whole_v = on_axis({Range::nothing(), channel_a.positive.joined(channel_b.positive)})
                      .value_or(one_decade);
        whole_va = on_axis(channel_a).value_or(one_decade);
        whole_vb = on_axis(channel_b).value_or(one_decade);
    } else {
        // One value range for both channels, and each channel's own, made of
        // the data alone; 0..1 where every value is missing.
        const Range zero_to_one = drawable(Range{0.0f, 1.0f}, shown.height());
        const Span fallback{zero_to_one.low, zero_to_one.high};
        whole_v = on_axis({data.size > 0 ? data.values : Range::nothing()}).value_or(fallback);
        whole_va = on_axis(channel_a).value_or(fallback);
        whole_vb = on_axis(channel_b).value_or(fallback);
    }
    // Empty spans are widened before anything divides by them.
    whole_t = data.size > 0 ? roomy_unless_widened(Dimension::time,
                                                   drawable(data.times, shown.width()), data.times)
                            : drawable(Span{0.0, 1.0}, shown.width());
}

void Navigator::update_whole_spans() {
    // Whether the view shows the whole file must be asked before compute_whole_spans() overwrites
    // the spans it is compared with.
    const bool whole_time = shows_whole(Dimension::time);
    // Where each graph has its own range, a's and b's are followed alike.
    // b's range comes out of its relation to a's, rounded: it shows its
    // whole range within a millionth of a pixel of it.
    auto near = [this](Span x, Span whole) {
        // For a whole range of 0..1000 on 500 rows this allows 0.000002 either way; the max()
        // avoids dividing by a height of 0.
        const double off = 1e-6 * (whole.high - whole.low) / std::max(1, shown.height());
        return std::fabs(x.low - whole.low) <= off && std::fabs(x.high - whole.high) <= off;
    };
    const bool whole_value =
        own_scales() ? shown.value().span() == whole_va && near(shown_b.value().span(), whole_vb)
                     : shows_whole(Dimension::value);
    compute_whole_spans();
    if (whole_time) shown = shown.with(Dimension::time, whole_t);
    if (whole_value) {
        shown = shown.with(Dimension::value, own_scales() ? whole_va : whole_v);
        if (own_scales()) b_of_a = relating(whole_va, whole_vb);
    }
    sync_b();
}

// Gives the span an axis may take, or none, in which case callers leave that axis alone. The value
// limits here are tested against the shared whole range, also where each graph has its own.
std::optional<Span> Navigator::allowed(Dimension d, Span span) const {
    // Times stay inside the whole file's; values may go beyond it.
    if (d == Dimension::time) span = kept_inside(span, whole_t);
    // Comes after kept_inside() and before showable(), so a time span cut down to exactly the
    // whole file's is accepted without the further test.
    if (span == whole(d)) return span;
    if (!showable(d, span, shown.axis(d).pixels())) return std::nullopt;
    // Decades whose values are floats, and show as values would.
    if (d == Dimension::value && logarithmic() &&
        !(span.low >= least_decade && span.high <= most_decade &&
          showable(d, values_of(span), shown.axis(d).pixels())))
        return std::nullopt;
    return span;
}

// A change that the limits reduced to nothing, such as zooming out when the whole file is already
// shown, adds no step to the history.
void Navigator::chose(const ViewHistory::Spans& before) {
    if (spans() != before) history.left(before);
}

// The kind of axis is restored before the spans, whose units depend on it. The history is not
// touched here: callers see to that.
void Navigator::restore(const ViewHistory::Spans& to) {
    if (to.log != logarithmic()) {
        // The range shown is of the other kind of axis: the whole file's
        // stands where `to`'s cannot be shown.
        shown = shown.with_logarithmic(to.log);
        compute_whole_spans();
        shown = shown.with(Dimension::value, whole_v);
    }
    if (const auto t = allowed(Dimension::time, to.time)) shown = shown.with(Dimension::time, *t);
    if (const auto v = allowed(Dimension::value, to.value))
        shown = shown.with(Dimension::value, *v);
    b_of_a.reset();
    // Relates b's old range to the range a really shows now, so b gets its own back even where a's
    // was refused.
    if (to.own) b_of_a = relating(shown.value().span(), to.value_b);
    sync_b();
}

bool Navigator::back() {
    const std::optional<ViewHistory::Spans> to = history.back(spans());
    if (to) restore(*to);
    return to.has_value();
}

bool Navigator::forward() {
    const std::optional<ViewHistory::Spans> to = history.forward(spans());
    if (to) restore(*to);
    return to.has_value();
}

// Uses the present relation and kind of axis, so `from` must be a view taken since these last
// changed. A pan changes neither, which is why pan() and cancel_pan() can use it on the view where
// the drag began.
ViewHistory::Spans Navigator::spans_of(const View& from) const {
    const Span v = from.value().span();
    return {from.time().span(), v, b_of_a ? b_of_a->of(v) : v, own_scales(), logarithmic()};
}

void Navigator::cancel_pan(const View& from) {
    const ViewHistory::Spans was = spans_of(from);
    restore(was);
    history.forget(was);
}

// With a range for each graph, zooming one value axis changes the relation so that the other stays
// put. If a goes from 0..10 to 0..5 while b shows 100..300, the gain rises from 20 to 40 and b
// still shows 100..300.
void Navigator::zoom(Dimension d, int pixel, double factor, Series s) {
    const ViewHistory::Spans before = spans();
    if (d == Dimension::value && own_scales()) {
        // One axis: the other graph's range stays as it is.
        const View& of = view_of(s);
        const Span zoomed = zoom_about(of.value().span(), of.height(), pixel, factor);
        if (s == Series::a) {
            if (const auto a = allowed(d, zoomed)) {
                const Span b = shown_b.value().span();
                shown = shown.with(d, *a);
                b_of_a = relating(*a, b);
            }
        } else if (showable(d, zoomed, of.height())) {
            // b's zoom lives in the relation alone; `shown` stays as it is.
            b_of_a = relating(shown.value().span(), zoomed);
        }
    } else {
        const AxisScale& axis = shown.axis(d);
        if (const auto z = allowed(d, zoom_about(axis.span(), axis.pixels(), pixel, factor)))
            shown = shown.with(d, *z);
    }
    sync_b();
    chose(before);
}

// The distances count from `from`, not from the previous step, so rounding does not add up over a
// drag. An axis whose move is refused keeps what the previous step showed.
void Navigator::pan(const View& from, double columns, double rows) {
    // Every step of a drag leaves the view it began from. b's range, where
    // it has its own, moves with a's, pixel for pixel.
    const ViewHistory::Spans before = spans_of(from);
    const std::pair<Dimension, double> moves[] = {{Dimension::time, columns},
                                                  {Dimension::value, rows}};
    for (const auto& [d, pixels] : moves) {
        const AxisScale& axis = from.axis(d);
        if (!axis.usable()) continue;
        // The scale is in pixels per unit: 50 pixels at a scale of 10 move the span by 5.
        if (const auto s = allowed(d, moved(axis.span(), pixels / axis.scale())))
            shown = shown.with(d, *s);
    }
    sync_b();
    chose(before);
}

void Navigator::zoom_to_box(int c0, int r0, int c1, int r1) {
    if (c0 > c1) std::swap(c0, c1);
    if (r0 > r1) std::swap(r0, r1);
    // Both ends count, so columns 10 to 14 make a box 5 wide.
    if (c1 - c0 + 1 < Geometry::least_box || r1 - r0 + 1 < Geometry::least_box) return;
    auto boxed = [&](Dimension d, int from, int to) {
        const AxisScale& axis = shown.axis(d);
        return allowed(d, between_pixels(axis.span(), axis.pixels(), from, to));
    };
    const auto t = boxed(Dimension::time, c0, c1);
    const auto v = boxed(Dimension::value, r0, r1);
    // Both spans are worked out before either is applied, so a box is shown whole or not at all.
    // The relation is left alone, so b is cut to the same rows.
    if (!t || !v) return;
    const ViewHistory::Spans before = spans();
    shown = shown.with(Dimension::time, *t).with(Dimension::value, *v);
    sync_b();
    chose(before);
}

void Navigator::fit_values(ScaleValues values, ScaleValues b) {
    const ViewHistory::Spans before = spans();
    fit(values, b);
    chose(before);
}

void Navigator::fit(const ScaleValues& values, const ScaleValues& b) {
    const Span b_was = shown_b.value().span();
    // Nothing to show leaves the range as it is.
    if (const auto a = on_axis(values))
        if (const auto v = allowed(Dimension::value, *a)) shown = shown.with(Dimension::value, *v);
    if (own_scales()) {
        Span b_now = b_was;
        if (const auto r = on_axis(b); r && showable(Dimension::value, *r, shown.height()))
            b_now = *r;
        // Made anew even when b's range stays, since a's may have changed and the old relation
        // would carry b along.
        b_of_a = relating(shown.value().span(), b_now);
    }
    sync_b();
}

void Navigator::fit_each(const ScaleValues& a, const ScaleValues& b) {
    if (own_scales())
        fit(a, b);
    else
        fit(a.joined(b), {});
}

// Needs no allowed(): the whole file's spans may be shown at all times.
void Navigator::show_whole_file() {
    const ViewHistory::Spans before = spans();
    shown = shown.with(Dimension::time, whole_t)
                .with(Dimension::value, own_scales() ? whole_va : whole_v);
    if (own_scales()) b_of_a = relating(whole_va, whole_vb);
    sync_b();
    chose(before);
}

bool Navigator::show(Span time, std::optional<Span> value) {
    const ViewHistory::Spans before = spans();
    const Span b_was = shown_b.value().span(); // kept where b has a range of its own
    // The part common to both: 5..20 in a file of 0..10 gives 5..10, while 20..30 gives 20..10,
    // whose ends are the wrong way round and which the test below rejects.
    const Span within{std::max(time.low, whole_t.low), std::min(time.high, whole_t.high)};
    if (!within.empty() && within.low < within.high)
        if (const auto t = allowed(Dimension::time, within))
            shown = shown.with(Dimension::time, *t);
    if (value && !value->empty() && value->low < value->high &&
        (!logarithmic() || value->low > 0.0)) {
        // The caller gives values; a logarithmic axis takes decades, so 10..1000 becomes 1..3. The
        // test above has ruled out a low end of 0 or less.
        const Span asked =
            logarithmic() ? Span{std::log10(value->low), std::log10(value->high)} : *value;
        if (const auto v = allowed(Dimension::value, asked))
            shown = shown.with(Dimension::value, *v);
    }
    if (own_scales()) b_of_a = relating(shown.value().span(), b_was);
    sync_b();
    chose(before);
    return spans() != before;
}
