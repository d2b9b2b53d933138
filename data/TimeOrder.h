#pragma once

#include "data/Channel.h"
#include "data/SampleTimes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The samples of a channel in order of time, for the one question the chart
// asks of samples whose times go back: which is nearest in time to a given
// time. Built once for a generation and count of samples, in O(n) for times
// spread over their span (a counting sort into as many buckets as samples,
// then each bucket sorted), 4 bytes a sample; then each question costs
// O(log n).
class TimeOrder {
public:
    // The order of `channel`'s samples; none when `stop` became true, memory
    // ran short, or there are 2^32 samples or more.
    [[nodiscard]] static std::shared_ptr<const TimeOrder>
    of(const Channel& channel, const std::atomic<bool>* stop = nullptr);

    // Which samples it orders: those of this generation, this many.
    std::uint64_t generation() const { return gen; }
    std::size_t size() const { return order.size(); }

    // As Channel::nearest for samples whose times go back, for the channel
    // it was built from: the sample nearest in time to `t`, the first in the
    // file of those as near.
    [[nodiscard]] std::size_t nearest(const SampleTimes& times, double t) const;

private:
    std::vector<std::uint32_t> order; // positions in the file, by time; ties in file order
    std::uint64_t gen = 0;
};
