#include "window/Loader.h"

#include "data/FileWatch.h"

#include <chrono>
#include <poll.h>
#include <utility>

namespace {
// Appended samples are handed over at most this often, so that a file written
// to at a high rate is drawn at screen rate rather than at write rate.
constexpr auto least_interval = std::chrono::milliseconds(20);
} // namespace

Loader::Loader(std::string p) : path(std::move(p)), file(path), thread(&Loader::run, this) {}

Loader::~Loader() {
    stop_events();
    file.cancel();
    thread.join();
}

void Loader::start_events() {
    std::lock_guard<std::mutex> lock(handoff);
    events_stopped = false;
    if (waiting && !event_queued) push_event();
}

void Loader::push_event() {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    e.user.code = event_code;
    // From this thread, as SDL allows; the window thread handles it.
    event_queued = SDL_PushEvent(&e) == 0;
}

void Loader::stop_events() {
    std::lock_guard<std::mutex> lock(handoff);
    events_stopped = true;
}

Loader::Update Loader::take() {
    std::lock_guard<std::mutex> lock(handoff);
    Update u = std::move(pending);
    pending = {};
    waiting = false;
    waiting_flag = false;
    event_queued = false;
    return u;
}

void Loader::publish(Update::Kind kind) {
    std::lock_guard<std::mutex> lock(handoff);
    // A later update carries all of an earlier one; a restart or a first load
    // stays what it is when samples are appended before it is taken.
    if (!waiting || pending.kind == Update::Kind::grown || kind != Update::Kind::grown)
        pending.kind = kind;
    if (kind != Update::Kind::failed) {
        pending.samples = file.samples();
        pending.summary = file.samples()->summary();
    }
    const ReadStop& now = file.stop();
    pending.stop = now;
    if (now.reason != said.reason || now.line != said.line) {
        if (now.reason != ReadStop::Reason::none) pending.new_stop = true;
        said = now;
    }
    waiting = true;
    waiting_flag = true;
    if (!event_queued && !events_stopped) push_event();
}

void Loader::run() {
    if (!file.open() || !file.read()) {
        first_read = false;
        if (!file.cancelled()) publish(Update::Kind::failed);
        return;
    }
    first_read = false;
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
