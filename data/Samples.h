#pragma once

#include "data/MinMaxIndex.h"
#include "data/ReservedArray.h"
#include "data/StatisticsIndex.h"

#include "data/SampleTimes.h"
#include "data/TimeGrid.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

// What the samples taken in so far are like.
struct SampleSummary {
    std::size_t size = 0;
    bool times_sorted = true; // no time is earlier than the one before it
    Span times{0.0, 0.0};     // earliest to latest time, when size > 0
    // Lowest to highest present value of both channels, when size > 0;
    // Range::nothing() when every value is missing (NaN).
    Range values{0.0f, 0.0f};
    // Samples whose value of the first, of the second channel is missing.
    std::size_t missing_first = 0;
    std::size_t missing_second = 0;
};

// What a piece of samples is like: worked out where the piece is made, while
// it is in the cache, and added to the store's summary as the piece is.
struct PieceSummary {
    bool times_sorted = true; // within the piece
    double first_time = 0.0;
    Span times{0.0, 0.0};
    Range first{0.0f, 0.0f}, second{0.0f, 0.0f};
};
// The summary of n > 0 samples.
[[nodiscard]] PieceSummary summary_of(const double* times, const float* first, const float* second,
                                      std::size_t n);
// The same for n > 0 samples from sample `from` whose times are the grid's.
[[nodiscard]] PieceSummary summary_on(const TimeGrid& on, std::size_t from, const float* first,
                                      const float* second, std::size_t n);

// The indexes' entries of a piece of samples, worked out where the piece is
// made (IndexAhead::work_out, on any thread, once its values are in the
// room), so that taking it in, in file order, only copies them.
struct IndexAhead {
    MinMaxIndex::Ahead first_extremes, second_extremes;
    StatisticsIndex::Ahead first_moments, second_moments;
    // For samples [from, to) of the arrays `first` and `second`.
    void work_out(const float* first, const float* second, std::size_t from, std::size_t to);
};

// The samples of a measurement: the times (seconds, in file order) shared by
// both channels, the two arrays of values, and a min/max index and a
// statistics index of each channel. Append-only, in reserved memory that
// never moves: a reader thread appends while the chart draws the samples
// handed over before.
//
// Times that lie on a grid (data/TimeGrid.h), as most measurements' do, are
// kept as the grid alone: 8 bytes a sample for the values, and about 0.6
// byte for the indexes (0.27 for the min/max ones, 0.33 for the statistics
// ones). At the first time off the grid every time is written out, once
// (8 bytes a sample more); snapshots taken before keep the grid.
//
// One thread appends and asks how far it got; other threads see the samples
// only through a Snapshot (data/Snapshot.h) that this thread made.
class Samples {
public:
    // Room for up to `max_samples` samples, of which up to `max_written`
    // (at most max_samples) once their times are written out.
    explicit Samples(std::size_t max_samples = 0, std::size_t max_written = SIZE_MAX);

    // Writable room after the last sample for up to `n` samples: fewer, or
    // none, when memory runs short. While the times lie on a grid, `times`
    // is a buffer of the store's, which add() compares with the grid: a
    // writer that asks for little room at a time keeps it in the cache.
    struct Room {
        double* times;
        float* first;
        float* second;
        std::size_t size;
    };
    [[nodiscard]] Room room(std::size_t n);
    // The same for up to `n` samples from sample `from` (at or after the
    // last): room for samples that add() takes in later, when every sample
    // before them is there. The arrays never move, so another thread may
    // write into this room meanwhile. While the times lie on a grid, `times`
    // is nullptr: their writer either finds them on the grid and says so to
    // add(), or writes them into times_room().
    [[nodiscard]] Room room_at(std::size_t from, std::size_t n);
    // From any thread: where the times of samples [from, from + n) are
    // written out, for times that may leave the grid; nullptr when memory
    // for them runs out.
    [[nodiscard]] double* times_room(std::size_t from, std::size_t n);
    // Takes in the next `n` samples written into the room (`piece`: their
    // summary, when known). Their times are those written where room(),
    // room_at() or times_room() said, or, with `on`, the grid's times at
    // their positions, written nowhere (their writer compared them). False
    // when memory for their index, or for their times, runs out: then none
    // of them is taken.
    [[nodiscard]] bool add(std::size_t n, const PieceSummary* piece = nullptr,
                           const TimeGrid* on = nullptr, const IndexAhead* ahead = nullptr);
    // Copies in `n` samples; false (and none taken) when memory runs out.
    [[nodiscard]] bool append(const double* times, const float* first, const float* second,
                              std::size_t n, const PieceSummary* piece = nullptr);
    // From any thread: has the memory for the next `ahead` samples after the
    // last taken made ready for writing (as far as room was made), so that
    // the thread that appends does not pay for the first touch of fresh
    // memory. Threads share the work.
    void prepare_ahead(std::size_t ahead);

