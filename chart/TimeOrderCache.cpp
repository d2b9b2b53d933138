/*
 * Keeps one time order with the samples it was made for: a request first collects finished work,
 * then starts a new job only for samples that are out of order, numerous and not yet answered.
 */
#include "chart/TimeOrderCache.h"

#include "chart/readout.h"

void TimeOrderCache::want(const Snapshot& data, BackgroundWork& work) {
    take_finished();
    const Channel times = data.channel(0);
    if (times.times_sorted || times.size <= readout_scan_limit) {
        beside.stop(); // one for other samples no longer serves
        return;
    }
    const Key key = key_of(data);
    if ((made_for && *made_for == key) || beside.running_for(key)) return;
    beside.start(
        work, key,
        [data](const std::atomic<bool>& stop) -> std::optional<std::shared_ptr<const TimeOrder>> {
            std::shared_ptr<const TimeOrder> order = TimeOrder::of(data.channel(0), &stop);
            // A null order after a stop request is just work cut short, so it is given as none and
            // take_finished leaves made_for alone.
            if (!order && stop.load(std::memory_order_relaxed)) return std::nullopt;
            return order;
        });
}

void TimeOrderCache::take_finished() {
    auto ended = beside.take();
    if (!ended || !ended->result) return;
    order = std::move(*ended->result);
    made_for = ended->key;
}

const TimeOrder* TimeOrderCache::of(const Snapshot& data) const {
    const Channel times = data.channel(0);
    if (order && order->generation() == times.generation && order->size() == times.size)
        return order.get();
    return nullptr;
}
