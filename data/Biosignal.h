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

// A biosignal recording in EDF, EDF+, BDF or BDF+ (European Data Format and
// BioSemi's 24-bit variant), read through edflib. Its annotation signals
// are not signals here; values are physical (in each signal's unit).
class Biosignal {
public:
    Biosignal();
    ~Biosignal();
    Biosignal(const Biosignal&) = delete;
    Biosignal& operator=(const Biosignal&) = delete;

    // Whether the first bytes of a file (up to 64 KiB; fewer when the file is
    // shorter) are those of an EDF or BDF file: the version ("0" and seven
    // spaces; byte 0xFF and "BIOSEMI"), a header of printable ASCII, and a
    // header size (bytes 184-191) of 256 for every signal and one more.
    static bool detect(std::string_view start);

    // Opens the file at `fd`, an open, readable descriptor that the caller
    // keeps owning (edflib opens a path: this opens the descriptor's entry in
    // /proc/self/fd, through a copy of the descriptor of its own), or fails
    // with a short reason in English.
    [[nodiscard]] bool open(int fd, std::string& why_not);

    // Label and unit (the physical dimension) as in the header, trimmed; rate
    // = samples per data record / record duration.
    const std::vector<SignalInfo>& signals() const { return channels; }

    // Whether signals a and b are sampled alike, so that read() can take
    // them together.
    [[nodiscard]] bool same_rate(int a, int b) const;

    // Reads every sample of signal `first` and, where `second` >= 0 (of the
    // same rate), of `second` (0-based) into the empty `store`: physical
    // values as edflib scales them, the time of sample i being i / rate
    // seconds. Where `second` < 0 the store's second channel repeats the
    // first. Files larger than `parallel_above` bytes are read on every
    // core. See read_frames for the stops.
    [[nodiscard]] ReadStop read(Samples& store, int first, int second,
                                const std::atomic<bool>& cancel,
                                std::atomic<std::uint64_t>& bytes_done,
                                std::uint64_t parallel_above = parallel_bytes);

private:
    struct Handle; // edflib's, on a descriptor of its own
    struct Source; // two signals through one handle
    std::unique_ptr<Handle> handle;
    std::vector<SignalInfo> channels;
    double file_bytes = 0;
};
