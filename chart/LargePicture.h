#pragma once

#include "chart/BackgroundWork.h"
#include "chart/Task.h"
#include "chart/View.h"
#include "data/Channel.h"
#include "data/Snapshot.h"
#include "items/Surface.h"

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// The series of a chart too large to compose at screen rate, drawn straight
// into one picture on a BackgroundWork's thread: each series shown over the
// one before, as composing puts them, on a new black picture. The texts are
// the chart's to add, on its own thread.
class LargePicture {
public:
    // What the picture is to show: the view, the samples, and the series
    // shown, each with its colour.
    struct Wanted {
        View view;
        View view_b; // for channel 1, with a value range of its own or the same

        Snapshot data;
        std::vector<std::pair<int, Uint32>> series; // channel and colour, bottom first
    };
    // The picture of `wanted`, taken out once it is finished; none while it
    // is drawn (a drawing for what was wanted before is stopped, and one is
    // started: ask again when `work` has woken the window). Where memory for
    // it runs short, an empty surface comes back at once.
    [[nodiscard]] std::optional<Surface> take(const Wanted& wanted, BackgroundWork& work);
    void stop() { beside.stop(); }

private:
    // What a picture shows.
    struct Key {
        Span time, value, value_b;
        bool log = false; // the value spans are decades
        int w = 0, h = 0;
        std::uint64_t generation = 0;
        std::size_t size = 0;
        std::vector<std::pair<int, Uint32>> series;
        bool operator==(const Key& o) const {
            return time == o.time && value == o.value && value_b == o.value_b && log == o.log &&
                   w == o.w && h == o.h && generation == o.generation && size == o.size &&
                   series == o.series;
        }
    };
    static Key key_of(const Wanted& wanted);

    Task<Key, Surface> beside;
    std::optional<Key> failed; // memory ran short drawing it: no new try would mend it
};
