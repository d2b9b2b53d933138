#pragma once

#include "chart/Painter.h"
#include "chart/View.h"
#include "data/Channel.h"
#include "data/Snapshot.h"
#include "items/Surface.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The series of a chart too large to compose at screen rate, drawn straight
// into one picture on a painter's thread: cleared, then each series shown
// over the one before, as composing puts them. The texts are the chart's to
// add, on its own thread.
class LargePicture {
public:
    ~LargePicture() { stop(); }

    // What the picture is to show: the view, the samples, and the series
    // shown, each with its colour.
    struct Wanted {
        View view;
        Snapshot data;
        std::vector<std::pair<int, Uint32>> series; // channel and colour, bottom first
    };
    // The picture of `wanted`, taken out once it is finished; none while the
    // painter draws it (a drawing for what was wanted before is stopped, and
    // one is started: ask again when the painter has woken the window). When
    // memory for it runs short, an empty surface comes back at once.
    [[nodiscard]] std::optional<Surface> take(const Wanted& wanted, Painter& painter);
    // Whether the last picture taken shows `wanted`: then nothing need be drawn.
    bool shows(const Wanted& wanted) const;
    // The picture taken last no longer stands in the chart.
    void forget() { shown = {}; }
    void stop();

private:
    // What a picture shows.
    struct Key {
        Span time, value;
        int w = 0, h = 0;
        std::uint64_t generation = 0;
        std::size_t size = 0;
        std::vector<std::pair<int, Uint32>> series;
        bool operator==(const Key& o) const {
            return time == o.time && value == o.value && w == o.w && h == o.h &&
                   generation == o.generation && size == o.size && series == o.series;
        }
    };
    static Key key_of(const Wanted& wanted);
    struct Job {
        Key key;
        View view;
        std::vector<std::pair<Channel, Uint32>> series;
        Surface target;
        std::atomic<bool> stop{false};
        std::atomic<bool> done{false};
        bool finished = false; // read once done
    };
    std::shared_ptr<Job> job;
    std::optional<Key> shown; // of the picture taken last
};
