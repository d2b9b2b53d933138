#pragma once

#include "data/Snapshot.h"
#include "data/TimeOrder.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

// What the pointer's readout says, apart from any window or font.

// A channel as the readout lists it: under its name, or not at all when its
// graph is hidden.
struct ReadoutChannel {
    std::string name;
    bool shown = true;
};

// How the readout writes times: as numbers with their unit, as dates
// (seconds since 1970), or as clock times (seconds from the midnight of the
// file's first day, chart/calendar_step.h).
enum class TimeReading { number, date, clock };

// The line for the sample nearest in time to `time`, such as
// "t = 1 s   V1 = 2.5   V2 = -2": its time and the values of the shown
// channels, each with as many digits as it takes to tell it from its
// neighbours' (times read whole: 1700000030, not 1.7e+09). Empty without
// samples. Where the times go back, the sample is found through `order`
// (the data's, else it is not used); without one only for a few samples,
// by looking at each: many give an empty line until their order is there.
// Dates read as the date and the clock time, "t = 2024-01-05 10:05:30.125",
// clock times as the time of day, with the day past the first, "t = day 2
// 00:00:05", both to the digits that tell neighbours apart; numbers read
// with `time_unit` after them ("" for none). A missing value reads "–".
[[nodiscard]] std::string readout_text(const Snapshot& data, double time,
                                       const std::array<ReadoutChannel, 2>& channels,
                                       const TimeOrder* order = nullptr,
                                       TimeReading reading = TimeReading::number,
                                       const std::string& time_unit = "s");

// Samples whose times go back that the readout looks at one by one, without
// an order: a few milliseconds' worth.
inline constexpr std::size_t readout_scan_limit = 200000;

// The sample the readout reads at `time`: the nearest in time (the earlier
// of two as near), found as readout_text says; none without samples, or
// where many times go back and `order` is not theirs.
[[nodiscard]] std::optional<std::size_t> nearest_sample(const Snapshot& data, double time,
                                                        const TimeOrder* order);
