#pragma once

#include <string>

// A measurement file of `samples` rows written by the make_measurement tool
// (about 27 bytes a row). Files are kept in $TAVO_BENCH_DATA, or else in
// tavo-bench-data in the temporary folder, and made only when missing: the
// one of 100M rows takes a minute to write. Each is written under a name of
// its own and then renamed, so that runs side by side never see half a file.
//
// back_and_forth: times jump across the whole span at every sample (the first
// and the last, the second and the one before the last, ...), as in
// interleaved or scrambled data. sweeps: sweeps of 1000 samples, each
// across the whole span (sample i of sweep k at time k + i × samples / 1000
// steps), as an instrument that scans again and again. csv: the same numbers apart by commas, under
// a header of names (a table, data/TableLayout.h).
enum class Times { in_order, back_and_forth, sweeps };
enum class Layout { original, csv };
const std::string& generated_measurement(long long samples, Times times = Times::in_order,
                                         Layout layout = Layout::original);
