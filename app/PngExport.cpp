#include "app/PngExport.h"

#include "app/Console.h"
#include "app/TrueType.h"
#include "chart/Chart.h"
#include "data/MeasurementFile.h"
#include "data/Snapshot.h"
#include "items/png_file.h"

#include <SDL.h>

int export_png(const Options& options) {
    Console console(options.file);
    MeasurementFile file(options.file);
    if (!file.open() || !file.read()) {
        console.read_failed();
        return 1;
    }
    // Read on this thread: the snapshot is made where the samples were appended.
    const Snapshot data = Snapshot::of(file.samples());
    console.stopped(file.stop());
    if (data.empty()) console.no_samples();

    const TrueType text;
    if (!text.started()) {
        console.setup_failed(Console::Setup::ttf, SDL_GetError());
        return 1;
    }
    if (const std::string missing = text.open_chart_fonts(); !missing.empty()) {
        console.font_failed(missing);
        return 1;
    }
    Chart chart(options.width, options.height);
    chart.set_notice(notice_line(file.stop(), data.size(), options.file));
    chart.set_data(data);
    chart.draw();
    const std::string error = save_png(chart.get_surface(), *options.png);
    console.saved({*options.png, error});
    return error.empty() ? 0 : 1;
}
