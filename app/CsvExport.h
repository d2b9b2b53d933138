#pragma once

#include "app/Options.h"

// `tavo --csv OUT [FILE]`: writes the samples whose times lie from --from to
// --to (the whole file without them) to OUT as CSV (data/csv_export.h),
// without any display: whole or not at all, and never over the measurement
// file. Stops in the file are reported as in the window. The exit code: 0
// when OUT was written, 1 when the file cannot be read, holds no samples, or
// OUT cannot be written, 2 when the columns asked for are not in it. SIGINT
// and SIGTERM end the program as they ask, leaving OUT as it was and no
// temporary file.
[[nodiscard]] int export_csv(const Options& options);