    // Different for every store the process makes, never reused.
    std::uint64_t generation() const { return id; }
    // From any thread: the grid that the times lie on, once two or more
    // samples fixed it and while no time left it.
    [[nodiscard]] std::optional<TimeGrid> grid_in_use() const;

    // Everything below describes the samples taken in so far: for the thread
    // that appends.
    const SampleSummary& summary() const { return sums; }
    std::size_t size() const { return sums.size; }
    SampleTimes times() const {
        return written ? SampleTimes(time_array.data()) : SampleTimes(grid);
    }
    // Whether the times are written out, 8 bytes a sample.
    bool times_written() const { return written; }
    const float* first() const { return first_array.data(); }
    const float* second() const { return second_array.data(); }
    const MinMaxIndex& first_index() const { return first_extremes; }
    const MinMaxIndex& second_index() const { return second_extremes; }
    const StatisticsIndex& first_statistics() const { return first_moments; }
    const StatisticsIndex& second_statistics() const { return second_moments; }
    // Where the first, the second channel's values are missing, in order:
    // summary().missing_first and missing_second of them. For the thread
    // that appends: the room for them is made when the first comes.
    const std::size_t* missing_in_first() const { return first_missing.data(); }
    const std::size_t* missing_in_second() const { return second_missing.data(); }

private:
    // add() with the times `given` where the writer put them (nullptr with
    // `on`).
    [[nodiscard]] bool take_in(std::size_t n, const PieceSummary* known, const double* given,
                               const TimeGrid* on, const IndexAhead* ahead = nullptr);
    // Takes the times of samples [from, from + n) in: `given` where they are
    // written (nullptr with `on`). False when memory for them runs out.
    [[nodiscard]] bool take_times(std::size_t from, std::size_t n, const double* given,
                                  const TimeGrid* on);
    // Writes every time out: those of the grid before `from`, then n more,
    // given or of `on`.
    [[nodiscard]] bool write_out(std::size_t from, std::size_t n, const double* given,
                                 const TimeGrid* on);

    // Made, once, when the first time may leave the grid: from then on it
    // does not move, and room_at() reads it once the times are written out.
    void make_time_array();

    ReservedArray<double> time_array; // written out, once a time left the grid
    std::once_flag time_array_made;
    TimeGrid grid;                           // the times so far while not written out
    bool written = false;                    // for the thread that appends
    std::atomic<bool> written_shared{false}; // the same, for any thread
    std::atomic<bool> grid_fixed{false};     // `grid` came from two times or more
    std::unique_ptr<double[]> scratch;       // room()'s times while on the grid
    std::size_t scratch_size = 0;
    std::size_t scratch_at = SIZE_MAX; // the sample room() put in `scratch`
    ReservedArray<float> first_array;
    ReservedArray<float> second_array;
    ReservedArray<std::size_t> first_missing;
    ReservedArray<std::size_t> second_missing;
    MinMaxIndex first_extremes;
    MinMaxIndex second_extremes;
    StatisticsIndex first_moments;
    StatisticsIndex second_moments;
    SampleSummary sums;
    std::atomic<std::size_t> taken{0};    // sums.size, for other threads
    std::atomic<std::size_t> prepared{0}; // samples whose memory is made ready
    std::size_t most;
    std::size_t most_written; // samples with their times written out
    std::uint64_t id;
};
