#pragma once

#include "chart/calendar_step.h"
#include "data/SampleTimes.h"

#include <cstddef>
#include <optional>
#include <string>

// Text of times in seconds since 1970 (chart/calendar.h), apart from any
// surface or font: the labels of a time axis, the date that goes with them,
// the readout's date and time, and the axis title. Times are written as the
// calendar has them (UTC arithmetic): times read without a zone as they were
// written, times read with one in UTC. Months are named Jan to Dec.

// A time rounded to some decimals: the whole second it falls in and the
// digits after the point.
struct RoundedTime {
    long long whole = 0;  // seconds since 1970, floor of the rounded time
    std::string fraction; // as many digits as decimals asked for
};

// `seconds` rounded to nearest at `decimals` decimals (0 and up; ties as the
// C library rounds them); none when not finite or outside the calendar once
// rounded.
[[nodiscard]] std::optional<RoundedTime> rounded_time(double seconds, int decimals);

// The label of a tick of `step` at time `seconds`, one of the step's tick
// times (chart/calendar_step.h), each showing what changes from tick to tick:
//   years       "2024"
//   months      "Feb", and "Jan 2024" in January
//   days        "Jan 05", and on 1 January the year that begins, "2025"
//   hours and minutes "10:05"; seconds "10:05:30"
//   sub-seconds "10:05:30.125", with the step's decimals
// A clock time at midnight reads the day that begins instead, "Jan 06".
// Empty outside the calendar.
[[nodiscard]] std::string calendar_label(CalendarStep step, double seconds);

// The label of a tick of a clock step (chart/calendar_step.h) at clock time
// `seconds`: the time of day as calendar_label writes it ("10:05",
// "10:05:30", "10:05:30.125"), and at a midnight, where `days` (the view
// spans one), the day that begins, counted from 1: "day 2". Empty outside
// the calendar.
[[nodiscard]] std::string clock_label(CalendarStep step, double seconds, bool days);

// "10:05:30.125": clock time `seconds` rounded to `decimals` decimals, no
// point at 0, and past the first day the day before it, "day 2 00:00:05"
// ("day 0" before it). Empty outside the calendar.
[[nodiscard]] std::string clock_time_text(double seconds, int decimals);

// What goes with the labels of `step` for a reader to know the rest, taken
// from the time `seconds` of the first labelled tick: the date "2024-01-05"
// for clock times, the year "2024" for days and months, nothing for years.
[[nodiscard]] std::string calendar_context(CalendarStep step, double seconds);

// "2024-01-05 10:05:30.125": `seconds` rounded to `decimals` decimals, no
// point at 0. Empty outside the calendar.
[[nodiscard]] std::string date_time_text(double seconds, int decimals);

// The fewest decimals that write `seconds` so that a reader tells it from
// each neighbour that differs from it: the texts differ, and the last digit
// is no coarser than the gap to the nearest such neighbour (the doubles'
// own spacing there allowed for). Without such neighbours, the fewest that
// write `seconds` exactly enough to be read back as the same double. Never
// more than that for it and its neighbours, which always tells them apart.
[[nodiscard]] int decimals_to_tell_apart(double seconds, std::optional<double> before,
                                         std::optional<double> after);

// The readout's time of a sample with its neighbours in time:
// date_time_text with decimals_to_tell_apart.
[[nodiscard]] std::string readout_date_time(double seconds, std::optional<double> before,
                                            std::optional<double> after);
// The same for sample `i` of `size` times in time order, i < size.
[[nodiscard]] std::string readout_date_time(const SampleTimes& times, std::size_t size,
                                            std::size_t i);
// The readout's clock time of sample `i`: clock_time_text with the decimals
// that tell it from its neighbours.
[[nodiscard]] std::string readout_clock_time(const SampleTimes& times, std::size_t size,
                                             std::size_t i);

// The time axis's title: `title`, followed by " (UTC)" for times that were
// read with a zone and are shown in UTC.
[[nodiscard]] std::string calendar_title(const std::string& title, bool utc);
