#include "data/Loader.h"

#include "data/FileWatch.h"

#include <algorithm>
#include <chrono>
#include <exception>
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

namespace {

bool same(const ReadStop& a, const ReadStop& b) {
    return a.reason == b.reason && a.line == b.line && a.column == b.column && a.text == b.text;
}

// The key under which "no samples" is kept among the stops said.
const ReadStop no_samples_line{ReadStop::Reason::none, 0};

// Lines said within an interval that are kept: more than this many distinct
// ones in a second are beyond any reader; the oldest is forgotten.
constexpr std::size_t most_recent = 32;

} // namespace

bool Loader::Notices::say_or_hold(const ReadStop& line, Clock::time_point now,
                                  std::optional<Clock::time_point>& held) {
    recent.erase(std::remove_if(recent.begin(), recent.end(),
                                [now](const Said& s) { return s.when + interval <= now; }),
                 recent.end());
    for (const Said& s : recent) {
        if (same(s.stop, line)) {
            held = s.when + interval;
            return false;
        }
    }
    // No allocation once reading runs: memory may be short.
    if (recent.capacity() < most_recent) recent.reserve(most_recent);
    if (recent.size() == most_recent) recent.erase(recent.begin());
    recent.push_back({line, now});
    held.reset();
    return true;
}

Loader::Notices::Due Loader::Notices::update(const ReadStop& stop, bool empty, bool from_start,
                                             Clock::time_point now) {
    Due due;
    if (!same(stop, state)) {
        // A held stop that passed is dropped: it was said less than an interval ago.
        state = stop;
        held_stop.reset();
        stop_due.reset();
        if (stop.reason != ReadStop::Reason::none) {
            if (say_or_hold(stop, now, stop_due))
                due.stop = stop;
            else
                held_stop = stop;
        }
    }
    if (!empty)
        no_samples_due.reset();
    else if (from_start && say_or_hold(no_samples_line, now, no_samples_due))
        due.no_samples = true;
    const Due held = held_due(now);
    if (held.stop.reason != ReadStop::Reason::none) due.stop = held.stop;
    due.no_samples = due.no_samples || held.no_samples;
    return due;
}

Loader::Notices::Due Loader::Notices::held_due(Clock::time_point now) {
    Due due;
    if (held_stop && stop_due && *stop_due <= now) {
        due.stop = *held_stop;
        held_stop.reset();
        // Said now: held again if it comes back within the interval.
        say_or_hold(due.stop, now, stop_due);
    }
    if (no_samples_due && *no_samples_due <= now) {
        due.no_samples = true;
        say_or_hold(no_samples_line, now, no_samples_due);
    }
    return due;
}

std::optional<Loader::Notices::Clock::time_point> Loader::Notices::next_due() const {
    std::optional<Clock::time_point> next = held_stop ? stop_due : std::nullopt;
    if (no_samples_due && (!next || *no_samples_due < *next)) next = no_samples_due;
    return next;
}

void Loader::publish(Update::Kind kind) {
    // The snapshot is made here, on the thread that appends.
    Snapshot data = kind == Update::Kind::failed ? Snapshot{} : Snapshot::of(file.samples());
    const ReadStop now = file.stop();
    Notices::Due due;
    if (kind != Update::Kind::failed) {
        const bool from_start = kind == Update::Kind::loaded || kind == Update::Kind::restarted;
        due = notices.update(now, data.empty(), from_start, Notices::Clock::now());
    }
    std::lock_guard<std::mutex> lock(handoff);
    if (!waiting || pending.kind == Update::Kind::grown || kind != Update::Kind::grown)
        pending.kind = kind;
    if (kind != Update::Kind::failed) pending.data = std::move(data);
    pending.stop = now;
    pending.layout = file.shared_layout();
    pending.skipped_rows = file.skipped_rows();
    pending.infinite_values = file.infinite_values();
    pending.column_error = file.column_error();
    pending.refusal = file.refusal();
    // A line due for a state that passed before anyone took it is dropped.
    if (due.stop.reason != ReadStop::Reason::none)
        pending.say_stop = due.stop;
    else if (!same(pending.say_stop, now))
        pending.say_stop = {};
    if (due.no_samples)
        pending.say_no_samples = true;
    else if (!pending.data.empty())
        pending.say_no_samples = false;
    waiting = true;
    waiting_flag = true;
    send_wake();
}

void Loader::run() {
    try {
        read_and_follow();
    } catch (const std::exception&) {
        // Anything the reading allocates beside the file's own buffers
        // (bad_alloc), or a thread or a lock the system would not give
        // (system_error): resources ran out either way, and the samples read
        // so far stay shown.
        file.ran_out_of_memory();
        publish(Update::Kind::grown);
    }
}

void Loader::read_and_follow() {
    // A choice of columns that the file does not have is a failure too.
    if (!file.open() || !file.read() || file.column_error() || file.refusal()) {
        if (!file.cancelled()) publish(Update::Kind::failed);
        return;
    }
    if (file.cancelled()) return;
    publish(Update::Kind::loaded);
    if (!file.followable()) return; // a pipe, a device or standard input

    FileWatch watch(path);
    auto last = std::chrono::steady_clock::now();
    while (file.followable()) {
        if (!file.more_to_follow()) {
            // Until the file may have changed, or a held line falls due.
            int timeout = FileWatch::poll_interval_ms;
            if (const auto due = notices.next_due()) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                    *due - std::chrono::steady_clock::now());
                timeout = static_cast<int>(std::clamp<long long>(left.count(), 0, timeout));
            }
            watch.wait(file.cancel_fd(), timeout);
        }
        if (file.cancelled()) return;
        const MeasurementFile::Change change = file.follow();
        if (change == MeasurementFile::Change::none) {
            const auto due = notices.next_due();
            if (due && *due <= std::chrono::steady_clock::now()) publish(Update::Kind::grown);
            continue;
        }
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
