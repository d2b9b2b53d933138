#pragma once

#include "app/Console.h"
#include "app/Options.h"
#include "data/MeasurementFile.h"
#include "data/Snapshot.h"

#include <functional>
#include <string>

// What --png and --csv share: the measurement file read whole on this
// thread, once nothing speaks against writing `out` (the measurement file
// itself, or a place it cannot go), with the console's lines about the read
// (refusals, the columns asked for, stops, no samples). Then `write` makes
// OUT from the file and its samples, and gives the exit code.
//
// Until it returns, SIGINT and SIGTERM end the program as they ask, leaving
// OUT as it was and no temporary file. The exit code is `write`'s, or 1 when
// OUT may not be written or the file cannot be read, 2 when the columns
// asked for are not in it.
using ExportWrite =
    std::function<int(Console& console, const MeasurementFile& file, const Snapshot& data)>;
[[nodiscard]] int run_export(const Options& options, const std::string& out,
                             const ExportWrite& write);
