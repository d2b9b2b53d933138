#pragma once

#include "chart/Series.h"
#include "chart/View.h"
#include "chart/ViewHistory.h"
#include "data/Samples.h"

#include <optional>

// A channel's values as each kind of value axis shows them: every present
// one, and those above 0, which alone a logarithmic axis shows.
struct ScaleValues {
    Range all = Range::nothing();
    Range positive = Range::nothing();
    ScaleValues() = default;
    ScaleValues(Range every, Range above_zero = Range::nothing())
        : all(every), positive(above_zero) {}
    [[nodiscard]] ScaleValues joined(const ScaleValues& o) const {
        return {all.joined(o.all), positive.joined(o.positive)};
    }
};

// The one way the chart's view changes: zooms, pans, the box, fitting the
// values and going back to the whole file, all within the same limits. The
// time span stays inside the whole file's, and every span shown can be shown
// (chart/View.h's showable), but for the whole file's own spans, which can
// always be shown again. A change that would break a limit leaves its axis as
// it was. Pixels count along an axis: columns from the left, rows from the
// bottom, both from 0.
//
// The views the user chose by these changes are kept (ViewHistory), to go
// back and forward through; following the file and resizing are no choice.
//
// Both graphs share one value range, or each has its own (own_scales()):
// then b's values relate to a's by b = offset + gain * a, so that a pan or a
// box moves both alike, pixel for pixel, and a zoom or a fit of one axis
// leaves the other's range as it is.
//
// On a logarithmic value axis (logarithmic()) every value span and range
// here is in decades, as the view's (chart/AxisScale.h), but for the values
// that data give, which are values.
class Navigator {
public:
    Navigator(int width, int height);

    const View& view() const { return shown; }
    // What graph `s` is drawn through: view(), with b's own value range for b
    // where each has its own.
    const View& view_of(Series s) const { return s == Series::a ? shown : shown_b; }
    bool own_scales() const { return b_of_a.has_value(); }
    // One shared range, or one for each: the values of a and of b in view
    // (empty where none) give the new ranges, fitted as f fits them.
    // `remember`: a choice of the user's, kept in the history.
    void set_own_scales(bool own, ScaleValues a_in_view, ScaleValues b_in_view,
                        bool remember = true);
    bool logarithmic() const { return shown.logarithmic(); }
    // A linear or a logarithmic value axis: the new ranges are those of the
    // whole file, fitted as f fits them to the values in view where there
    // are any to show.
    void set_logarithmic(bool on, ScaleValues a_in_view, ScaleValues b_in_view,
                         bool remember = true);
    // Room around the data (chart/geometry.h's data_margin), for every
    // format but the original, whose ranges run from the lowest to the
    // highest exactly: the whole file's spans and the fits leave it, on a
    // logarithmic axis in decades; a range asked for exactly (show()) and the
    // spans without data (0 to 1) do not. The view follows where it showed
    // the whole file.
    void set_margins(bool on);
    bool margins() const { return with_room; }
    // Whether the axis across `d` stands at 0 of `d` (the time axis on value
    // 0, the value axis at time 0): always, but where margins() and the
    // data's `d` lie on one side of 0 or touch it. Then it stands at the
    // chart's edge, clear of the samples that the margin keeps off it,
    // rather than on those at 0. The values are a's where each graph has a
    // range of its own.
    [[nodiscard]] bool axis_at_zero(Dimension d) const;
    // The values that a span of the value axis shows.
    Span values_of(Span on_axis) const;
    // The whole file: earliest to latest time, lowest to highest value of
    // both channels (of those above 0, on a logarithmic axis), widened where
    // empty and with room around them where margins(); 0 to 1 without
    // samples (1 to 10 on a logarithmic axis).
    Span whole(Dimension d) const { return d == Dimension::time ? whole_t : whole_v; }
    bool shows_whole(Dimension d) const { return shown.axis(d).span() == whole(d); }

