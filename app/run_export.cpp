#include "app/run_export.h"

#include "app/QuitSignals.h"
#include "data/PendingFile.h"

int run_export(const Options& options, const std::string& out, const ExportWrite& write) {
    QuitSignals::block();
    const QuitSignals signals([](int number) {
        PendingFile::abandon_all();
        QuitSignals::end_by(number);
    });

    Console console(options.file);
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
    // Read on this thread: the snapshot is made where the samples were appended.
    const Snapshot data = Snapshot::of(file.samples());
    console.stopped(file.stop());
    if (data.empty()) console.no_samples();
    return write(console, file, data);
}
