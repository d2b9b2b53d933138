#pragma once

#include "chart/Cursors.h"
#include "chart/Series.h"
#include "chart/View.h"

#include <optional>
#include <variant>

// What the user asks of the window, turned from SDL's events by Input.
// Positions are in chart coordinates: columns from the left, rows from the
// bottom, from 0.
namespace command {
struct Quit {};
struct Toggle {
    Series series;
};
// Zooms one axis about a place on it: a column for time, a row for values.
struct Zoom {
    Dimension axis;
    int at;
    double factor;            // below 1 zooms in
    Series scale = Series::a; // of the values, where each graph has its own
};
// One value range for both graphs, or one for each.
struct ToggleScales {};
// A logarithmic value axis, or a linear one.
struct ToggleLog {};
// The view `from` moved on by `columns` and `rows` (the data the other way).
struct Pan {
    View from;
    double columns, rows;
};
struct ZoomToBox {
    int c0, r0, c1, r1;
};
struct Fit {};
struct ShowWholeFile {};
// Through the views the user chose: back to the one left last, and
// forward again.
struct Back {};
struct Forward {};
// The measurement box for the span in view, shown or hidden; its lines
// written to the console.
struct MeasureView {};
struct PrintMeasurement {};
// The list of keys over the chart, and a key that closes it.
struct ShowHelp {};
struct CloseHelp {};
struct Save {};
// The samples between the cursors, or in view, written as a CSV file.
struct ExportSamples {};
// The pointer moved, entered or left, or a box being drawn changed.
struct PointerChanged {};
struct Resize {
    int width, height;
};
// The window must be drawn again (it was uncovered).
struct Redraw {};
// A cursor to the time of a column: the one named, else the nearer one.
struct PlaceCursor {
    std::optional<Cursor> which;
    int column;
};
// Cursor 1 to the time of column `from`, cursor 2 to that of `to`.
struct PlaceCursors {
    int from, to;
};
struct ToggleCursors {};
// Escape: the cursors go, and so does a drag in progress; a pan goes back
// to the view it began from.
struct Cancel {
    std::optional<View> back_to;
};
} // namespace command

using Command =
    std::variant<std::monostate, command::Quit, command::Toggle, command::Zoom, command::Pan,
                 command::ZoomToBox, command::Fit, command::ShowWholeFile, command::Save,
                 command::PointerChanged, command::Resize, command::Redraw, command::PlaceCursor,
                 command::PlaceCursors, command::ToggleCursors, command::Cancel, command::Back,
                 command::Forward, command::ShowHelp, command::CloseHelp, command::MeasureView,
                 command::PrintMeasurement, command::ExportSamples, command::ToggleScales,
                 command::ToggleLog>;
