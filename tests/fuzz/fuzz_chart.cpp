// Fuzzes reading a measurement file and drawing the whole chart of it.
//
// Each input is written as the measurement file; the chart window loads it,
// draws onto an off-screen 1024 × 640 surface and leaves its event loop at
// once (a quit event is queued first). Beyond the sanitizers' checks, every
// input must give finite, non-empty ranges and spans, every sample's pixel
// inside the series' surface and set there, and no refused pixel on the console.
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

void check_series(const Plot& plot) {
    const float low = plot.get_min(), high = plot.get_max();
    const float start = plot.get_t_start(), end = plot.get_t_end();
    require(std::isfinite(low) && std::isfinite(high) && low < high, "value range");
    require(std::isfinite(start) && std::isfinite(end) && start < end, "time span");
    const float ys = pixel_scale(height, low, high);
    const float xs = pixel_scale(width, start, end);
    require(ys > 0.0f && xs > 0.0f, "usable scales");

    SDL_Surface* s = plot.get_surface();
    require(s != nullptr, "series surface");
    const auto& times = plot.get_times();
    const auto& values = plot.get_values();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int x = pixel_position(times[i], start, xs);
        const int y = pixel_position(values[i], low, ys);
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

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    {
        Tavo chart(screen, measurement_path.c_str(), width, height, 32);
        check_series(chart.get_plot_a());
        check_series(chart.get_plot_b());
        require(chart.get_plot_a().get_count() == chart.get_plot_b().get_count(), "equal counts");
    }

    std::cout.flush();
    std::ifstream console(console_path, std::ios::binary);
    const std::string lines{std::istreambuf_iterator<char>(console),
                            std::istreambuf_iterator<char>()};
    require(lines.find("ERROR") == std::string::npos, "no refused pixel");
    require(lines.size() >= 9 && lines.compare(lines.size() - 9, 9, "Goodbye!\n") == 0,
            "loop ended by the queued quit");
    return 0;
}
