// key_latency [SAMPLES] [PRESSES]
// Time from a key press to the changed picture, in the real program under a
// private Xvfb: the chart of a generated file of SAMPLES rows (default 10M) is
// shown, then a is typed PRESSES times (default 20) and each time the picture
// is watched until graph a has gone or come back. The figures include
// starting xdotool for each press, which is timed apart for comparison.
#include "generated_measurement.h"
#include "tests/e2e/chart_picture.h"
#include "tests/e2e/x_session.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void report(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%-28s median %6.1f ms   min %6.1f   max %6.1f   (%zu presses)\n", what,
                v[v.size() / 2], v.front(), v.back(), v.size());
}

} // namespace

int main(int argc, char** argv) {
    const long long samples = argc > 1 ? std::atoll(argv[1]) : 10'000'000;
    const int presses = argc > 2 ? std::atoi(argv[2]) : 20;
    const std::string& file = generated_measurement(samples);

    XServer x;
    TavoRun tavo(x, std::nullopt, {.prepare = [&](const std::string& folder) {
                     if (symlink(file.c_str(), (folder + "/TAVO.DAT").c_str()) != 0) std::abort();
                 }});
    const XWindow window = tavo.wait_for_window(60);
    if (!window) return 1;
    // The row with the most pixels of graph a, below the legend.
    const Screenshot first =
        tavo.wait_for_picture([](const Screenshot& s) { return s.count(color_a) > 1000; }, 60);
    int row = 0, best = -1;
    for (int y = 0; y < first.h - 80; ++y) {
        int n = 0;
        for (int x = 0; x < first.w; ++x) n += first.at(x, y) == color_a;
        if (n > best) best = n, row = y;
    }
    const std::string xdotool = "DISPLAY=" + x.name() + " xdotool ";
    run(xdotool + "windowfocus --sync " + std::to_string(window));

    std::vector<double> latency, tool;
    bool shown = true;
    for (int i = 0; i < presses; ++i) {
        const auto start = Clock::now();
        run(xdotool + "key a");
        shown = !shown;
        for (;;) {
            const Screenshot s = tavo.screenshot_rows(row, 1);
            if ((s.count(color_a) > 0) == shown) break;
            if (ms_since(start) > 10'000) return 1;
        }
        latency.push_back(ms_since(start));
        const auto idle = Clock::now();
        run(xdotool + "key x"); // a key the program does nothing for
        tool.push_back(ms_since(idle));
    }
    tavo.key("q");
    tavo.wait_exit(60);
    std::printf("%lld samples\n", samples);
    report("key a to changed picture", latency);
    report("xdotool alone", tool);
    return 0;
}
