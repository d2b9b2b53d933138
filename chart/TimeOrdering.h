#pragma once

#include "chart/Painter.h"
#include "data/Snapshot.h"
#include "data/TimeOrder.h"

#include <atomic>
#include <memory>

// The time order of samples whose times go back (data/TimeOrder.h), for the
// readout: worked out on a painter's thread for the samples shown, and kept
// while they stay the same.
class TimeOrdering {
public:
    ~TimeOrdering() { stop(); }

    // Has the order of `data` worked out on `painter`, unless it is there,
    // on its way, or not needed (times in order, or few samples).
    void want(const Snapshot& data, Painter& painter);
    // Takes in an order the painter finished.
    void take_finished();
    // The order of `data`; null until it is there.
    const TimeOrder* of(const Snapshot& data) const;
    // Stops working one out.
    void stop();

private:
    struct Job {
        Snapshot data;
        std::shared_ptr<const TimeOrder> order; // written by the painter until done
        std::atomic<bool> stop{false};
        std::atomic<bool> done{false};
    };
    std::shared_ptr<Job> job;
    std::shared_ptr<const TimeOrder> order;
};
