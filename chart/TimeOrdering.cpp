/*
 * Has the time order of unsorted samples worked out on a painter's thread and takes it in once
 * finished. want() starts a job, take_finished() moves its result into `order` once `done` is set,
 * and of() gives it out only while generation and size still match.
 */
#include "chart/TimeOrdering.h"

#include "chart/readout.h"

namespace {
bool same_samples(const Snapshot& data, const Channel& times) {
    return data.generation() == times.generation && data.size() == times.size;
}
} // namespace

void TimeOrdering::want(const Snapshot& data, Painter& painter) {
    const Channel times = data.channel(0);
    if (times.times_sorted || times.size <= readout_scan_limit || of(data)) return;
    if (job && same_samples(job->data, times)) return;
    stop();
    job = std::make_shared<Job>();
    job->data = data;
    // The task holds its own share of the job, which therefore outlives being dropped or replaced
    // here.
    painter.run([running = job] {
        running->order = TimeOrder::of(running->data.channel(0), &running->stop);
        running->done.store(true, std::memory_order_release);
    });
}

void TimeOrdering::take_finished() {
    if (!job || !job->done.load(std::memory_order_acquire)) return;
    // A job that ended without an order leaves the previous one in place.
    if (job->order) order = job->order;
    job.reset();
}

const TimeOrder* TimeOrdering::of(const Snapshot& data) const {
    const Channel times = data.channel(0);
    if (order && order->generation() == times.generation && order->size() == times.size)
        return order.get();
    return nullptr;
}

void TimeOrdering::stop() {
    if (job) job->stop = true;
}
