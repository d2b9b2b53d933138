#pragma once

#include "chart/readout.h"
#include "data/Snapshot.h"
#include "data/TimeOrder.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// What the measurement box says, apart from any window or font: the times of
// the cursors and what lies between them, or the statistics of the span in
// view.

// A channel as the box lists it: its name and unit, or not at all when its
// graph is hidden.
struct MeasuredChannel {
    std::string name;
    std::string unit; // "" for none
    bool shown = true;
};

// What to measure. With both cursors set, the box gives their times, Δt and
// 1/Δt, and for each shown channel the values at both (at the nearest
// sample, as the readout) with ΔV, and the statistics of the samples between
// them; with one, its time and the values there; with none, the statistics
// of `in_view`, the time span shown.
struct MeasurementAsked {
    std::optional<double> t1, t2; // seconds, as the time axis counts
    Span in_view;
    // Seconds a column shows: the times are written to its digits.
    double pixel_time = 1.0;
    TimeReading reading = TimeReading::number;
    std::string time_unit = "s"; // after numeric times; Hz for 1/Δt only with "s" or dates
};

// The box's lines, first to last; none without samples. Missing values are
// left out of every figure and counted.
[[nodiscard]] std::vector<std::string>
measurement_lines(const Snapshot& data, const MeasurementAsked& asked,
                  const std::array<MeasuredChannel, 2>& channels, const TimeOrder* order = nullptr);

// A length of time as people write it: "5.3 s", "2 min 05.3 s",
// "1 h 02 min 05.3 s", "3 d 01 h 02 min 05 s", with `decimals` decimals on
// the seconds; negative lengths with a "-" before.
[[nodiscard]] std::string duration_text(double seconds, int decimals);