    // The data now: the whole file's spans follow it, and so does the view
    // on each axis where it showed the whole file. `a` and `b` are each
    // channel's values, for a scale of its own.
    void follow(const SampleSummary& data, ScaleValues a = {}, ScaleValues b = {});
    // A new chart size, showing the same spans (the whole file still, where
    // it showed that).
    void resize(int width, int height);

    // Zooms one axis by `factor` (below 1 zooms in) about the middle of its
    // pixel `pixel`; with a scale for each graph, the value axis of `s`.
    void zoom(Dimension d, int pixel, double factor, Series s = Series::a);
    // The view `from` moved on by `columns` and `rows`: the data moves the
    // other way. Each axis moves as far as its limits allow.
    void pan(const View& from, double columns, double rows);
    // Shows the box from the middle of column c0 to that of c1 and from row
    // r0 to row r1, in any order; nothing when it is narrower or lower than
    // Geometry::least_box or either axis cannot show it.
    void zoom_to_box(int c0, int r0, int c1, int r1);
    // Shows the value range from `low` to `high` (widened when empty), for
    // the values in view; with a scale for each graph, `b` is b's (empty
    // leaves b's range as it is), and an empty `values` leaves a's.
    void fit_values(ScaleValues values, ScaleValues b = {});
    void show_whole_file();
    // Shows the part of `time` within the whole file's span and, when given,
    // the value range `value` (in values), as the command line's start view asks. An axis
    // whose span holds none of the file's times, or cannot be shown, stays as
    // it was; false when neither axis changed. The whole file stays the one
    // that r shows. With a range for each graph, `value` is a's, and b's
    // stays as it is.
    bool show(Span time, std::optional<Span> value);
    // The view the user left last, or the one gone back from; false where
    // there is none. Each axis goes as far as its limits allow.
    bool back();
    bool forward();
    // Shows `from` again, where a drag that began there moved on from it,
    // and keeps no trace of the drag.
    void cancel_pan(const View& from);

private:
    // What an axis would show for `span`, if it may.
    std::optional<Span> allowed(Dimension d, Span span) const;
    void update_whole_spans();
    // The whole file's spans, on the axes as they are now.
    void compute_whole_spans();
    // `span` with the room that margins() leave on axis `d`.
    Span roomy(Dimension d, Span span) const;
    // `drawn`, the drawable span of `data_span`, roomy where it is that span.
    Span roomy_unless_widened(Dimension d, Span drawn, Span data_span) const;
    // The span of the value axis that shows `values`, widened where empty
    // and roomy; none where a logarithmic axis has no value above 0 to show.
    std::optional<Span> on_axis(const ScaleValues& values) const;
    ViewHistory::Spans spans() const { return spans_of(shown); }
    // fit_values() without a trace in the history.
    void fit(const ScaleValues& values, const ScaleValues& b);
    // fit() of each graph to its own values, or of both to theirs together.
    void fit_each(const ScaleValues& a, const ScaleValues& b);
    // The spans a view of a stands for, with b's as the relation makes it.
    ViewHistory::Spans spans_of(const View& from) const;
    // b = offset + gain * a.
    struct Relation {
        double offset, gain;
        Span of(Span a) const { return {offset + gain * a.low, offset + gain * a.high}; }
    };
    // The relation that shows `b` where a shows `a`.
    static Relation relating(Span a, Span b);
    // shown_b after a change of shown or of the relation.
    void sync_b();
    // The value range of graph `s` alone, over the whole file, drawable.
    Span whole_of(Series s) const { return s == Series::a ? whole_va : whole_vb; }
    // After a change the user chose: keeps `before` where the view changed.
    void chose(const ViewHistory::Spans& before);
    // Shows `to` where each axis may.
    void restore(const ViewHistory::Spans& to);

    View shown;
    bool with_room = false;
    SampleSummary data;
    Span whole_t{0.0, 1.0};
    Span whole_v{0.0, 1.0};
    Span whole_va{0.0, 1.0}, whole_vb{0.0, 1.0};
    ScaleValues channel_a, channel_b;
    std::optional<Relation> b_of_a;
    View shown_b;
    ViewHistory history;
};
