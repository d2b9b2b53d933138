#pragma once

#include "chart/AxisScale.h"
#include "chart/round_ticks.h"

// Ticks of a logarithmic value axis (chart/AxisScale.h), apart from any
// surface or font, at the pixels where samples of their values are drawn.
//
// They fall at 1, 2 and 5 of each decade, labelled as round_label writes
// them ("0.002", "500", "5e+06"). Where the labels of those would run into
// each other, only the decades are ticked, then every 2nd, 5th, 10th ...
// decade. Where fewer than two of them lie on the axis (less than a decade
// or so shown), the ticks are round steps of the values, as on a linear
// axis, placed on the logarithmic one. Empty where nothing can be drawn.
[[nodiscard]] std::vector<Tick> log_ticks(const AxisScale& axis, const LabelRoom& room);
