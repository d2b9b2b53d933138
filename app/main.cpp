#include "app/Options.h"
#include "app/PngExport.h"
#include "app/QuitSignals.h"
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
constexpr int color_depth = 32;

// A set-up failure: the message on standard output, SDL's reason (such as no
// display) on standard error, and exit code 1 through the exit handlers.
[[noreturn]] void fail(const char* message, const std::string& reason = SDL_GetError()) {
    std::cout << message << std::endl;
    std::cerr << "SDL: " << reason << std::endl;
    std::exit(1);
}

// Starts SDL's video on a graphical display. Where the user chose no video
// driver, only drivers that open a real display are tried: SDL would
// otherwise fall back to drawing the chart as text in the terminal. The
// names are SDL 1.2's and, for the compatibility layer, SDL 2's; each
// library fails at once on the names it lacks. The reason of the first
// failure on false.
bool start_video(std::string& reason) {
    if (std::getenv("SDL_VIDEODRIVER")) {
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
        reason = SDL_GetError();
        return false;
    }
    for (const std::string driver : {"x11", "wayland", "kmsdrm", "dga", "fbcon", "directfb"}) {
        // Wayland clients are told their display; probing without one only
        // makes libwayland complain on standard error.
        if (driver == "wayland" && !std::getenv("WAYLAND_DISPLAY") &&
            !std::getenv("WAYLAND_SOCKET"))
            continue;
        setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
        if (reason.empty()) reason = SDL_GetError();
        // The compatibility layer counts a failed start as started, and would
        // let the next driver "succeed" without video.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    unsetenv("SDL_VIDEODRIVER");
    return false;
}
} // namespace

// Exit handlers run in reverse order of registration: TTF_Quit, SDL_Quit
// (closing the window), then the console pause, whichever way the process ends.
int main(int argc, char** argv) {
    // A closed standard output must not end the program: failed writes are let go.
    std::signal(SIGPIPE, SIG_IGN);

    const Options options = parse_options(argc, argv);
    switch (options.action) {
    case Options::Action::help:
        std::cout << usage_text();
        return 0;
    case Options::Action::version:
        std::cout << version_line() << std::endl;
        return 0;
    case Options::Action::error:
        std::cerr << options.error << "\n" << usage_text();
        return 2;
    case Options::Action::show:
        break;
    }
    if (options.png) return export_png(options);

    std::atexit(pause_at_exit);
    std::cout << version_line() << std::endl;
    std::cout
        << "Plots a two-channel measurement file. Keys: a and b show or hide a graph, q quits."
        << std::endl;

    // The series' default colours come from the pseudo-random generator.
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    // Before any thread starts, so that every thread leaves them to the one
    // that watches for them.
    QuitSignals::block();
    // Reading starts at once, on its own thread, while the window is set up.
    Loader loader(options.file);

    // Video only: the viewer needs no sound, and asking for every subsystem
    // fails on machines without an audio device.
    std::string reason;
    if (!start_video(reason)) fail("Failed to setup SDL!", reason);
    std::atexit(SDL_Quit);
    Tavo::ignore_unused_events();
    QuitSignals::watch();
    std::atexit(QuitSignals::unwatch); // runs before SDL_Quit

    if (TTF_Init() == -1) fail("Failed to setup SDL_ttf!");
    std::atexit(TTF_Quit);

    SDL_Surface* screen =
        SDL_SetVideoMode(options.width, options.height, color_depth, SDL_ANYFORMAT | SDL_RESIZABLE);
    if (!screen) fail("Failed to setup SDL window!");

    const std::string caption = version_line() + ": " + options.file;
    SDL_WM_SetCaption(caption.c_str(), nullptr);

    // The window is never destroyed: the process ends here with it alive.
    Tavo window(screen, loader, options.file.c_str(), options.width, options.height, color_depth);
    window.run();
    std::exit(0);
}
