#include "chart_picture.h"
#include "sdl_layer.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

// Reading never traps the user: endless and slow sources, hostile files,
// signals, a closed standard output, and a file that changes while shown.

namespace {

using namespace std::chrono_literals;
constexpr double seconds = 60;

bool shows(const Screenshot& s, bool a, bool b) {
    return (s.at(800, 479) == color_a) == a && (s.at(800, 239) == color_b) == b;
}

struct EndlessCase {
    const char* name;
    bool fifo; // else a link to /dev/zero, which is refused at once
    std::function<void(TavoRun&)> quit;
};

// However the source holds the reader, the window answers at once: q, a
// closed window, SIGINT and SIGTERM end the program with "Goodbye!" and exit
// code 0.
TEST(Loading, QuitAtAnyTimeDuringLoadsThatNeverEnd) {
    const EndlessCase cases[] = {
        {"SIGINT, a pipe whose writer stays open", true, [](TavoRun& t) { t.signal(SIGINT); }},
        {"q, a pipe whose writer stays open", true, [](TavoRun& t) { t.key("q"); }},
        {"closing, a pipe whose writer stays open", true, [](TavoRun& t) { t.close_window(); }},
        {"SIGTERM, a pipe whose writer stays open", true, [](TavoRun& t) { t.signal(SIGTERM); }},
    };
    XServer x;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TavoRun tavo(x, std::nullopt, {.prepare = [&c](const std::string& folder) {
                         const std::string path = folder + "/TAVO.DAT";
                         if (c.fifo)
                             ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
                         else
                             ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
                     }});
        int writer = -1;
        if (c.fifo) {
            // Read and write: never blocks, and the pipe keeps a writer.
            writer = open((tavo.folder() + "/TAVO.DAT").c_str(), O_RDWR);
            ASSERT_GE(writer, 0);
            ASSERT_EQ(write(writer, "t V1 V2\n0 1 2\n", 14), 14);
        }
        ASSERT_NE(tavo.wait_for_window(seconds), 0u);
        std::this_thread::sleep_for(500ms); // well into the load
        const auto start = std::chrono::steady_clock::now();
        c.quit(tavo);
        EXPECT_EQ(tavo.wait_exit(10), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        const std::string stop =
            c.fifo ? ""
                   : "Stopped reading TAVO.DAT at line 1: line too long\nNo samples in TAVO.DAT\n";
        EXPECT_EQ(tavo.out(), banner + stop + "Goodbye!\n");
        if (writer >= 0) close(writer);
    }
}

// Writes `text` into the pipe a line at a time, `pause` after each.
void feed_slowly(const std::string& fifo, const std::string& text,
                 std::chrono::milliseconds pause) {
    const int w = open(fifo.c_str(), O_WRONLY);
    if (w < 0) return;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t lf = text.find('\n', at);
        const std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
        [[maybe_unused]] ssize_t n = write(w, text.data() + at, end - at);
        at = end;
        std::this_thread::sleep_for(pause);
    }
    close(w);
}

// Hundreds of presses of a and b while a slow pipe is read: every one counts
// on the chart that comes when reading is done. And the progress bar shows
// while the load takes long.
TEST(Loading, KeysTypedDuringASlowLoadAllCountAndABarShowsProgress) {
    XServer x;
    TavoRun tavo(x, std::nullopt, {.prepare = [](const std::string& folder) {
                     ASSERT_EQ(mkfifo((folder + "/TAVO.DAT").c_str(), 0600), 0);
                 }});
    const std::string fifo = tavo.folder() + "/TAVO.DAT";
    std::thread writer(feed_slowly, fifo, predictable, 1000ms);
    const XWindow window = tavo.wait_for_window(seconds);
    ASSERT_NE(window, 0u);
    // The bar: a white outline 400 pixels wide in the middle of the window.
    const Screenshot bar = tavo.wait_for_picture(
        [](const Screenshot& s) { return count_in(s, 312, 320, 711, 320, white) > 390; }, 10);
    EXPECT_GT(count_in(bar, 312, 320, 711, 320, white), 390);
    EXPECT_GT(count_in(bar, 200, 280, 820, 318, white), 50); // "Reading TAVO.DAT: ..."

    std::string keys;
    for (int i = 0; i < 150; ++i) keys += " a b";
    keys += " a";
    ASSERT_EQ(tavo.xdotool("windowfocus --sync " + std::to_string(window) +
                           " key --clearmodifiers --delay 8" + keys),
              0);
    writer.join();
    const Screenshot s =
        tavo.wait_for_picture([](const Screenshot& s) { return legend_drawn(s); }, seconds);
    EXPECT_TRUE(shows(s, false, true)) << "a pressed an odd number of times, b an even one";
    tavo.key("q");
    EXPECT_EQ(tavo.wait_exit(seconds), 0);
    EXPECT_EQ(tavo.out(), banner + "Goodbye!\n");
}

