#pragma once

#include "app/Options.h"

// `tavo --png OUT [FILE]`: draws the chart of the whole file, or of the view
// that --from, --to and --values ask for, at the options' size, as the window
// first shows it, without any display, and writes it to
// OUT, replacing it only with a complete picture, and never when it is the
// measurement file. Stops in the file are reported as in the window. The exit
// code: 0 when the picture was written, 1 when the file cannot be read or OUT
// written. SIGINT and SIGTERM end the program as they ask, leaving OUT as it
// was and no temporary file.
[[nodiscard]] int export_png(const Options& options);
