// input_latency [SAMPLES] [RUNS] [back-and-forth]
// Time from an input event to the first change of the window's picture on the
// X screen, in the real program under a private Xvfb, for every kind of view
// change and for measuring (the statistics box, a cursor dragged, u, v): the
// event is sent through XTest by this process, which takes the
// time just before, and the change is the first damage that X reports on the
// window after it (XDamage), and to the last damage before a quiet while
// (for drawings done beside the window, the new picture after the mark). Also the time from q, sent
// during a zoom, to the end of the process. Each change RUNS times (default 20) on a generated file
// of SAMPLES rows (default 10M); prints each figure's median, least and greatest.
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

    // From `act`, after the window settled, to the first damage and to the
    // last one before a quiet while: the picture that stays. Drawings done
    // beside the window take seconds between the mark and the picture.
    const int quiet_ms = back ? 4000 : 500;
    struct Times {
        double first, last;
    };
    auto timed = [&](const std::function<void()>& act) {
        watch.settle(300);
        const auto start = Clock::now();
        act();
        if (!watch.wait(60'000)) return Times{-1, -1};
        const double first = ms_since(start);
        double last = first;
        while (watch.wait(quiet_ms)) last = ms_since(start);
        return Times{first, last};
    };
    struct Figures {
        std::vector<double> first, last;
        void add(Times t) {
            first.push_back(t.first);
            last.push_back(t.last);
        }
    } zoom_in, zoom_out, pan, hide, show, readout, statistics, cursor_drag, back_key, scales,
        log_axis;
    for (int i = 0; i < runs; ++i) {
        zoom_in.add(timed([&] { button(4); }));
        pan.add(timed([&] { key(XK_Right); }));
        zoom_out.add(timed([&] { button(5); }));
        hide.add(timed([&] { key(XK_a); }));
        show.add(timed([&] { key(XK_a); }));
        readout.add(timed([&] { point_at(i % 2 ? 400 : 600, 300); }));
    }
    // Measuring: m shows and hides the statistics of the view; then, with
    // cursors 1 and 2 set, cursor 2 dragged a step at a time (the chart and
    // the measurement box drawn anew); then u back from a wheel zoom, v and l.
    for (int i = 0; i < runs; ++i) statistics.add(timed([&] { key(XK_m); }));
    if (runs % 2) key(XK_m);
    point_at(300, 300);
    key(XK_1);
    point_at(700, 300);
    key(XK_2);
    watch.settle(500);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    for (int i = 0; i < runs; ++i)
        cursor_drag.add(timed([&] { point_at(i % 2 ? 700 : 720, 300); }));
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    for (int i = 0; i < runs; ++i) {
        button(4);
        back_key.add(timed([&] { key(XK_u); }));
    }
    for (int i = 0; i < runs; ++i) scales.add(timed([&] { key(XK_v); }));
    for (int i = 0; i < runs; ++i) log_axis.add(timed([&] { key(XK_l); }));
    // q while the picture of a zoom is on its way, where it takes a while.
    watch.settle(300);
    button(4);
    watch.wait(60'000);
    const auto quit = Clock::now();
    key(XK_q);
    tavo.wait_exit(60);
    const double quit_ms = ms_since(quit);
    XCloseDisplay(display);

    std::printf("%lld samples%s, 1024 x 640; to the first change, and to the picture that "
                "stays\n",
                samples, back ? " (times back and forth)" : "");
    auto both = [](const char* what, const Figures& f) {
        report(what, f.first);
        report("  ... picture that stays", f.last);
    };
    both("wheel zoom in", zoom_in);
    both("wheel zoom out", zoom_out);
    both("pan with the right key", pan);
    both("key a, hide", hide);
    both("key a, show", show);
    both("pointer move, readout", readout);
    both("key m, statistics box", statistics);
    both("cursor dragged a step", cursor_drag);
    both("key u, back", back_key);
    both("key v, scales", scales);
    both("key l, logarithmic", log_axis);
    std::printf("%-26s %7.1f ms\n", "q during a zoom", quit_ms);
    return 0;
}
