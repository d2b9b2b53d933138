#pragma once

#include "chart/View.h"
#include "chart/ViewHistory.h"
#include "data/Samples.h"

#include <optional>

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
class Navigator {
public:
    Navigator(int width, int height);

    const View& view() const { return shown; }
    // The whole file: earliest to latest time, lowest to highest value of
    // both channels, widened where empty; 0 to 1 without samples.
    Span whole(Dimension d) const { return d == Dimension::time ? whole_t : whole_v; }
    bool shows_whole(Dimension d) const { return shown.axis(d).span() == whole(d); }

    // The data now: the whole file's spans follow it, and so does the view
    // on each axis where it showed the whole file.
    void follow(const SampleSummary& data);
    // A new chart size, showing the same spans (the whole file still, where
    // it showed that).
    void resize(int width, int height);

    // Zooms one axis by `factor` (below 1 zooms in) about the middle of its
    // pixel `pixel`.
    void zoom(Dimension d, int pixel, double factor);
    // The view `from` moved on by `columns` and `rows`: the data moves the
    // other way. Each axis moves as far as its limits allow.
    void pan(const View& from, double columns, double rows);
    // Shows the box from the middle of column c0 to that of c1 and from row
    // r0 to row r1, in any order; nothing when it is narrower or lower than
    // Geometry::least_box or either axis cannot show it.
    void zoom_to_box(int c0, int r0, int c1, int r1);
    // Shows the value range from `low` to `high` (widened when empty), for
    // the values in view.
    void fit_values(Range values);
    void show_whole_file();
    // Shows the part of `time` within the whole file's span and, when given,
    // the value range `value`, as the command line's start view asks. An axis
    // whose span holds none of the file's times, or cannot be shown, stays as
    // it was; false when neither axis changed. The whole file stays the one
    // that r shows.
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
    ViewHistory::Spans spans() const { return {shown.time().span(), shown.value().span()}; }
    // After a change the user chose: keeps `before` where the view changed.
    void chose(const ViewHistory::Spans& before);
    // Shows `to` where each axis may.
    void show(const ViewHistory::Spans& to);

    View shown;
    SampleSummary data;
    Span whole_t{0.0, 1.0};
    Span whole_v{0.0, 1.0};
    ViewHistory history;
};