// A file that reports 2 TB of which only the start is written: the arrays
// grow from what was read, not from the size, and the holes (NUL bytes) are
// no numbers. (Its start, whose look-ahead of 64 KiB decides the format, is
// text.)
TEST(Loading, SparseFileOfTwoTerabytes) {
    XServer x;
    TavoRun tavo(x, std::nullopt, {.prepare = [](const std::string& folder) {
                     std::string text = "t V1 V2\n";
                     for (int i = 0; i < 12000; ++i)
                         text += std::to_string(i) + " " + std::to_string(i % 7) + " -1\n";
                     const std::string path = folder + "/TAVO.DAT";
                     std::ofstream(path, std::ios::binary) << text;
                     ASSERT_EQ(truncate(path.c_str(), 2'000'000'000'000), 0);
                 }});
    ASSERT_NE(tavo.wait_for_window(seconds), 0u);
    const Screenshot s = tavo.wait_for_picture(legend_drawn, seconds);
    EXPECT_GT(graph_pixels(s, color_a), 1000);
    tavo.key("q");
    EXPECT_EQ(tavo.wait_exit(seconds), 0);
    EXPECT_EQ(tavo.out(),
              banner + "Stopped reading TAVO.DAT at line 12002: not a number\nGoodbye!\n");
}

