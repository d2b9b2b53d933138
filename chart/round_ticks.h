#pragma once

#include "chart/ticks.h"

#include <functional>
#include <string>
#include <vector>

// Ticks on round steps, apart from any surface or font: 1, 2 or 5 × 10^n,
// labelled with the digits the step has. Positions are pixels along the axis
// from its start, as in chart/ticks.h, and each tick lies where a sample of
// its value is drawn.

// mantissa × 10^exponent; mantissa 1, 2 or 5.
struct RoundStep {
    int mantissa = 1;
    int exponent = 0;
    bool operator==(const RoundStep& o) const {
        return mantissa == o.mantissa && exponent == o.exponent;
    }
    // The step as a double (inexact for negative exponents).
    [[nodiscard]] double size() const;
};

// The least round step at or above `least` (finite, above 0).
[[nodiscard]] RoundStep round_step_at_least(double least);
// The next round step up: 1 → 2 → 5 → 10.
[[nodiscard]] RoundStep coarser(RoundStep step);

// Tick `index` of `step`: the number index × step as a file's text of it is
// read, the double nearest to it, or for values the float nearest to it.
[[nodiscard]] double round_tick_value(long long index, RoundStep step, Dimension axis);

// How the number of tick `index` is written, from its decimal digits rather
// than from the float or double it is drawn at: plain with the step's
// max(0, -exponent) decimals ("1770", "2.0", "0.0", "0.0005"), or in exponent form
// with the digits down to the step's ("1.005e+12", "-5e-08", "0").
enum class Notation { plain, exponent };
[[nodiscard]] std::string round_label(long long index, RoundStep step, Notation notation);

// How labels take room on an axis, in pixels. Along a vertical axis every
// label stands just above its tick and takes `height` rows; along a
// horizontal one it is centred on its tick and takes its width.
struct LabelRoom {
    LabelWidth width;
    int height = 0;
    bool vertical = false;
    int gap = 0;    // the least space between neighbouring labels along the axis
    int widest = 0; // the plain form is written while every label fits in this width
};

struct RoundTicks {
    RoundStep step;
    std::vector<Tick> ticks; // index: of the step; in order from the axis's start
};

// The ticks of `span` on an axis of `length` pixels at the least round step
// that is at least a twentieth of the span (so never more ticks than
// axis_ticks gives) and whose labels keep `room.gap` apart, centred on their
// ticks or above them; outermost labels are taken where they stand, as the
// axis moves them inward only where there is room. Steps too fine for the
// numbers near the span (their last digit no coarser than the spacing of
// the floats for values, of the doubles for times) are passed over. Labels
// are plain where every plain label of the axis is at most `room.widest`
// wide, else in exponent form; `label_zero` false leaves the tick of 0
// unlabelled. Empty where axis_ticks is.
[[nodiscard]] RoundTicks round_ticks(Span span, int length, bool label_zero, Dimension axis,
                                     const LabelRoom& room);

// The same, on an axis that places a number at `position` (which never
// decreases as numbers grow), as a logarithmic one does.
using Position = std::function<int(double)>;
[[nodiscard]] RoundTicks round_ticks_placed(Span span, int length, bool label_zero, Dimension axis,
                                            const LabelRoom& room, const Position& position);
