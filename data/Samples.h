#pragma once

#include "data/MinMaxIndex.h"
#include "data/ReservedArray.h"
#include "data/StatisticsIndex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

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

// The samples of a measurement: one array of times (seconds, in file order)
// shared by both channels, the two arrays of values, and a min/max index and
// a statistics index of each channel. Append-only, in reserved memory that
// never moves: a reader thread appends while the chart draws the samples
// handed over before (16 bytes a sample, and about 0.47 byte for the
// indexes: 0.27 for the min/max ones, 0.2 for the statistics ones; at 100M
// samples the 2 MiB pages make it 16.8 in all).
//
// One thread appends and asks how far it got; other threads see the samples
// only through a Snapshot (data/Snapshot.h) that this thread made.
class Samples {
public:
    // Room for up to `max_samples` samples.
    explicit Samples(std::size_t max_samples = 0);

    // Writable room after the last sample for up to `n` samples: fewer, or
    // none, when memory runs short.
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
    // write into this room meanwhile.
    [[nodiscard]] Room room_at(std::size_t from, std::size_t n);
    // Takes in the next `n` samples written into the room (`piece`: their
    // summary, when known). False when memory for their index runs out: then
    // none of them is taken.
    [[nodiscard]] bool add(std::size_t n, const PieceSummary* piece = nullptr);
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

    // Everything below describes the samples taken in so far: for the thread
    // that appends.
    const SampleSummary& summary() const { return sums; }
    std::size_t size() const { return sums.size; }
    const double* times() const { return time_array.data(); }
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
    ReservedArray<double> time_array;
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
    std::uint64_t id;
};
