#pragma once

#include "data/Description.h"
#include "data/Interval.h"
#include "data/Snapshot.h"
#include "window/save_picture.h"

#include <string>

// "<name of the measurement file without its folder and extension>-<n>.csv",
// beside the pictures of picture_name and as short: TAVO.DAT and 1 give
// TAVO-1.csv.
[[nodiscard]] std::string samples_name(const std::string& measurement_file, int number);

// Writes the samples of `data` whose times lie in `span` as CSV
// (data/csv_export.h) into the current folder under the first free
// samples_name, given to it only once complete: no file is ever overwritten,
// and none is left half-written or behind when writing fails. On failure,
// the name is the one that could not be given (the first, when the file
// could not be written).
[[nodiscard]] SavedPicture save_samples(const Description& file, const Snapshot& data, Span span,
                                        const std::string& measurement_file);
