#include "generated_measurement.h"
#include "items/Text.h"
#include "window/Tavo.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// The chart window on SDL's dummy video driver: no display needed.
SDL_Surface* dummy_screen() {
    static SDL_Surface* screen = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_Init(SDL_INIT_VIDEO);
        TTF_Init();
        return SDL_SetVideoMode(1024, 640, 32, SDL_ANYFORMAT);
    }();
    return screen;
}

// One text, as the legend and the axes draw each of theirs: the font is
// opened, the line rendered, the font closed.
void BM_text_draw(benchmark::State& state) {
    dummy_screen();
    for (auto _ : state) {
        Text label("0.25");
        label.set_font_size(10);
        label.draw();
        benchmark::DoNotOptimize(label.get_surface());
    }
}
BENCHMARK(BM_text_draw)->Unit(benchmark::kMicrosecond);

// The whole chart drawn again, as after an a or b key: both series, the
// legend and both axes, then the screen update.
void BM_chart_redraw(benchmark::State& state) {
    SDL_Surface* screen = dummy_screen();
    const std::string& path = generated_measurement(state.range(0));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit); // construction loads, draws once and leaves its loop at once
    Tavo chart(screen, path.c_str(), 1024, 640, 32);
    for (auto _ : state) chart.draw();
}
BENCHMARK(BM_chart_redraw)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

} // namespace
