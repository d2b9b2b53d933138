// Fuzzes reading a measurement file and drawing the whole chart of it.
//
// Each input is written as the measurement file; the chart window reads it and
// draws the whole file and a zoomed view onto an off-screen 1024 × 640
// surface. Beyond the sanitizers' checks, every input must give finite,
// non-empty ranges and spans, every sample's pixel inside the series' surface
// and set there, and no refused pixel on the console.
#include "chart/View.h"
#include "chart/scale.h"
#include "window/Tavo.h"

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

SDL_Surface* screen = nullptr;
std::string measurement_path;
std::string console_path;

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

// Every sample of the series lies inside the chart and is drawn there, and
// the whole file's spans can be drawn.
void check_series(const Chart& chart, const Plot& plot) {
    const Span t = chart.whole_time(), v = chart.whole_value();
    require(std::isfinite(t.low) && std::isfinite(t.high) && t.low < t.high, "time span");
    require(std::isfinite(v.low) && std::isfinite(v.high) && v.low < v.high, "value range");
    const View& view = chart.get_view();
    require(view.usable(), "usable scales");

    SDL_Surface* s = plot.get_surface();
    require(s != nullptr, "series surface");
    const Channel& c = plot.get_channel();
    for (std::size_t i = 0; i < c.size; ++i) {
        const int x = view.column_of(c.times[i]);
        const int y = view.row_of(c.values[i]);
        require(x >= 0 && x < width && y >= 0 && y < height, "sample inside the surface");
        const auto* row = static_cast<const Uint8*>(s->pixels) + (s->h - 1 - y) * s->pitch;
        require(reinterpret_cast<const Uint32*>(row)[x] == plot.get_color(), "sample drawn");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) std::abort();
    screen =
        SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    char folder[] = "/tmp/tavo-fuzz-XXXXXX";
    if (!screen || !mkdtemp(folder)) std::abort();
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
        Tavo window(screen, measurement_path.c_str(), width, height, 32);
        window.wait_for_data();
        Chart& chart = window.get_chart();
        chart.draw();
        check_series(chart, chart.get_plot_a());
        check_series(chart, chart.get_plot_b());
        require(chart.get_plot_a().get_count() == chart.get_plot_b().get_count(), "equal counts");
        // A zoomed-in view of the middle: drawn without a refused pixel.
        View& view = chart.get_view();
        view.set_time(zoom_about(view.time(), width, width / 2, 0.25));
        view.set_value(zoom_about(view.value(), height, height / 3, 0.5));
        chart.draw();
    }

    std::cout.flush();
    std::ifstream console(console_path, std::ios::binary);
    const std::string lines{std::istreambuf_iterator<char>(console),
                            std::istreambuf_iterator<char>()};
    require(lines.find("ERROR") == std::string::npos, "no refused pixel");
    return 0;
}
