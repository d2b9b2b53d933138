// follow_rate [SAMPLES_PER_SECOND] [SECONDS]
// The real program in a private Xvfb follows a file that a writer appends to
// at SAMPLES_PER_SECOND (default 1M) for SECONDS (default 10), in a write
// every 10 ms. Reports the processor time the program used meanwhile (in
// cores: 1.0 is one core busy), and then the latency from single appended
// samples to the screen: each one a new highest value, which moves graph a's
// top row in the window (a median of 20).
#include "tests/e2e/chart_picture.h"
#include "tests/e2e/x_session.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// User and system time of a process so far, in seconds.
double cpu_seconds(pid_t pid) {
    std::istringstream stat(read_file("/proc/" + std::to_string(pid) + "/stat"));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 1; i <= 15 && stat >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The highest row holding graph a in column 600, left of the legend.
int top_of_a(const Screenshot& s) {
    for (int y = s.h - 1; y >= 0; --y)
        if (s.at(600, y) == color_a) return y;
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    const long rate = argc > 1 ? std::atol(argv[1]) : 1'000'000;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;

    XServer x;
    TavoRun tavo(x, "t V1 V2\n0 0 0\n0.0001 1 -1\n");
    if (!tavo.wait_for_window(60)) return 1;
    tavo.wait_for_picture(legend_drawn, 60);
    const std::string path = tavo.folder() + "/TAVO.DAT";
    const pid_t pid = tavo.pid();

    // The writer: rate samples a second, a write every 10 ms, values within 0..1.
    std::ofstream out(path, std::ios::app | std::ios::binary);
    long long written = 2;
    const double cpu_before = cpu_seconds(pid);
    const auto start = Clock::now();
    std::string chunk;
    for (int tick = 0; tick < seconds * 100; ++tick) {
        chunk.clear();
        for (long i = 0; i < rate / 100; ++i, ++written) {
            char line[64];
            const int n = std::snprintf(line, sizeof line, "%.4f %.3f %.3f\n", written * 1e-4,
                                        (written % 1000) * 1e-3, -((written % 700) * 1e-3));
            chunk.append(line, static_cast<std::size_t>(n));
        }
        out << chunk;
        out.flush();
        std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * (tick + 1)));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cores = (cpu_seconds(pid) - cpu_before) / wall;
    std::printf("%ld samples a second for %d s (%lld samples in all): the program used %.2f "
                "cores\n",
                rate, seconds, written, cores);

    // Latency: one sample with a new highest value; graph a's top row moves.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::vector<double> latency;
    for (int i = 0; i < 20; ++i) {
        const int before = top_of_a(tavo.screenshot_rows(0, -1));
        char line[64];
        std::snprintf(line, sizeof line, "%.4f %d 0\n", (written++) * 1e-4, 2 + i);
        const auto appended = Clock::now();
        out << line;
        out.flush();
        for (;;) {
            const int now = top_of_a(tavo.screenshot_rows(0, -1));
            if (now != before && now >= 0) break;
            if (Clock::now() - appended > std::chrono::seconds(10)) return 1;
        }
        latency.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - appended).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::sort(latency.begin(), latency.end());
    std::printf("append to screen: median %.1f ms, min %.1f, max %.1f (20 appends; a "
                "screenshot takes a few ms)\n",
                latency[10], latency.front(), latency.back());
    tavo.key("q");
    tavo.wait_exit(60);
    return 0;
}
