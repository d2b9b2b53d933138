#include "data/Recording.h"

#include "data/Samples.h"
#include "data/usable_cores.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Times of frames [from, from + n), n < 2^31: (from + i) / rate seconds, the
// frame number exact as a double (below 2^53) and divided once.
void write_times(double* t, long long from, std::size_t n, double rate) {
    const double start = static_cast<double>(from);
    const int count = static_cast<int>(n);
    for (int i = 0; i < count; ++i) t[i] = (start + i) / rate;
}

// A piece read, waiting for the pieces before it to be taken in.
struct Piece {
    std::size_t frames = 0;     // read into the store's room
    bool whole = false;         // all that were asked for
    bool room_short = false;    // the store had no room for the rest
    bool times_written = false; // into the store's room, else the store has them from the grid
    PieceSummary summary;
    IndexAhead index; // the index's entries of its frames, worked out on the thread that read it
};

} // namespace

ReadStop read_frames(Samples& store, const FrameReading& how, FrameSource& source,
                     const std::function<std::unique_ptr<FrameSource>()>& another_source,
                     const std::atomic<bool>& cancel, std::atomic<std::uint64_t>& bytes_done) {
    const long long frames = std::max(0LL, how.frames);
    const auto chunk = static_cast<long long>(std::clamp<std::size_t>(how.chunk, 1, 1 << 30));
    if (!(how.rate > 0.0 && std::isfinite(how.rate)) || frames == 0) return {};
    const long long pieces = (frames + chunk - 1) / chunk;
    // Frame k's time, k / rate, as write_times gives it.
    const TimeGrid grid = TimeGrid::of_rate(how.rate);

    // Each thread takes the next piece not taken by another, so that a thread
    // that the system holds up leaves its share to the others. A piece goes
    // into the store when every piece before it is there: the thread that
    // finds the next piece done takes it in, and every one after it that is
    // done, without the lock; the other threads meanwhile read on.
    std::atomic<long long> next_piece{0};
    std::atomic<bool> halt{false}; // set under `mutex`: take in no piece more
    std::atomic<bool> no_room{false};
    std::mutex mutex;
    std::map<long long, Piece> done; // read, not yet taken in; guarded by `mutex`
    long long taken = 0;             // pieces in the store, guarded by `mutex`
    bool taking = false;             // a thread is taking pieces in, guarded by `mutex`
    ReadStop stop;                   // guarded by `mutex`

    // Takes in the pieces that are next and done, unless another thread is
    // at it already: it then takes in this one too, as it looks again under
    // the lock before it stops.
    auto take_in = [&](std::unique_lock<std::mutex>& lock) {
        if (taking) return;
        taking = true;
        for (auto next = done.find(taken); !halt && next != done.end(); next = done.find(taken)) {
            const Piece p = std::move(next->second);
            done.erase(next);
            const long long from = taken * chunk;
            lock.unlock();
            const bool added =
                p.frames == 0 ||
                store.add(p.frames, &p.summary, p.times_written ? nullptr : &grid, &p.index);
            lock.lock();
            if (!added) {
                // No memory for the index of the piece: none of it taken.
                stop = {ReadStop::Reason::out_of_memory, from + 1};
                halt = true;
            } else if (!p.whole) {
                if (p.room_short)
                    stop = {ReadStop::Reason::out_of_memory,
                            from + static_cast<long long>(p.frames) + 1};
                halt = true; // the file ends early, or there is no room
            }
            ++taken;
        }
        taking = false;
    };

    auto work = [&](FrameSource& reader) {
        for (;;) {
            if (halt.load(std::memory_order_relaxed) || no_room.load(std::memory_order_relaxed))
                return;
            if (cancel.load(std::memory_order_relaxed)) {
                std::lock_guard<std::mutex> lock(mutex);
                halt = true;
                return;
            }
            const long long k = next_piece.fetch_add(1);
            if (k >= pieces) return;
            const long long from = k * chunk;
            const auto n = static_cast<std::size_t>(std::min(chunk, frames - from));
            // As much room as the store has, and the frames read into it: the
            // arrays never move, so room asked for again goes on from the last.
            Piece piece;
            Samples::Room start{nullptr, nullptr, nullptr, 0};
            std::size_t& got = piece.frames;
            while (got < n) {
                const Samples::Room r =
                    store.room_at(static_cast<std::size_t>(from) + got, n - got);
                if (r.size == 0) {
                    piece.room_short = true;
                    no_room = true;
                    break;
                }
                if (got == 0) start = r;
                const std::size_t read =
                    reader.read(from + static_cast<long long>(got), r.size, r.first, r.second);
                // The store keeps times on the grid without their memory.
                if (r.times) {
                    write_times(r.times, from + static_cast<long long>(got), read, how.rate);
                    piece.times_written = true;
                }
                got += read;
                if (read < r.size) break; // the file ends early
            }
            piece.whole = got == n;
            if (got > 0) {
                const auto at = static_cast<std::size_t>(from);
                piece.summary = summary_on(grid, at, start.first, start.second, got);
                piece.index.work_out(start.first - at, start.second - at, at, at + got);
            }
            // Rounded at the ends of the pieces, so that all of them add up to
            // the bytes of all frames.
            const auto bytes_at = [&](long long frame) {
                return std::llround(static_cast<double>(frame) * how.frame_bytes);
            };
            const long long end = from + static_cast<long long>(got);
            bytes_done.fetch_add(static_cast<std::uint64_t>(bytes_at(end) - bytes_at(from)),
                                 std::memory_order_relaxed);

            std::unique_lock<std::mutex> lock(mutex);
            done.emplace(k, std::move(piece));
            take_in(lock);
        }
    };

    // What throws (no memory for a piece's place in `done`) stops the reading
    // at the first piece not taken in, on any thread.
    auto guarded_work = [&](FrameSource& reader) {
        try {
            work(reader);
        } catch (const std::exception&) {
            std::lock_guard<std::mutex> lock(mutex);
            if (!halt) stop = {ReadStop::Reason::out_of_memory, taken * chunk + 1};
            halt = true;
        }
    };

    std::vector<std::unique_ptr<FrameSource>> others;
    std::vector<std::thread> helpers;
    const long long threads =
        how.parallel && another_source ? std::min<long long>(usable_cores(), pieces) : 1;
    try {
        for (long long k = 1; k < threads; ++k) {
            std::unique_ptr<FrameSource> other = another_source();
            if (!other) break;
            others.push_back(std::move(other));
            helpers.emplace_back(guarded_work, std::ref(*others.back()));
        }
    } catch (const std::exception&) {
        // No more sources or threads to be had: those there read every piece.
    }
    guarded_work(source);
    for (std::thread& helper : helpers) helper.join();
    return stop;
}
