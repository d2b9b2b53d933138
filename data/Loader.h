#pragma once

#include "data/MeasurementFile.h"
#include "data/Snapshot.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Reads a measurement file on a thread of its own, from the moment it is
// made, and then follows the file as it grows, is replaced or rewritten,
// for as long as it runs (see MeasurementFile::follow). The thread that shows
// the samples takes what was read through take(), as an immutable Snapshot,
// with the console lines that are due.
//
// Each time there is something to take, the loader calls the wake-up given to
// set_wake, from its own thread; while a wake-up is on its way (it returned
// true) no other is sent until take(), so that a file written to at a high
// rate cannot flood the taker.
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
            failed,   // the file cannot be opened or read at first, or lacks the columns chosen
            loaded,   // the first read is done
            grown,    // samples were appended, reading stopped, or a held line fell due
            restarted // the file was replaced or cut short, and read again
        } kind = Kind::nothing;
        // With loaded, grown and restarted: the samples to show.
        Snapshot data;
        // Where reading stands now, for the chart's notice.
        ReadStop stop;
        // Console lines due, in this order: a stop (reason none: no line),
        // and that the file holds no samples.
        ReadStop say_stop;
        bool say_no_samples = false;
        // How the file is laid out (names, units, the columns shown): the
        // same object until the file is laid out anew. And how many rows
        // without a time were passed over.
        std::shared_ptr<const TableLayout> layout;
        std::size_t skipped_rows = 0;
        std::size_t infinite_values = 0;
        // With failed: the user's choice of columns does not fit the file,
        // or the file is not read at all.
        std::optional<ColumnError> column_error;
        Refusal refusal;
    };
    // What happened since the last take: a first load or a restart stays
    // what it is when samples were appended after it; the data and the stop
    // are the latest, and a line due for a state that passed before the take
    // is dropped.
    [[nodiscard]] Update take();
    // Whether there is something to take (also when no wake-up could be sent).
    bool has_update() const { return waiting_flag.load(); }

    // Bytes read and the file's size (0 when unknown), for a progress bar.
    std::uint64_t bytes_read() const { return file.bytes_read(); }
    std::uint64_t size() const { return file.size_hint(); }

    // From now on, wakes the taking thread with `wake` (nothing when empty),
    // at once when an update waits. `wake` returns whether the wake-up is on
    // its way; it is called with a lock held, so it only signals (writes to a
    // descriptor) and never calls the loader. Once set_wake returns, the
    // wake-up given before is not called any more.
    void set_wake(std::function<bool()> wake);
    // Cancels reading and following and waits for the thread; no wake-up is
    // sent after it. Safe to call more than once.
    void stop();

    // Which console lines the states that reading passes through call for:
    // a stop when it is not the one before, and "no samples" when a read
    // from the start finds none. While a file is rewritten such states come
    // and go many times a second: a line said less than `interval` ago is
    // held, and said when the interval is over if the state still calls for
    // it, so that the last state is always said. Times are given, for tests.
    class Notices {
    public:
        using Clock = std::chrono::steady_clock;
        static constexpr Clock::duration interval = std::chrono::seconds(1);

        struct Due {
            ReadStop stop; // reason none: no stop to say
            bool no_samples = false;
        };
        // The state after a read or a change: the stop, whether there are no
        // samples, and whether the file was read from its start. The lines
        // due now, held ones that fell due included.
        [[nodiscard]] Due update(const ReadStop& stop, bool empty, bool from_start,
                                 Clock::time_point now);
        // Held lines that fell due by `now`.
        [[nodiscard]] Due held_due(Clock::time_point now);
        // When the next held line falls due, if one is held.
        std::optional<Clock::time_point> next_due() const;

    private:
        // When a line was last said: a stop, or no samples (stop reason none).
        struct Said {
            ReadStop stop;
            Clock::time_point when;
        };
        // Says the line now, or holds it; true when it is said.
        bool say_or_hold(const ReadStop& line, Clock::time_point now,
                         std::optional<Clock::time_point>& held);
        std::vector<Said> recent; // lines said within the last interval
        ReadStop state;           // the stop of the last update
        std::optional<ReadStop> held_stop;
        std::optional<Clock::time_point> stop_due, no_samples_due;
    };

private:
    void run();
    void read_and_follow();
    void publish(Update::Kind kind);
    void send_wake(); // with `handoff` held

    std::string path;
    MeasurementFile file;
    Notices notices; // the loader's thread only

    std::mutex handoff;
    Update pending;
    bool waiting = false;                  // an update is pending
    std::atomic<bool> waiting_flag{false}; // the same, read without the lock
    bool woken = false;                    // its wake-up is on its way
    std::function<bool()> wake;

    std::thread thread; // last: starts once everything above is ready
};
