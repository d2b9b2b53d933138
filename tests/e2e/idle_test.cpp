#include "chart_picture.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

// The window's loop sleeps in poll while nothing comes: no input, no
// wake-up, nothing timed. A loop that napped 10 ms would wake 200 times in
// the two seconds watched here.

namespace {

using namespace std::chrono_literals;

// The context switches of a process's main thread so far: each one a wake-up
// (or a preemption).
long switches_of_main_thread(pid_t pid) {
    std::istringstream status(
        read_file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status"));
    long n = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
            line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            n += std::stol(line.substr(line.find(':') + 1));
    }
    return n;
}

// Idle with the chart shown, then appended samples wake it at once, then it
// sleeps again, and a signal ends it as q does.
TEST(Idle, TheLoopSleepsUntilInputDataOrASignalComes) {
    XServer x;
    TavoRun tavo(x, predictable);
    ASSERT_NE(tavo.wait_for_window(), 0u);
    tavo.wait_for_picture([](const Screenshot& s) { return legend_drawn(s); });
    std::this_thread::sleep_for(500ms); // whatever the start still does
    const long before = switches_of_main_thread(tavo.pid());
    std::this_thread::sleep_for(2s);
    EXPECT_LE(switches_of_main_thread(tavo.pid()) - before, 5);

    // Samples appended wake the window through the loader's wake-up.
    std::ofstream(tavo.folder() + "/TAVO.DAT", std::ios::app) << "3 4 -4\n";
    const Screenshot grown =
        tavo.wait_for_picture([](const Screenshot& s) { return s.at(1023, 239) != color_b; }, 20);
    EXPECT_NE(grown.at(1023, 239), color_b) << "the new samples are shown";
    std::this_thread::sleep_for(500ms);
    const long after = switches_of_main_thread(tavo.pid());
    std::this_thread::sleep_for(2s);
    EXPECT_LE(switches_of_main_thread(tavo.pid()) - after, 5);

    tavo.signal(SIGTERM);
    EXPECT_EQ(tavo.wait_exit(), 0);
    EXPECT_EQ(tavo.out(), banner + "Goodbye!\n");
}

} // namespace
