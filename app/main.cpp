#include "app/pause_at_exit.h"
#include "window/Loader.h"
#include "window/Tavo.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

namespace {
constexpr int window_width = 1024;
constexpr int window_height = 640;
constexpr int color_depth = 32;
constexpr const char* measurement_file = "TAVO.DAT"; // in the current directory
constexpr const char* name_word = "Tavo";
constexpr const char* version = "2-build-unknown";

// A set-up failure: the message on standard output, SDL's reason (such as no
// display) on standard error, and exit code 1 through the exit handlers.
[[noreturn]] void fail(const char* message) {
    std::cout << message << std::endl;
    std::cerr << "SDL: " << SDL_GetError() << std::endl;
    std::exit(1);
}
} // namespace

// Exit handlers run in reverse order of registration: TTF_Quit, SDL_Quit
// (closing the window), then the console pause, whichever way the process ends.
int main(int, char**) {
    std::atexit(pause_at_exit);
    // A closed standard output must not end the program: failed writes are let go.
    std::signal(SIGPIPE, SIG_IGN);

    std::cout << name_word << " " << version << std::endl;
    std::cout
        << "Plots a two-channel measurement file. Keys: a and b show or hide a graph, q quits."
        << std::endl;

    // The series' default colours come from the pseudo-random generator.
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    // Reading starts at once, on its own thread, while the window is set up.
    Loader loader(measurement_file);

    // Video only: the viewer needs no sound, and asking for every subsystem
    // fails on machines without an audio device.
    if (SDL_Init(SDL_INIT_VIDEO) == -1) fail("Failed to setup SDL!");
    std::atexit(SDL_Quit);
    Tavo::ignore_unused_events();

    if (TTF_Init() == -1) fail("Failed to setup SDL_ttf!");
    std::atexit(TTF_Quit);

    SDL_Surface* screen =
        SDL_SetVideoMode(window_width, window_height, color_depth, SDL_ANYFORMAT | SDL_RESIZABLE);
    if (!screen) fail("Failed to setup SDL window!");

    const std::string caption = std::string(name_word) + " " + version + ": " + measurement_file;
    SDL_WM_SetCaption(caption.c_str(), nullptr);

    // The window is never destroyed: the process ends here with it alive.
    Tavo window(screen, loader, measurement_file, window_width, window_height, color_depth);
    window.run();
    std::exit(0);
}