// Reads a pipe that `yes` feeds with "1 2 3" without end, under a data limit
// of `limit` bytes, until the legend shows; then stops the feeding, ends the
// program with `end` and sets `out` to what it printed.
void read_endless_pipe(XServer& x, const std::string& limit,
                       const std::function<void(TavoRun&)>& end, std::string& out) {
    TavoRun tavo(x, std::nullopt,
                 {.wrapper = {"prlimit", "--data=" + limit + ":" + limit, "--"},
                  .env = {few_drawing_threads},
                  .prepare = [](const std::string& folder) {
                      ASSERT_EQ(mkfifo((folder + "/TAVO.DAT").c_str(), 0600), 0);
                  }});
    const pid_t yes = fork();
    if (yes == 0) {
        const int w = open((tavo.folder() + "/TAVO.DAT").c_str(), O_WRONLY);
        dup2(w, 1);
        execlp("yes", "yes", "1 2 3", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_NE(tavo.wait_for_window(seconds), 0u);
    const Screenshot s = tavo.wait_for_picture(legend_drawn, 120);
    kill(yes, SIGKILL);
    waitpid(yes, nullptr, 0);
    EXPECT_TRUE(legend_drawn(s));
    end(tavo);
    EXPECT_EQ(tavo.wait_exit(seconds), 0);
    out = tavo.out();
}

// The line where the console says reading stopped, first thing after the
// banner; -1 where it does not say so.
long long stop_line(const std::string& out) {
    const std::string stop = "Stopped reading TAVO.DAT at line ";
    if (out.rfind(banner + stop, 0) != 0) return -1;
    return std::atoll(out.c_str() + banner.size() + stop.size());
}

// A pipe fed without end stops where the memory available when reading began
// runs out (here a data limit of 600 MB): the samples before are shown, and
// the stop is said.
TEST(Loading, EndlessPipeStopsWhereMemoryEnds) {
    XServer x;
    std::string out;
    read_endless_pipe(
        x, "600000000", [](TavoRun& tavo) { tavo.key("q"); }, out);
    if (HasFatalFailure()) return;
    const long long line = stop_line(out);
    ASSERT_GE(line, 0) << out;
    EXPECT_GT(line, 5'000'000); // tens of millions of samples fit
    EXPECT_NE(out.find(": out of memory\nGoodbye!\n"), std::string::npos) << out;
}

// Under small data limits (ulimit -d) the samples that fit are read and
// shown, however much the window needs beside them, and SIGTERM still ends
// the program as usual.
TEST(Loading, SmallDataLimitsShowTheSamplesThatFit) {
    // On the compatibility layer, SDL 2's window and Mesa's renderer need more
    // than the room left beside the samples, and Mesa's shader compiler ends
    // the process when it finds none.
    if (on_compatibility_layer()) GTEST_SKIP() << "no window of SDL 2 fits these limits";
    const struct {
        const char* limit; // bytes, for prlimit
        long long least_line;
    } cases[] = {{"100000000", 2'000}, {"200000000", 1'000'000}};
    XServer x;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        std::string out;
        read_endless_pipe(
            x, c.limit, [](TavoRun& tavo) { tavo.signal(SIGTERM); }, out);
        if (HasFatalFailure()) return;
        const long long line = stop_line(out);
        ASSERT_GE(line, 0) << out;
        EXPECT_GT(line, c.least_line) << out;
        EXPECT_NE(out.find(": out of memory\nGoodbye!\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("No samples"), std::string::npos) << out;
    }
}

// A small file under a data limit opens its window, also on SDL 1.2's
// compatibility layer, where Mesa's software renderer shows it with a
// thread a core whose stacks count against the limit.
TEST(Loading, ASmallFileUnderADataLimitOpensItsWindow) {
    XServer x;
    TavoRun tavo(x, "0 1 2\n1 2 3\n2 1 0\n",
                 {.wrapper = {"prlimit", "--data=150000000:150000000", "--"}});
    ASSERT_NE(tavo.wait_for_window(seconds), 0u);
    EXPECT_TRUE(legend_drawn(tavo.wait_for_picture(legend_drawn, seconds)));
    tavo.key("q");
    EXPECT_EQ(tavo.wait_exit(seconds), 0);
    EXPECT_EQ(tavo.out(), banner + "Goodbye!\n");
}

// `tavo | head -1`: a standard output that nobody reads neither ends the
// program nor changes its exit code.
TEST(Loading, ClosedStandardOutputChangesNothing) {
    XServer x;
    TavoRun tavo(x, predictable, {.closed_stdout = true});
    ASSERT_NE(tavo.wait_for_window(seconds), 0u);
    tavo.wait_for_picture(legend_drawn, seconds);
    tavo.key("q");
    EXPECT_EQ(tavo.wait_exit(seconds), 0);
}

// The chart follows its file: appended samples join it (the whole-file view
// grows with them), and a file replaced by another is read again.
TEST(Loading, FollowsAFileAppendedToAndReplacedWhileShown) {
    XServer x;
    TavoRun tavo(x, predictable);
    ASSERT_NE(tavo.wait_for_window(seconds), 0u);
    ASSERT_TRUE(shows(
        tavo.wait_for_picture([](const Screenshot& s) { return shows(s, true, true); }, seconds),
        true, true));
    const std::string path = tavo.folder() + "/TAVO.DAT";

    // Times 0..3 and values -8..8: graph a flat at 2 V from column 341 to 682,
    // on row trunc(10 × 639 / 16) = 399.
    std::ofstream(path, std::ios::app) << "3 -8 8\n";
    auto grown = [](const Screenshot& s) {
        for (int x = 400; x <= 650; x += 10)
            if (s.at(x, 399) != color_a) return false;
        return true;
    };
    const auto appended = std::chrono::steady_clock::now();
    Screenshot s = tavo.wait_for_picture(grown, 10);
    EXPECT_TRUE(grown(s));
    EXPECT_LT(std::chrono::steady_clock::now() - appended, 2s);

    // Another file under the same name: values 0..10, graph a flat on 10 at
    // the top row, b flat on 0 at the bottom.
    std::ofstream(tavo.folder() + "/next", std::ios::binary) << "t V1 V2\n0 10 0\n1 10 0\n";
    ASSERT_EQ(std::rename((tavo.folder() + "/next").c_str(), path.c_str()), 0);
    auto replaced = [](const Screenshot& s) {
        return s.at(500, 639) == color_a && s.at(500, 0) == color_b;
    };
    s = tavo.wait_for_picture(replaced, 10);
    EXPECT_TRUE(replaced(s));
    if (HasFailure()) s.save_png(picture_path("loading_follow.png"));
    tavo.key("q");
    EXPECT_EQ(tavo.wait_exit(seconds), 0);
    EXPECT_EQ(tavo.out(), banner + "Goodbye!\n");
}

} // namespace
