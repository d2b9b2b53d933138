// The chart window on SDL's dummy video driver (no display needed), over
// generated files: the time from queued events to the updated screen for
// every kind of view change, the readout, and a/b.
#include "generated_measurement.h"
#include "window/Tavo.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

void start_sdl() {
    static const bool started = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_Init(SDL_INIT_VIDEO);
        TTF_Init();
        Input::select_events();
        return true;
    }();
    (void)started;
}

// Benchmarks say nothing on the console.
struct Quiet final : Reports {
    void stopped(const ReadStop&) override {}
    void no_samples() override {}
    void saved(const SavedPicture&) override {}
    void measured(const std::vector<std::string>&) override {}
    std::string notice(const ReadStop&, std::size_t, const std::string& note) const override {
        return note;
    }
};

// The window over a file, as the program makes it.
struct Window {
    Loader loader;
    Quiet quiet;
    Tavo tavo;
    explicit Window(const std::string& file)
        : loader(file), tavo(*Screen::open(1024, 640), loader, quiet, file) {}
};

// One window at a time, so that 100M samples are held once.
Tavo& window_on(const std::string& file) {
    static std::unique_ptr<Window> window;
    static std::string shown;
    if (!window || shown != file) {
        start_sdl();
        window.reset();
        window = std::make_unique<Window>(file);
        window->tavo.wait_for_data();
        // The first picture, also where it is drawn beside (times back and
        // forth): what the benchmarks change is a picture on the screen.
        window->tavo.step();
        while (window->tavo.painting_now()) {
            SDL_Delay(1);
            window->tavo.step();
        }
        shown = file;
    }
    return window->tavo;
}

void key(SDLKey k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    SDL_PushEvent(&e);
}
void button(Uint8 b, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = b;
    e.button.x = static_cast<Uint16>(x);
    e.button.y = static_cast<Uint16>(y);
    SDL_PushEvent(&e);
}
void motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Uint16>(x);
    e.motion.y = static_cast<Uint16>(y);
    SDL_PushEvent(&e);
}
void resize(int w, int h) {
    SDL_Event e{};
    e.type = SDL_VIDEORESIZE;
    e.resize.w = w;
    e.resize.h = h;
    SDL_PushEvent(&e);
}

// Each iteration queues the events of one change (`change(i)`) and lets the
// window handle them and update the screen.
void measure(benchmark::State& state, const std::string& file,
             const std::function<void(long)>& change) {
    Tavo& window = window_on(file);
    long i = 0;
    for (auto _ : state) {
        change(i++);
        if (window.step() == Tavo::Step::ended) state.SkipWithError("quit");
    }
    // Leave the window as it started for the next benchmark.
    key(SDLK_r);
    resize(1024, 640);
    window.step();
}

const std::string& sorted(const benchmark::State& state) {
    return generated_measurement(state.range(0));
}

void BM_wheel(benchmark::State& state) {
    measure(state, sorted(state), [](long i) {
        button(i % 2 ? SDL_BUTTON_WHEELDOWN : SDL_BUTTON_WHEELUP, true, 400, 300);
    });
}
void BM_drag_step(benchmark::State& state) {
    Tavo& window = window_on(sorted(state));
    key(SDLK_PLUS); // half the file: room to pan
    button(SDL_BUTTON_LEFT, true, 500, 300);
    window.step();
    measure(state, sorted(state), [](long i) { motion(i % 2 ? 500 : 520, i % 2 ? 300 : 310); });
    button(SDL_BUTTON_LEFT, false, 500, 300);
    window.step();
}
void BM_box_and_reset(benchmark::State& state) {
    measure(state, sorted(state), [](long i) {
        if (i % 2) {
            key(SDLK_r);
        } else {
            button(SDL_BUTTON_RIGHT, true, 200, 100);
            motion(600, 500);
            button(SDL_BUTTON_RIGHT, false, 600, 500);
        }
    });
}
// The value range moved off the data, and fitted back: both are drawn anew.
// (On the whole file, f would fit the range shown and change nothing.)
void BM_fit(benchmark::State& state) {
    measure(state, sorted(state), [](long i) { key(i % 2 ? SDLK_f : SDLK_UP); });
}
void BM_resize(benchmark::State& state) {
    measure(state, sorted(state), [](long i) { resize(i % 2 ? 1024 : 1000, i % 2 ? 640 : 600); });
}
void BM_toggle(benchmark::State& state) {
    measure(state, sorted(state), [](long) { key(SDLK_a); });
}
void BM_readout(benchmark::State& state) {
    measure(state, sorted(state), [](long i) { motion(i % 2 ? 300 : 700, 200); });
}

#define VIEW_CHANGE(bench)                                                                         \
    BENCHMARK(bench)->Arg(10'000'000)->Arg(100'000'000)->Unit(benchmark::kMillisecond)
VIEW_CHANGE(BM_wheel);
VIEW_CHANGE(BM_drag_step);
VIEW_CHANGE(BM_box_and_reset);
VIEW_CHANGE(BM_fit);
VIEW_CHANGE(BM_resize);
VIEW_CHANGE(BM_toggle);
VIEW_CHANGE(BM_readout);

// Times that jump back and forth across the whole span at every sample: the
// series are drawn once; a/b and the readout compose what was drawn.
const std::string& back_and_forth(const benchmark::State& state) {
    return generated_measurement(state.range(0), Times::back_and_forth);
}
void BM_toggle_back_and_forth(benchmark::State& state) {
    measure(state, back_and_forth(state), [](long) { key(SDLK_a); });
}
void BM_readout_back_and_forth(benchmark::State& state) {
    measure(state, back_and_forth(state), [](long i) { motion(i % 2 ? 300 : 700, 200); });
}
BENCHMARK(BM_toggle_back_and_forth)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_readout_back_and_forth)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

} // namespace
