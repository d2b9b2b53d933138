#pragma once

#include "data/Snapshot.h"

#include <array>
#include <string>

// What the pointer's readout says, apart from any window or font.

// A channel as the readout lists it: under its name, or not at all when its
// graph is hidden.
struct ReadoutChannel {
    std::string name;
    bool shown = true;
};

// The line for the sample nearest in time to `time`, such as
// "t = 1 s   V1 = 2.5   V2 = -2": its time and the values of the shown
// channels, each with as many digits as it takes to tell it from its
// neighbours' (times read whole: 1700000030, not 1.7e+09). Empty without
// samples.
[[nodiscard]] std::string readout_text(const Snapshot& data, double time,
                                       const std::array<ReadoutChannel, 2>& channels);
