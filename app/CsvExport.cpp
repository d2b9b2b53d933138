#include "app/CsvExport.h"

#include "app/Console.h"
#include "app/QuitSignals.h"
#include "data/MeasurementFile.h"
#include "data/PendingFile.h"
#include "data/Snapshot.h"
#include "data/csv_export.h"

#include <csignal>
#include <cstdlib>
#include <limits>

#include <pthread.h>

namespace {

// Ends the program by the signal `number` as if nothing had caught it.
[[noreturn]] void end_by(int number) {
    std::signal(number, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, number);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(number); // delivered to this thread before raise returns
    std::_Exit(128 + number);
}

} // namespace

int export_csv(const Options& options) {
    // SIGINT and SIGTERM end the export at once, once its temporary file is gone.
    QuitSignals::block();
    const QuitSignals signals([](int number) {
        PendingFile::abandon_all();
        end_by(number);
    });

    Console console(options.file);
    const std::string& out = *options.csv;
    // What speaks against OUT is said before a long read, not after it.
    if (const std::string reason = check_output_path(out, options.file); !reason.empty()) {
        console.saved({out, reason});
        return 1;
    }
    ReadOptions reading;
    reading.columns = options.columns;
    MeasurementFile file(options.file, reading);
    if (!file.open() || !file.read()) {
        console.read_failed();
        return 1;
    }
    if (file.refusal()) {
        console.refused(file.refusal());
        return 1;
    }
    if (file.column_error()) {
        console.bad_columns(*file.column_error(), file.layout());
        return 2;
    }
    const Snapshot data = Snapshot::of(file.samples());
    console.stopped(file.stop());
    if (data.empty()) console.no_samples();

    constexpr double inf = std::numeric_limits<double>::infinity();
    const Span span{options.from.value_or(-inf), options.to.value_or(inf)};
    const std::string error = write_whole_file(
        out, options.file, [&](std::FILE* to) { return write_csv(to, file.layout(), data, span); });
    console.saved({out, error});
    // The names and units of a file without samples are written, but are no success.
    return error.empty() && !data.empty() ? 0 : 1;
}
