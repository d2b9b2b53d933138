#pragma once

#include "chart/calendar_step.h"
#include "chart/scale.h"
#include "chart/ticks.h"

#include <optional>
#include <string>
#include <vector>

// The ticks of a time axis of times in seconds since 1970 at calendar steps
// (chart/calendar_step.h), apart from any surface or font. Positions are
// pixels along the axis from its start (its left), 0 to length - 1, on the
// scale of chart/scale.h: a tick lies where a sample of its time is drawn.
// Labels lie as the time axis draws them: `width(label)` pixels wide, their
// left edge at position - width / 2, moved inward where that is needed to
// keep them whole. Only times of the calendar (chart/calendar.h) have ticks.

struct CalendarTick {
    double value;      // seconds since 1970
    int position;      // pixels from the start of the axis
    std::string label; // calendar_label (chart/calendar_text.h); empty where none is written
};

// Every tick of `step` that lies on an axis of `length` pixels showing
// `span`, in order, labelled (clock_label for clock times, where a view
// that spans a midnight names the days); none when the step is not one of
// the calendar's or does not suit the axis:
// ticks less than a pixel apart, a sub-second step finer than the doubles
// there tell apart, or two labels centred on their ticks closer than `gap`
// pixels. Empty (but suitable) when no tick of the step lies on the axis.
[[nodiscard]] std::optional<std::vector<CalendarTick>>
labelled_ticks(CalendarStep step, Span span, int length, const LabelWidth& width, int gap,
               Calendar calendar = Calendar::dates);

struct CalendarTicks {
    CalendarStep step;
    std::vector<CalendarTick> ticks;
    // calendar_context (chart/calendar_text.h) of the first labelled tick:
    // the date that goes with clock times, "2024-01-05"; empty without
    // labels, and for clock times, which have no date.
    std::string context;
};

// The ticks of the finest step of `calendar` that suits the axis
// (labelled_ticks), from sub-second steps up to 500000000 years or 20000 days.
// An outermost label that would have to move inward and then come closer
// than `gap` pixels to another is left out (its tick stays), so that no two
// labels do. No ticks when nothing can be drawn (a span that is reversed,
// empty or not finite, fewer than 2 pixels), when the span lies outside the
// calendar, and when even the coarsest step's ticks would lie less than a
// pixel apart.
[[nodiscard]] CalendarTicks calendar_ticks(Span span, int length, const LabelWidth& width, int gap,
                                           Calendar calendar = Calendar::dates);
