// Fuzzes reading a measurement file and drawing the whole chart of it.
//
// Each input is written as the measurement file, read as the program reads
// it, and drawn as the chart of the whole file and of a zoomed view, off
// screen at 1024 × 640. Beyond the sanitizers' checks, every input must give
// finite, non-empty ranges and spans, every present sample's pixel inside the
// series' surface and set there, and nothing on the console.
#include "app/Console.h"
#include "chart/Chart.h"
#include "chart/View.h"
#include "chart/scale.h"
#include "data/MeasurementFile.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

constexpr int width = 1024;
constexpr int height = 640;

std::string measurement_path;
std::string console_path;

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

// Every present sample of the series lies inside the chart and is drawn there, and
// the whole file's spans can be drawn.
void check_series(const Chart& chart, const Plot& plot) {
    const Span t = chart.navigator().whole(Dimension::time),
               v = chart.navigator().whole(Dimension::value);
    require(std::isfinite(t.low) && std::isfinite(t.high) && t.low < t.high, "time span");
    require(std::isfinite(v.low) && std::isfinite(v.high) && v.low < v.high, "value range");
    const View& view = chart.view();
    require(view.usable(), "usable scales");

    SDL_Surface* s = plot.get_surface();
    require(s != nullptr, "series surface");
    const Channel& c = plot.get_channel();
    for (std::size_t i = 0; i < c.size; ++i) {
        if (std::isnan(c.values[i])) continue; // a missing value: a gap, nothing drawn
        const int x = view.time().pixel_of(c.times[i]);
        const int y = view.value().pixel_of(c.values[i]);
        require(x >= 0 && x < width && y >= 0 && y < height, "sample inside the surface");
        const auto* row = static_cast<const Uint8*>(s->pixels) + (s->h - 1 - y) * s->pitch;
        require(reinterpret_cast<const Uint32*>(row)[x] == plot.get_color(), "sample drawn");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Surfaces need no video; texts need SDL_ttf.
    if (TTF_Init() != 0) std::abort();
    char folder[] = "/tmp/tavo-fuzz-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    measurement_path = std::string(folder) + "/TAVO.DAT";
    console_path = std::string(folder) + "/console.txt";
    // The program's console lines go to a file that is read after every input.
    const int console = open(console_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
    if (console < 0 || dup2(console, STDOUT_FILENO) < 0) std::abort();
    close(console);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream file(measurement_path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::cout.flush();
    if (ftruncate(STDOUT_FILENO, 0) != 0) std::abort();

    {
        MeasurementFile file(measurement_path);
        if (!file.open() || !file.read()) std::abort();
        Chart chart(width, height);
        chart.set_data(Snapshot::of(file.samples()));
        chart.set_notice(Console(measurement_path).notice(file.stop(), chart.data().size(), ""));
        chart.draw();
        check_series(chart, chart.get_plot_a());
        check_series(chart, chart.get_plot_b());
        require(chart.get_plot_a().get_count() == chart.get_plot_b().get_count(), "equal counts");
        // A zoomed-in view of the middle, drawn as the window would.
        chart.navigator().zoom(Dimension::time, width / 2, 0.25);
        chart.navigator().zoom(Dimension::value, height / 3, 0.5);
        chart.draw();
    }

    std::cout.flush();
    std::ifstream console(console_path, std::ios::binary);
    const std::string lines{std::istreambuf_iterator<char>(console),
                            std::istreambuf_iterator<char>()};
    require(lines.empty(), "nothing said on the console");
    return 0;
}
