// first_chart [SAMPLES] [RUNS] [back-and-forth | sweeps] [csv] [WxH]
// Whole-process time from starting the real program in a private Xvfb to its
// first chart on screen (the legend is drawn with the chart, never before),
// and its peak memory, for a generated file of SAMPLES rows (default 10M),
// RUNS times (default 5) after one run that warms the page cache. Prints each
// run and the median. The time includes reading, drawing and showing; polling
// the screen costs about a millisecond. csv: the same numbers as CSV. WxH:
// the window's size (default 1024x640).
#include "generated_measurement.h"
#include "tests/e2e/chart_picture.h"
#include "tests/e2e/x_session.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const long long samples = argc > 1 ? std::atoll(argv[1]) : 10'000'000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    bool back = false, sweeps = false, csv = false;
    int w = 1024, h = 640;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        back |= a == "back-and-forth";
        sweeps |= a == "sweeps";
        csv |= a == "csv";
        if (a.find('x') != std::string::npos && std::sscanf(a.c_str(), "%dx%d", &w, &h) != 2)
            return 2;
    }
    const std::string& file = generated_measurement(samples,
                                                    back     ? Times::back_and_forth
                                                    : sweeps ? Times::sweeps
                                                             : Times::in_order,
                                                    csv ? Layout::csv : Layout::original);
    std::vector<std::string> args;
    if (w != 1024 || h != 640) args = {"--size", std::to_string(w) + "x" + std::to_string(h)};

    // A screen that holds the window whole.
    XServer x(std::max(1280, w + 64), std::max(800, h + 64));
    std::vector<double> seconds, megabytes;
    for (int run = 0; run <= runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        TavoRun tavo(x, std::nullopt,
                     {.args = args,
                      .wrapper = {"/usr/bin/time", "-f", "%M", "-o", "peak.txt"},
                      .prepare = [&](const std::string& folder) {
                          if (symlink(file.c_str(), (folder + "/TAVO.DAT").c_str()) != 0)
                              std::abort();
                      }});
        if (!tavo.wait_for_window(600)) return 1;
        // Only the legend's line, often: the whole window is slow to fetch.
        for (;;) {
            // The legend's first line: columns w - 144 to w - 11, rows
            // h - 60 to h - 11.
            const Screenshot corner = tavo.screenshot_box(w - 144, h - 60, 134, 50);
            if (corner.w > 0 && count_in(corner, 0, 0, 133, 49, color_a) > 20) break;
            if (std::chrono::steady_clock::now() - start > std::chrono::minutes(10)) return 1;
            usleep(1000);
        }
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        tavo.key("q");
        tavo.wait_exit(600);
        const double mb = std::atof(read_file(tavo.folder() + "/peak.txt").c_str()) / 1024;
        if (run == 0) continue; // the page cache is warm from here on
        std::printf("run %d: first chart %.3f s, peak memory %.0f MB\n", run, s, mb);
        seconds.push_back(s);
        megabytes.push_back(mb);
    }
    std::sort(seconds.begin(), seconds.end());
    std::sort(megabytes.begin(), megabytes.end());
    std::printf("%lld samples%s%s: first chart median %.3f s (min %.3f, max %.3f), peak memory "
                "median %.0f MB\n",
                samples,
                back     ? " (times back and forth)"
                : sweeps ? " (times in sweeps)"
                         : "",
                csv ? " as CSV" : "", seconds[seconds.size() / 2], seconds.front(), seconds.back(),
                megabytes[megabytes.size() / 2]);
    return 0;
}
