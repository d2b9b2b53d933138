#include "app/PngExport.h"

#include "app/Console.h"
#include "app/QuitSignals.h"
#include "app/TrueType.h"
#include "chart/Chart.h"
#include "chart/chart_text.h"
#include "data/MeasurementFile.h"
#include "data/Snapshot.h"
#include "items/png_file.h"

#include <SDL.h>

#include <csignal>
#include <cstdlib>

#include <pthread.h>

namespace {

// Ends the program by the signal `number` as if nothing had caught it: its
// default action, which for SIGINT and SIGTERM ends the process.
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

int export_png(const Options& options) {
    // SIGINT and SIGTERM end the export at once, as they ask, once the
    // picture's temporary file is gone: OUT is left as it was.
    QuitSignals::block();
    const QuitSignals signals([](int number) {
        PendingPng::abandon_all();
        end_by(number);
    });

    Console console(options.file);
    const std::string& out = *options.png;
    // What speaks against OUT is said before a long read, not after it.
    if (const std::string reason = check_png_path(out, options.file); !reason.empty()) {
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

    const TrueType text;
    if (!text.ready_for_chart(console)) return 1;
    Chart chart(options.width, options.height);
    chart.show(
        file.shared_layout(), options.epoch,
        console.notice(file.stop(), data.size(),
                       layout_note(file.layout(), file.skipped_rows(), file.infinite_values())),
        data);
    if (!data.empty()) start_view(options).show_on(chart);
    chart.draw();
    const std::string error = save_png(chart.get_surface(), out, options.file);
    console.saved({out, error});
    // A picture of nothing is written, but is no success.
    return error.empty() && !data.empty() ? 0 : 1;
}
