#pragma once

#include "data/MeasurementFile.h"
#include "data/Samples.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Reads the measurement file on a thread of its own, from the moment it is
// made, and then follows the file as it grows; the chart window's thread
// takes what it read through take(). Each time there is something to take,
// the loader wakes the window thread with an SDL user event of code
// `Loader::event_code` (at most one waits in SDL's queue at a time). Only the
// window thread calls SDL otherwise.
class Loader {
public:
    static constexpr int event_code = 0x7A10;

    explicit Loader(std::string path);
    // Cancels reading and following, and waits for the thread.
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    struct Update {
        enum class Kind {
            nothing,
            failed,   // the file cannot be opened or read
            loaded,   // the first read is done
            grown,    // samples were appended
            restarted // the file was replaced or cut short, and read again
        } kind = Kind::nothing;
        // With loaded, grown and restarted: the samples to show, of which
        // `summary.size` are handed over.
        std::shared_ptr<const Samples> samples;
        SampleSummary summary;
        // Where reading stopped now; `new_stop` when that was not said before.
        ReadStop stop;
        bool new_stop = false;
    };
    // What happened since the last take (the latest of it), on the window thread.
    [[nodiscard]] Update take();
    // Whether there is something to take (its event may have been lost when
    // SDL's queue was full).
    bool has_update() const { return waiting_flag.load(); }

    // Whether the first read is still going on; bytes read and the file's
    // size (0 when unknown), for a progress bar.
    bool loading() const { return first_read.load(); }
    std::uint64_t bytes_read() const { return file.bytes_read(); }
    std::uint64_t size() const { return file.size_hint(); }

    // Events are pushed only between these two: SDL must be initialised, and
    // not yet shut down. start_events() pushes one for what is waiting.
    void start_events();
    void stop_events();

private:
    void run();
    void publish(Update::Kind kind);
    void push_event(); // with `handoff` held

    std::string path;
    MeasurementFile file;
    std::atomic<bool> first_read{true};

    std::mutex handoff;
    Update pending;
    bool waiting = false;                  // an update is pending
    std::atomic<bool> waiting_flag{false}; // the same, read without the lock
    bool event_queued = false;             // its event is in SDL's queue
    bool events_stopped = true;            // until SDL is there to take them
    ReadStop said;                         // the last stop handed over

    std::thread thread; // last: starts once everything above is ready
};
