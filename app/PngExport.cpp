#include "app/PngExport.h"

#include "data/MeasurementFile.h"
#include "items/Fonts.h"
#include "items/png_file.h"
#include "window/Chart.h"

#include <SDL_ttf.h>

#include <iostream>

int export_png(const Options& options) {
    MeasurementFile file(options.file);
    if (!file.open() || !file.read()) {
        std::cout << "Failed to read: " << options.file << "!" << std::endl;
        return 1;
    }
    const std::string stop = stop_message(file.stop(), options.file);
    if (!stop.empty()) std::cout << stop << std::endl;
    const SampleSummary& summary = file.samples()->summary();
    const std::string no_samples = "No samples in " + options.file;
    if (summary.size == 0) std::cout << no_samples << std::endl;

    // Only text needs SDL_ttf; surfaces need no video at all.
    if (TTF_Init() == -1) {
        std::cout << "Failed to setup SDL_ttf!" << std::endl;
        return 1;
    }
    int code = 0;
    {
        Chart chart(options.width, options.height);
        chart.set_samples(*file.samples(), summary);
        chart.set_notice(!stop.empty() ? stop : summary.size == 0 ? no_samples : "");
        chart.draw();
        const std::string error = save_png(chart.get_surface(), *options.png);
        if (error.empty()) {
            std::cout << "Saved " << *options.png << std::endl;
        } else {
            std::cout << "Failed to save " << *options.png << ": " << error << std::endl;
            code = 1;
        }
    }
    Fonts::close_all();
    TTF_Quit();
    return code;
}
