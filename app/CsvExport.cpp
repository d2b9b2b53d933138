/*
 * Hands run_export a callback that writes the samples of the chosen span and reports the result on
 * the console.
 */
#include "app/CsvExport.h"

#include "app/run_export.h"
#include "data/PendingFile.h"
#include "data/csv_export.h"

#include <limits>

int export_csv(const Options& options) {
    // Dereferenced unchecked: callers must have set `options.csv`.
    const std::string& out = *options.csv;
    return run_export(
        options, out, [&](Console& console, const MeasurementFile& file, const Snapshot& data) {
            // A missing end becomes infinite, so --from 5 alone spans 5 to infinity.
            constexpr double inf = std::numeric_limits<double>::infinity();
            const Span span{options.from.value_or(-inf), options.to.value_or(inf)};
            const std::string error = write_whole_file(out, options.file, [&](std::FILE* to) {
                return write_csv(to, file.layout(), data, span);
            });
            console.saved({out, error});
            // The names and units of a file without samples are written, but are no success.
            return error.empty() && !data.empty() ? 0 : 1;
        });
}
