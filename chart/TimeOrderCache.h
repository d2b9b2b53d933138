#pragma once

#include "chart/BackgroundWork.h"
#include "chart/Task.h"
#include "data/Snapshot.h"
#include "data/TimeOrder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

// The time order of samples whose times go back (data/TimeOrder.h), for the
// readout: worked out on a BackgroundWork's thread for the samples shown, and
// kept while they stay the same.
class TimeOrderCache {
public:
    // Has the order of `data` worked out on `work`, unless it is there, on
    // its way, or not needed (times in order, or few samples).
    void want(const Snapshot& data, BackgroundWork& work);
    // Takes in an order that was worked out.
    void take_finished();
    // The order of `data`; null until it is there.
    const TimeOrder* of(const Snapshot& data) const;
    // Stops working one out.
    void stop() { beside.stop(); }

private:
    // Which samples: those of a generation, so many.
    struct Key {
        std::uint64_t generation = 0;
        std::size_t size = 0;
        bool operator==(const Key& o) const { return generation == o.generation && size == o.size; }
    };
    static Key key_of(const Snapshot& data) { return {data.generation(), data.size()}; }

    Task<Key, std::shared_ptr<const TimeOrder>> beside;
    std::shared_ptr<const TimeOrder> order;
    // What the last order worked out to the end is for; it may be null (no
    // memory for it, or too many samples): not tried again.
    std::optional<Key> made_for;
};
