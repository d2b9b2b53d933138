#pragma once

#include "data/MeasurementFile.h"
#include "window/save_picture.h"

#include <cstddef>
#include <string>
#include <vector>

// What the chart window has to tell its user on the console while it runs.
// The window only reports; the program's start-up (app/) words and prints it.
class Reports {
public:
    // Reading stopped at a place not reported before.
    virtual void stopped(const ReadStop& stop) = 0;
    // The file, read or read again, holds no sample.
    virtual void no_samples() = 0;
    // The s key wrote the picture, or could not.
    virtual void saved(const SavedPicture& picture) = 0;
    // The p key: the measurement box's lines, to copy from the console.
    virtual void measured(const std::vector<std::string>& lines) = 0;
    // The line the chart writes at its bottom: where reading stopped, else
    // that the file holds no samples, else `note` (what it says of the file).
    [[nodiscard]] virtual std::string notice(const ReadStop& stop, std::size_t samples,
                                             const std::string& note) const = 0;

protected:
    ~Reports() = default;
};
