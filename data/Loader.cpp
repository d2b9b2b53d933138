#include "data/Loader.h"

#include "data/FileWatch.h"

#include <chrono>
#include <new>
#include <poll.h>
#include <utility>

namespace {
// Appended samples are handed over at most this often, so that a file written
// to at a high rate is drawn at screen rate rather than at write rate.
constexpr auto least_interval = std::chrono::milliseconds(20);
} // namespace

Loader::Loader(std::string p, ReadOptions options)
    : path(std::move(p)), file(path, options), thread(&Loader::run, this) {}

Loader::~Loader() {
    stop();
}

void Loader::stop() {
    set_wake(nullptr);
    file.cancel();
    if (thread.joinable()) thread.join();
}

void Loader::set_wake(std::function<bool()> w) {
    std::lock_guard<std::mutex> lock(handoff);
    wake = std::move(w);
    woken = false;
    if (waiting) send_wake();
}

void Loader::send_wake() {
    if (wake && !woken) woken = wake();
}

Loader::Update Loader::take() {
    std::lock_guard<std::mutex> lock(handoff);
    Update u = std::move(pending);
    pending = {};
    waiting = false;
    waiting_flag = false;
    woken = false;
    return u;
}

void Loader::publish(Update::Kind kind) {
    // The snapshot is made here, on the thread that appends.
    Snapshot data = kind == Update::Kind::failed ? Snapshot{} : Snapshot::of(file.samples());
    std::lock_guard<std::mutex> lock(handoff);
    if (!waiting || pending.kind == Update::Kind::grown || kind != Update::Kind::grown)
        pending.kind = kind;
    if (kind != Update::Kind::failed) pending.data = std::move(data);
    const ReadStop& now = file.stop();
    pending.stop = now;
    if (now.reason != said.reason || now.line != said.line) {
        if (now.reason != ReadStop::Reason::none) pending.new_stop = true;
        said = now;
    }
    waiting = true;
    waiting_flag = true;
    send_wake();
}

void Loader::run() {
    try {
        read_and_follow();
    } catch (const std::bad_alloc&) {
        // Anything the reading allocates beside the file's own buffers.
        file.ran_out_of_memory();
        publish(Update::Kind::grown);
    }
}

void Loader::read_and_follow() {
    if (!file.open() || !file.read()) {
        if (!file.cancelled()) publish(Update::Kind::failed);
        return;
    }
    if (file.cancelled()) return;
    publish(Update::Kind::loaded);

    FileWatch watch(path);
    auto last = std::chrono::steady_clock::now();
    while (file.followable()) {
        if (!file.more_to_follow()) watch.wait(file.cancel_fd());
        if (file.cancelled()) return;
        const MeasurementFile::Change change = file.follow();
        if (change == MeasurementFile::Change::none) continue;
        if (change == MeasurementFile::Change::failed) return;
        publish(change == MeasurementFile::Change::restarted ? Update::Kind::restarted
                                                             : Update::Kind::grown);
        // Let more samples gather before the next hand-over.
        const auto next = last + least_interval;
        last = std::chrono::steady_clock::now();
        if (next > last) {
            pollfd cancelled{file.cancel_fd(), POLLIN, 0};
            poll(&cancelled, 1,
                 static_cast<int>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(next - last).count()));
        }
    }
}
