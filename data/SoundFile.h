#pragma once

#include "data/ReadStop.h"
#include "data/Recording.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Samples;

// A sound file that libsndfile reads (WAV, AIFF, FLAC, Ogg, MP3, CAF, AU,
// ...), its channels as signals. Values are in full scale (+-1).
class SoundFile {
public:
    SoundFile();
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    // Whether the first bytes of a file (up to 64 KiB; fewer when the file is
    // shorter) are those of a sound file that libsndfile reads, by their
    // magic numbers alone. Headerless formats and those without a mark of
    // their own (RAW, HTK, MPC 2000, Sound Designer II) are not recognised.
    static bool detect(std::string_view start);

    // Opens the file at `fd`, an open, readable, seekable descriptor that the
    // caller keeps owning (and whose file offset stays as it is), or fails
    // with a short reason in English.
    [[nodiscard]] bool open(int fd, std::string& why_not);

    // Label "1", "2", ... ("left", "right" for stereo), unit "".
    const std::vector<SignalInfo>& signals() const { return channels; }

    // Reads every frame of signal `first` and, where `second` >= 0, of
    // `second` (0-based) into the empty `store`: the time of frame i is
    // i / rate seconds, values are libsndfile's floats (16-bit -32768 is
    // -1.0; values of float files as they are, any that is not finite
    // missing). Where `second` < 0 the store's second channel repeats the
    // first, so that it notes no missing values. Files with more sample data
    // than `parallel_above` bytes, in a format that seeks exactly
    // (uncompressed), are read on every core. See read_frames for the stops.
    [[nodiscard]] ReadStop read(Samples& store, int first, int second,
                                const std::atomic<bool>& cancel,
                                std::atomic<std::uint64_t>& bytes_done,
                                std::uint64_t parallel_above = parallel_bytes);

private:
    struct Handle; // libsndfile's, with a read position of its own on the descriptor
    struct Source; // the frames of two channels through one handle
    std::unique_ptr<Handle> handle;
    int fd = -1;
    std::vector<SignalInfo> channels;
};
