#pragma once

#include "data/Channel.h"
#include "data/Samples.h"

#include <cstdint>
#include <memory>

// What the reading thread hands over: the first summary().size samples of
// one store, which never change after, their summary, and the store's
// generation (a new one for every read of the file). Copies share the
// samples. A snapshot may be read on any thread: it offers nothing that the
// thread appending to the store changes.
class Snapshot {
public:
    // No samples, generation 0.
    Snapshot() = default;
    // On the thread that appends to `store`: what it holds now.
    [[nodiscard]] static Snapshot of(std::shared_ptr<const Samples> store);

    const SampleSummary& summary() const { return sums; }
    std::size_t size() const { return sums.size; }
    bool empty() const { return sums.size == 0; }
    std::uint64_t generation() const { return store ? store->generation() : 0; }
    // Channel 0 is the first, 1 the second; both share one array of times.
    [[nodiscard]] Channel channel(int which) const;

private:
    std::shared_ptr<const Samples> store;
    SampleSummary sums;
    // Where values are missing, and the times, taken on the appending thread
    // with the sums: times written out later leave these as they were.
    const std::size_t* missing[2] = {nullptr, nullptr};
    SampleTimes times;
};
