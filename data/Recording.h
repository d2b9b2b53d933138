#pragma once

#include "data/ReadStop.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class Samples;

// What a binary recording holds, from its header: one entry per signal (channel).
struct SignalInfo {
    std::string label;
    std::string unit;  // "" where values are in full scale
    double rate;       // samples per second
    long long samples; // in the file
};

// Where the frames of a recording come from: one library handle, read from
// one thread. Threads that read one file at once each read through their own.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Reads frames [from, from + n) of the two signals chosen into `first`
    // and `second`: the number read, fewer where the file ends early or the
    // library fails. Calls usually follow on from the last (from = the end of
    // the frames read before), which the source can read on without seeking.
    virtual std::size_t read(long long from, std::size_t n, float* first, float* second) = 0;
};

// How read_frames goes about a recording.
struct FrameReading {
    long long frames = 0;   // in the file
    double rate = 1.0;      // frames per second: frame i is at i / rate seconds
    double frame_bytes = 0; // file bytes per frame, for the progress
    bool parallel = false;  // on every core the process may run on
    // Frames per piece read, written and taken into the store at once.
    std::size_t chunk = std::size_t{1} << 16;
};

// Reads the frames of a recording into an empty `store`, one piece of
// `chunk` frames after the other. On every core (with `parallel`) each
// thread takes the next piece that none has taken, reads it through a source
// of its own (`another_source` makes another thread's; none to be had: the
// threads there read all) into the piece's stretch of the store, and takes it into the store
// when every piece before it is there, mostly while the piece is still in its
// cache. The caller's thread is one of the two.
//
// Stops: out_of_memory at the frame (1-based: the 0-based index + 1) that the
// store has no room for; none at the end of the file, where the file ends
// early, and when `cancel` becomes true (then early). `bytes_done` grows by
// the file bytes of each piece read.
[[nodiscard]] ReadStop
read_frames(Samples& store, const FrameReading& how, FrameSource& source,
            const std::function<std::unique_ptr<FrameSource>()>& another_source,
            const std::atomic<bool>& cancel, std::atomic<std::uint64_t>& bytes_done);

// Files with more sample data than this are read on every core (bytes).
inline constexpr std::uint64_t parallel_bytes = std::uint64_t{8} << 20;
