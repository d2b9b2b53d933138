#pragma once

#include "chart/AxisScale.h"
#include "chart/scale.h"

#include <functional>
#include <string>
#include <vector>

// Tick arithmetic of an axis, apart from any surface or font. Positions are
// pixels along the axis from its start (the bottom of a vertical axis, the
// left of a horizontal one), 0 to length - 1, on the scale of chart/scale.h.

// Labels are written with this many significant digits unless adjacent labels
// would then read the same.
constexpr int tick_label_precision = 3;
// Enough digits to tell any two floats apart, and any two times a chart can
// show (seconds since 1970 to the microsecond and beyond).
constexpr int float_label_max_precision = 9;
constexpr int time_label_max_precision = 17;

// The axis counted on says how: values are 32-bit floats, and so are their
// tick values and steps; times are doubles.

// The width in pixels of a label's text as the axis writes it.
using LabelWidth = std::function<int(const std::string&)>;

struct Tick {
    long long index; // value = index × step: a twentieth of the span, or a round step
    double value;
    int position;      // pixels from the start of the axis
    std::string label; // empty where no label is written
};

// `value` in the general notation with `precision` significant digits, as a
// stream writes it with only its precision set: 0.25, 12.3, 1.5e+03.
[[nodiscard]] std::string tick_label(double value, int precision);

// The least precision, from tick_label_precision up to `most`, at which every
// two adjacent values that differ also read differently.
[[nodiscard]] int label_precision(const std::vector<double>& values,
                                  int most = float_label_max_precision);

// The ticks that lie on an axis of `length` pixels showing `span`, in order
// from its start, each at the pixel where a sample of its value is drawn and
// one for each distinct value. `label_zero` false leaves the tick of value 0
// unlabelled. Empty when nothing can be drawn: a length below
// Geometry::least_ticked_length, or a span too small, reversed or not finite.
[[nodiscard]] std::vector<Tick> axis_ticks(Span span, int length, bool label_zero, Dimension axis);
