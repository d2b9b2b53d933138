#pragma once

#include "data/Description.h"
#include "data/Interval.h"
#include "data/Snapshot.h"

#include <cstdio>
#include <string>

// Writes as CSV the samples of `data` whose times lie in `span` (both ends
// included), in the file's order: a line of the columns' names (the time's,
// then each channel's that the file has), a line of their units, then a line
// a sample. Times are written as the file holds them (`file.time_format`):
// numbers in the fewest digits that read back as the same double, date-times
// in ISO 8601 with the fewest fraction digits that do ("2024-01-05T10:00:00.125",
// with "Z" for times read with a zone), times of day as "10:00:00.5"; values
// in the fewest digits that read back as the same float, a missing value as
// an empty field. Fields that hold a comma, a quote or a line break are
// quoted. Tavo reads the result back to the same samples. "" on success,
// else the reason (strerror's text, such as "No space left on device").
[[nodiscard]] std::string write_csv(std::FILE* out, const Description& file, const Snapshot& data,
                                    Span span);
