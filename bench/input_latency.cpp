// input_latency [SAMPLES] [RUNS] [back-and-forth]
// Time from an input event to the first change of the window's picture on the
// X screen, in the real program under a private Xvfb, for every kind of view
// change: the event is sent through XTest by this process, which takes the
// time just before, and the change is the first damage that X reports on the
// window after it (XDamage). Also the time from q to the end of the process.
// Each change RUNS times (default 20) on a generated file of SAMPLES rows
// (default 10M); prints each figure's median, least and greatest.
#include "generated_measurement.h"
#include "tests/e2e/x_session.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void report(const char* what, std::vector<double> v) {
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    std::printf("%-26s median %7.1f ms   min %7.1f   max %7.1f   (%zu)\n", what, v[v.size() / 2],
                v.front(), v.back(), v.size());
}

// Damage reports of one window, on a connection of our own.
class Watch {
public:
    Watch(Display* d, Window w) : display(d) {
        int error_base = 0;
        if (!XDamageQueryExtension(display, &event_base, &error_base)) std::abort();
        damage = XDamageCreate(display, w, XDamageReportRawRectangles);
        XSync(display, False);
    }
    // Forgets what was reported so far, after `quiet_ms` without a report.
    void settle(int quiet_ms) {
        while (wait(quiet_ms)) {
        }
    }
    // Whether a report came within `ms`.
    bool wait(int ms) {
        const auto start = Clock::now();
        for (;;) {
            while (XPending(display)) {
                XEvent e;
                XNextEvent(display, &e);
                if (e.type == event_base + XDamageNotify) {
                    XDamageSubtract(display, damage, None, None);
                    return true;
                }
            }
            const int left = ms - static_cast<int>(ms_since(start));
            if (left <= 0) return false;
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, left);
        }
    }

private:
    Display* display;
    int event_base = 0;
    Damage damage = 0;
};

} // namespace

int main(int argc, char** argv) {
    const long long samples = argc > 1 ? std::atoll(argv[1]) : 10'000'000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 20;
    const bool back = argc > 3 && std::string(argv[3]) == "back-and-forth";
    const std::string& file =
        generated_measurement(samples, back ? Times::back_and_forth : Times::in_order);

    XServer x;
    TavoRun tavo(x, std::nullopt, {.prepare = [&](const std::string& folder) {
                     if (symlink(file.c_str(), (folder + "/TAVO.DAT").c_str()) != 0) std::abort();
                 }});
    const XWindow window = tavo.wait_for_window(600);
    if (!window) return 1;
    Display* display = XOpenDisplay(x.name().c_str());
    if (!display) return 1;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) return 1;
    run("DISPLAY=" + x.name() + " xdotool windowfocus --sync " + std::to_string(window));
    Watch watch(display, window);

    // The window's top-left corner on the screen, for the pointer.
    int left = 0, top = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child);
    auto point_at = [&](int x_in, int y_in) {
        XTestFakeMotionEvent(display, -1, left + x_in, top + y_in, CurrentTime);
        XFlush(display);
    };
    auto key = [&](KeySym sym) {
        const KeyCode code = XKeysymToKeycode(display, sym);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XFlush(display);
    };
    auto button = [&](unsigned b) {
        XTestFakeButtonEvent(display, b, True, CurrentTime);
        XTestFakeButtonEvent(display, b, False, CurrentTime);
        XFlush(display);
    };
    // The first chart, whole: no report for a while.
    watch.settle(2000);
    // The pointer in the chart; its readout drawn.
    point_at(400, 300);
    watch.settle(1000);

    // Time from `act` to the first damage, after the window settled.
    auto timed = [&](const std::function<void()>& act) {
        watch.settle(300);
        const auto start = Clock::now();
        act();
        if (!watch.wait(60'000)) return -1.0;
        return ms_since(start);
    };
    std::vector<double> zoom_in, zoom_out, pan, hide, show, readout;
    for (int i = 0; i < runs; ++i) {
        zoom_in.push_back(timed([&] { button(4); }));
        pan.push_back(timed([&] { key(XK_Right); }));
        zoom_out.push_back(timed([&] { button(5); }));
        hide.push_back(timed([&] { key(XK_a); }));
        show.push_back(timed([&] { key(XK_a); }));
        readout.push_back(timed([&] { point_at(i % 2 ? 400 : 600, 300); }));
    }
    watch.settle(300);
    const auto quit = Clock::now();
    key(XK_q);
    tavo.wait_exit(60);
    const double quit_ms = ms_since(quit);
    XCloseDisplay(display);

    std::printf("%lld samples%s, 1024 x 640\n", samples, back ? " (times back and forth)" : "");
    report("wheel zoom in", zoom_in);
    report("wheel zoom out", zoom_out);
    report("pan with the right key", pan);
    report("key a, hide", hide);
    report("key a, show", show);
    report("pointer move, readout", readout);
    std::printf("%-26s %7.1f ms\n", "q to the end", quit_ms);
    return 0;
}
