#pragma once

#include "data/MeasurementFile.h"
#include "data/Snapshot.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Reads a measurement file on a thread of its own, from the moment it is
// made, and then follows the file as it grows. The thread that shows the
// samples takes what was read through take(), as an immutable Snapshot.
//
// Each time there is something to take, the loader calls the wake-up given to
// set_wake, from its own thread; while a wake-up is on its way (it returned
// true) no other is sent until take().
class Loader {
public:
    explicit Loader(std::string path, ReadOptions options = {});
    // stop().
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
        // With loaded, grown and restarted: the samples to show.
        Snapshot data;
        // Where reading stopped now; `new_stop` when that was not said before.
        ReadStop stop;
        bool new_stop = false;
    };
    // What happened since the last take: a first load or a restart stays
    // what it is when samples were appended after it; the data and the stop
    // are the latest.
    [[nodiscard]] Update take();
    // Whether there is something to take (its wake-up may have been lost).
    bool has_update() const { return waiting_flag.load(); }

    // Bytes read and the file's size (0 when unknown), for a progress bar.
    std::uint64_t bytes_read() const { return file.bytes_read(); }
    std::uint64_t size() const { return file.size_hint(); }

    // From now on, wakes the taking thread with `wake` (nothing when empty),
    // at once when an update waits. `wake` returns whether the wake-up is on
    // its way.
    void set_wake(std::function<bool()> wake);
    // Cancels reading and following and waits for the thread; no wake-up is
    // sent after it. Safe to call more than once.
    void stop();

private:
    void run();
    void read_and_follow();
    void publish(Update::Kind kind);
    void send_wake(); // with `handoff` held

    std::string path;
    MeasurementFile file;

    std::mutex handoff;
    Update pending;
    bool waiting = false;                  // an update is pending
    std::atomic<bool> waiting_flag{false}; // the same, read without the lock
    bool woken = false;                    // its wake-up is on its way
    std::function<bool()> wake;
    ReadStop said; // the last stop handed over

    std::thread thread; // last: starts once everything above is ready
};
