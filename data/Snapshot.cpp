/*
 * Fixes a store's state at one moment: of() copies the summary, times and missing-value pointers,
 * and channel() later joins them with the store's arrays, which never move.
 */
#include "data/Snapshot.h"

#include <utility>

Snapshot Snapshot::of(std::shared_ptr<const Samples> store) {
    Snapshot s;
    if (store) {
        s.sums = store->summary();
        s.missing[0] = store->missing_in_first();
        s.missing[1] = store->missing_in_second();
        s.times = store->times();
    }
    // Moved last, as the reads above still go through it.
    s.store = std::move(store);
    return s;
}

Channel Snapshot::channel(int which) const {
    if (!store) return {};
    const bool first = which == 0;
    // The store may have grown since of(): the copied sums.size, not store->size(), bounds what is
    // read.
    return {times,
            first ? store->first() : store->second(),
            sums.size,
            sums.times_sorted,
            first ? &store->first_index() : &store->second_index(),
            store->generation(),
            missing[first ? 0 : 1],
            first ? sums.missing_first : sums.missing_second,
            first ? &store->first_statistics() : &store->second_statistics()};
}
