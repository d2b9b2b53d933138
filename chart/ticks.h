#pragma once

#include <string>
#include <vector>

// Tick arithmetic of an axis, apart from any surface or font. Positions are
// pixels along the axis from its start (the bottom of a vertical axis, the
// left of a horizontal one), 0 to length - 1, on the scale of chart/scale.h.

// Labels are written with this many significant digits unless adjacent labels
// would then read the same.
constexpr int tick_label_precision = 3;
// Enough digits to tell any two floats apart.
constexpr int tick_label_max_precision = 9;

struct Tick {
    long long index; // value = index × step, the step a twentieth of the range
    float value;
    int position;      // pixels from the start of the axis
    std::string label; // empty where no label is written
};

// `value` in the general notation with `precision` significant digits, as a
// stream writes a float with only its precision set: 0.25, 12.3, 1.5e+03.
[[nodiscard]] std::string tick_label(float value, int precision);

// The least precision, from tick_label_precision up to tick_label_max_precision,
// at which every two adjacent values that differ also read differently.
[[nodiscard]] int label_precision(const std::vector<float>& values);

// The ticks that lie on an axis of `length` pixels from min to max, in order
// from its start, each at the pixel where a sample of its value is drawn and
// one for each distinct value. `label_zero` false leaves the tick of value 0
// unlabelled. Empty when nothing can be drawn: length below 20, or a range too
// small, reversed or not finite.
[[nodiscard]] std::vector<Tick> axis_ticks(float min, float max, int length, bool label_zero);
