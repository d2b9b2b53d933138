#pragma once

#include "data/ReadStop.h"
#include "data/Recording.h"
#include "data/TableLayout.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Samples;

// A binary recording that its library reads whole: a sound file
// (data/SoundFile.h) or an EDF or BDF recording (data/Biosignal.h). Its
// signals are the columns; times come from the sample rate.
class RecordingFormat {
public:
    virtual ~RecordingFormat() = default;

    // The format of a file that starts with `start` (its first 64 KiB, or all
    // of a shorter file), judged by its content; none for any other file.
    [[nodiscard]] static std::unique_ptr<RecordingFormat> detect(std::string_view start);

    // Opens the file at `fd`, which the caller keeps owning, or says why not.
    [[nodiscard]] virtual bool open(int fd, std::string& why_not) = 0;
    // What it holds, with the signals shown: the user's choice (by label or
    // number from 1; the time, which is no signal, is not asked for), or
    // else the first two, the second of the first one's rate. In `error`,
    // a choice that does not fit: no such signal, or two of other rates.
    [[nodiscard]] DetectedLayout describe(const ColumnChoice& choice) const;
    // Reads the signals shown into the empty `store` (data/Recording.h for
    // the stops); soon done after `cancel` becomes true.
    [[nodiscard]] virtual ReadStop read(Samples& store, const Description& shown,
                                        const std::atomic<bool>& cancel,
                                        std::atomic<std::uint64_t>& bytes_done) = 0;

protected:
    virtual Description::Format format() const = 0;
    virtual const std::vector<SignalInfo>& signals() const = 0;
    virtual bool same_rate(int a, int b) const = 0;
};
