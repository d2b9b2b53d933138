#include "data/Recording.h"

#include "data/Samples.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Times of frames [from, from + n), n < 2^31: (from + i) / rate seconds, the
// frame number exact as a double (below 2^53) and divided once.
void write_times(double* t, long long from, std::size_t n, double rate) {
    const double start = static_cast<double>(from);
    const int count = static_cast<int>(n);
    for (int i = 0; i < count; ++i) t[i] = (start + i) / rate;
}

// The summary of n > 0 frames just written: times from write_times never
// decrease.
PieceSummary summary_of_frames(const Samples::Room& r, std::size_t n) {
    PieceSummary p;
    p.times_sorted = true;
    p.first_time = p.time_low = r.times[0];
    p.time_high = r.times[n - 1];
    p.first = extremes_of(r.first, n);
    p.second = extremes_of(r.second, n);
    return p;
}

} // namespace

ReadStop read_frames(Samples& store, const FrameReading& how, FrameSource& source,
                     const std::function<std::unique_ptr<FrameSource>()>& second_source,
                     const std::atomic<bool>& cancel, std::atomic<std::uint64_t>& bytes_done) {
    const long long frames = std::max(0LL, how.frames);
    const auto chunk = static_cast<long long>(std::clamp<std::size_t>(how.chunk, 1, 1 << 30));
    if (!(how.rate > 0.0 && std::isfinite(how.rate))) return {};
    const long long pieces = (frames + chunk - 1) / chunk;

    std::mutex mutex;
    std::condition_variable turn;
    long long taken = 0;           // pieces in the store, guarded by `mutex`
    std::atomic<bool> halt{false}; // set under `mutex`: take no piece more
    ReadStop stop;                 // guarded by `mutex`

    auto halt_all = [&](ReadStop why) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!halt) stop = std::move(why);
            halt = true;
        }
        turn.notify_all();
    };

    // Pieces first, first + step, ..., read through `reader`.
    auto work = [&](FrameSource& reader, long long first, long long step) {
        for (long long k = first; k < pieces; k += step) {
            if (halt.load(std::memory_order_relaxed)) return;
            if (cancel.load(std::memory_order_relaxed)) return halt_all({});
            const long long from = k * chunk;
            const auto n = static_cast<std::size_t>(std::min(chunk, frames - from));
            // As much room as the store has, and the frames read into it: the
            // arrays never move, so room asked for again goes on from the last.
            std::size_t got = 0;
            bool room_short = false;
            Samples::Room start{nullptr, nullptr, nullptr, 0};
            while (got < n) {
                const Samples::Room r =
                    store.room_at(static_cast<std::size_t>(from) + got, n - got);
                if (r.size == 0) {
                    room_short = true;
                    break;
                }
                if (got == 0) start = r;
                const std::size_t read =
                    reader.read(from + static_cast<long long>(got), r.size, r.first, r.second);
                write_times(r.times, from + static_cast<long long>(got), read, how.rate);
                got += read;
                if (read < r.size) break; // the file ends early
            }
            // Rounded at the ends of the pieces, so that all of them add up to
            // the bytes of all frames.
            const auto bytes_at = [&](long long frame) {
                return std::llround(static_cast<double>(frame) * how.frame_bytes);
            };
            const long long end = from + static_cast<long long>(got);
            bytes_done.fetch_add(static_cast<std::uint64_t>(bytes_at(end) - bytes_at(from)),
                                 std::memory_order_relaxed);
            const PieceSummary summary = got > 0 ? summary_of_frames(start, got) : PieceSummary{};

            {
                std::unique_lock<std::mutex> lock(mutex);
                turn.wait(lock, [&] { return taken == k || halt; });
                if (halt) return;
                if (got > 0 && !store.add(got, &summary)) {
                    // No memory for the index of the piece: none of it taken.
                    stop = {ReadStop::Reason::out_of_memory, from + 1};
                    halt = true;
                } else if (got < n) {
                    if (room_short)
                        stop = {ReadStop::Reason::out_of_memory,
                                from + static_cast<long long>(got) + 1};
                    halt = true;
                }
                ++taken;
            }
            turn.notify_all();
        }
    };

    std::unique_ptr<FrameSource> other;
    std::thread helper;
    if (how.two_threads && pieces > 1 && std::thread::hardware_concurrency() >= 2) {
        try {
            other = second_source ? second_source() : nullptr;
            // What throws on the thread (only a failing lock could) stops the
            // reading at the first piece not taken.
            if (other)
                helper = std::thread([&] {
                    try {
                        work(*other, 1, 2);
                    } catch (const std::exception&) {
                        {
                            std::lock_guard<std::mutex> lock(mutex);
                            if (!halt) stop = {ReadStop::Reason::out_of_memory, taken * chunk + 1};
                            halt = true;
                        }
                        turn.notify_all();
                    }
                });
        } catch (const std::exception&) {
            // No second source or thread to be had: this one reads every piece.
        }
    }
    if (helper.joinable()) {
        work(source, 0, 2);
        helper.join();
    } else {
        work(source, 0, 1);
    }
    return stop;
}
