#include "app/Console.h"
#include "app/CsvExport.h"
#include "app/Options.h"
#include "app/PngExport.h"
#include "app/QuitSignals.h"
#include "app/TrueType.h"
#include "app/end_at_once.h"
#include "app/pause_at_exit.h"
#include "app/standard_streams.h"
#include "data/Loader.h"
#include "window/Input.h"
#include "window/Screen.h"
#include "window/Tavo.h"

#include <SDL.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

namespace {

// Starts SDL's video on a graphical display. Where the user chose no video
// driver, only drivers that open a real display are tried: SDL would
// otherwise fall back to drawing the chart as text in the terminal. The
// names are SDL 1.2's and, for the compatibility layer, SDL 2's; each
// library fails at once on the names it lacks. The reason of the first
// failure on false.
bool start_video(std::string& reason) {
    // Under a data limit (ulimit -d), Mesa's software renderer, which shows
    // the window beneath SDL 1.2's compatibility layer, starts a thread a
    // core, each with an 8 MiB stack that counts whole against the limit:
    // on 15 cores, more than 100 MB before the window opens, and the
    // renderer fails or crashes. There it gets one, unless the user chose.
    rlimit data{};
    if (getrlimit(RLIMIT_DATA, &data) == 0 && data.rlim_cur != RLIM_INFINITY)
        setenv("LP_NUM_THREADS", "1", 0);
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

// SDL's video, shut down (closing the window) when this goes.
struct Video {
    bool started;
    explicit Video(std::string& reason) : started(start_video(reason)) {}
    ~Video() {
        if (started) SDL_Quit();
    }
};

// What the console says as the window has ended: the exit code.
int farewell(Console& console, const Tavo& window, Tavo::Ending ending) {
    switch (ending) {
    case Tavo::Ending::quit:
        console.goodbye();
        return 0;
    case Tavo::Ending::read_failed:
        console.read_failed();
        return 1;
    case Tavo::Ending::window_failed:
        console.setup_failed(Console::Setup::window, SDL_GetError());
        return 1;
    case Tavo::Ending::bad_columns:
        console.bad_columns(window.bad_choice(), window.file_layout());
        return 2;
    case Tavo::Ending::refused:
        console.refused(window.refusal());
        return 1;
    }
    return 1;
}

// The window's whole life, after the banner: the exit code.
int show_window(const Options& options, Console& console) {
    // Reading starts at once, on its own thread, while the window is set up.
    ReadOptions reading;
    reading.columns = options.columns;
    Loader loader(options.file, reading);

    // Video only: the viewer needs no sound, and asking for every subsystem
    // fails on machines without an audio device.
    std::string reason;
    const Video video(reason);
    if (!video.started) {
        console.setup_failed(Console::Setup::sdl, reason);
        return 1;
    }
    Input::select_events();

    // Finding and opening the fonts takes a while: done while the file is read.
    const TrueType text;
    if (!text.ready_for_chart(console)) return 1;
    std::optional<Screen> screen = Screen::open(options.width, options.height);
    if (!screen) {
        console.setup_failed(Console::Setup::window, SDL_GetError());
        return 1;
    }
    const std::string name = Console::display_name(options.file);
    screen->set_caption(version_line() + ": " + name);

    Tavo window(*screen, loader, console, name, options.epoch);
    if (const StartView view = start_view(options); view.asked()) window.start_at(view);
    // Signals end the window as q does; until it is there they wait (they
    // were blocked at the start), and once it is gone they wait again.
    const QuitSignals signals([&window](int) { window.ask_to_quit(); });
    const Tavo::Ending ending = window.run();
    // No thread draws or reads on while the console has the last word.
    window.stop_work();
    loader.stop();
    const int code = farewell(console, window, ending);
    // A large X screen and the pictures of its size take longer to give back
    // (some 0.3 s at 16383 x 16383) than q may take: the X server closes the
    // window, and the memory goes once the program has ended. Where the
    // console waits for a key, the window is closed first, as always.
    if (window.get_screen().may_leave_to_display() && !pauses_at_exit()) {
        std::cout.flush();
        std::fflush(nullptr);
        end_at_once(code);
    }
    return code;
}

} // namespace

int main(int argc, char** argv) {
    // Before anything opens a file: none of them may become a standard stream.
    open_closed_standard_streams();
    // A closed standard output must not end the program: failed writes are let go.
    std::signal(SIGPIPE, SIG_IGN);
    // A file beyond the size limit (ulimit -f) must fail as any write does, so
    // that the temporary is removed and the failure said.
    std::signal(SIGXFSZ, SIG_IGN);

    const Options options = parse_options(argc, argv);
    switch (options.action) {
    case Options::Action::help:
        return Console::print_all(help_text());
    case Options::Action::version:
        return Console::print_all(package_version_line() + "\n");
    case Options::Action::error:
        std::cerr << options.error << "\n" << usage_text();
        return 2;
    case Options::Action::show:
        break;
    }
    if (options.png) return export_png(options);
    if (options.csv) return export_csv(options);

    Console console(options.file);
    console.banner();
    // Before any thread starts, so that every thread leaves them to the one
    // that takes them.
    QuitSignals::block();
    const int code = show_window(options, console);
    // The window is closed (SDL is shut down) before the console waits.
    pause_at_exit();
    return code;
}
