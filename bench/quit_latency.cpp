// quit_latency [SAMPLES] [RUNS] [SIZE] [q|term] [in-order] [idle]
// Time from q (sent through XTest) or SIGTERM to the end of the process, in
// the real program under a private Xvfb, with a window of SIZE (default
// 16383x16383) over a generated file of SAMPLES rows (default 10M) whose
// times go back and forth (or, with in-order, do not). Each of RUNS runs
// (default 5) starts the program anew and ends it a while after its window
// appeared: 2 s in the first run, then half a second later in each, so that
// the end meets the work beside at different stages (reading, the time
// order, the drawing); with idle, once the program has used no CPU for a
// whole second (all drawn). The end is seen without reaping the process, every
// half millisecond. Prints each run and the median.
#include "generated_measurement.h"
#include "tests/e2e/x_session.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Whether the process has ended, leaving it for TavoRun to reap.
bool ended(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

// The CPU time of all threads of a process so far, in clock ticks.
long cpu_ticks(pid_t pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return -1;
    char text[1024] = "";
    const std::size_t got = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[got] = 0;
    // utime and stime: fields 14 and 15; the state after the name is field 3.
    const char* at = std::strrchr(text, ')');
    if (!at) return -1;
    long ticks = 0;
    for (int field = 3; field <= 15 && at; ++field) {
        at = std::strchr(at + 1, ' ');
        if (at && field >= 14) ticks += std::atol(at + 1);
    }
    return ticks;
}

} // namespace

int main(int argc, char** argv) {
    const long long samples = argc > 1 ? std::atoll(argv[1]) : 10'000'000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::string size = argc > 3 ? argv[3] : "16383x16383";
    const bool by_signal = argc > 4 && std::string(argv[4]) == "term";
    const bool in_order = argc > 5 && std::string(argv[5]) == "in-order";
    const bool idle = argc > 6 && std::string(argv[6]) == "idle";
    const std::string& file =
        generated_measurement(samples, in_order ? Times::in_order : Times::back_and_forth);

    std::vector<double> figures;
    for (int i = 0; i < runs; ++i) {
        XServer x;
        TavoRun tavo(x, std::nullopt,
                     {.args = {"--size", size}, .prepare = [&](const std::string& folder) {
                          if (symlink(file.c_str(), (folder + "/TAVO.DAT").c_str()) != 0)
                              std::abort();
                      }});
        const XWindow window = tavo.wait_for_window(600);
        if (!window) return 1;
        Display* display = XOpenDisplay(x.name().c_str());
        if (!display) return 1;
        run("DISPLAY=" + x.name() + " xdotool windowfocus --sync " + std::to_string(window));
        const int delay_ms = 2000 + 500 * i;
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        for (long before = -2, now = cpu_ticks(tavo.pid()); idle && now != before;
             now = cpu_ticks(tavo.pid())) {
            before = now;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        if (ended(tavo.pid())) return 1;
        const KeyCode q = XKeysymToKeycode(display, XK_q);
        const auto start = Clock::now();
        if (by_signal) {
            tavo.signal(SIGTERM);
        } else {
            XTestFakeKeyEvent(display, q, True, CurrentTime);
            XTestFakeKeyEvent(display, q, False, CurrentTime);
            XFlush(display);
        }
        while (!ended(tavo.pid()) && ms_since(start) < 600'000)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        const double ms = ms_since(start);
        XCloseDisplay(display);
        const std::optional<int> code = tavo.wait_exit(10);
        std::printf("run %d: %s %.1f s after the window%s: exit %d after %.1f ms\n", i + 1,
                    by_signal ? "SIGTERM" : "q", delay_ms / 1000.0, idle ? ", idle" : "",
                    code ? *code : -1, ms);
        std::fflush(stdout);
        figures.push_back(ms);
    }
    std::sort(figures.begin(), figures.end());
    std::printf("%lld samples%s, %s%s: %s to the end of the process, median %.1f ms, least %.1f, "
                "most %.1f (%d runs)\n",
                samples, in_order ? "" : " (times back and forth)", size.c_str(),
                idle ? ", idle" : "", by_signal ? "SIGTERM" : "q", figures[figures.size() / 2],
                figures.front(), figures.back(), runs);
    return 0;
}
