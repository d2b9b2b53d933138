#include "chart_picture.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

// Following never gives up while the file can come back: the window shows
// whatever stands at the file's path last, through folders, pipes, bad
// lines, rotation and lines without end.

namespace {

using namespace std::chrono_literals;
constexpr double seconds = 60;

// Two files whose pictures tell them apart: values 0..10, graph a on the top
// row and b on the bottom one, or the other way round.
const std::string a_high = "t V1 V2\n0 10 0\n1 10 0\n";
const std::string b_high = "t V1 V2\n0 0 10\n1 0 10\n";
bool shows_a_high(const Screenshot& s) {
    return s.at(500, 639) == color_a && s.at(500, 0) == color_b;
}
bool shows_b_high(const Screenshot& s) {
    return s.at(500, 0) == color_a && s.at(500, 639) == color_b;
}
// The picture of `predictable`: graph a on row 479, b on row 239.
bool shows_predictable(const Screenshot& s) {
    return s.at(800, 479) == color_a && s.at(800, 239) == color_b;
}

// Written in another file and renamed over the path, as an editor saves.
void replace(const std::string& path, const std::string& text) {
    std::ofstream(path + ".new", std::ios::binary) << text;
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
}

// Waits until the program's standard output holds `text`.
bool says(const TavoRun& tavo, const std::string& text, double limit = seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
    while (tavo.out().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class Following : public testing::Test {
protected:
    // One X server for every case.
    static void SetUpTestSuite() { x = std::make_unique<XServer>(); }
    static void TearDownTestSuite() { x.reset(); }
    static std::unique_ptr<XServer> x;

    // Starts tavo on `text` and waits for its picture.
    std::unique_ptr<TavoRun> start(const std::string& text, TavoRun::Options options = {}) {
        auto tavo = std::make_unique<TavoRun>(*x, text, std::move(options));
        EXPECT_NE(tavo->wait_for_window(seconds), 0u);
        EXPECT_TRUE(shows_predictable(tavo->wait_for_picture(shows_predictable, seconds)));
        path = tavo->folder() + "/TAVO.DAT";
        return tavo;
    }
    // Waits for the picture, keeping it when it does not come.
    void expect_picture(TavoRun& tavo, bool (*shows)(const Screenshot&), const char* name) {
        const Screenshot s = tavo.wait_for_picture(shows, seconds);
        EXPECT_TRUE(shows(s)) << name;
        if (!shows(s)) s.save_png(picture_path(std::string("following_") + name + ".png"));
    }
    // q, and what the program said from its start to its goodbye.
    std::string quit(TavoRun& tavo) {
        tavo.key("q");
        EXPECT_EQ(tavo.wait_exit(seconds), 0);
        return tavo.out();
    }

    std::string path;
};
std::unique_ptr<XServer> Following::x;

// For a second the path names a folder, then a file again: the new file is
// shown, and the folder passes without a word.
TEST_F(Following, AFolderForASecondThenAFile) {
    auto tavo = start(predictable);
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    std::this_thread::sleep_for(1s); // the folder stands through two polls
    ASSERT_EQ(rmdir(path.c_str()), 0);
    // Whole at once: a file caught empty would rightly say "No samples".
    replace(path, a_high);
    expect_picture(*tavo, shows_a_high, "after_a_folder");
    EXPECT_EQ(quit(*tavo), banner + "Goodbye!\n");
}

// A pipe put in the file's place is read once, to its writer's end; a file
// put in the pipe's place is followed again.
TEST_F(Following, APipeInTheFilesPlace) {
    auto tavo = start(predictable);
    const std::string fifo = tavo->folder() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(std::rename(fifo.c_str(), path.c_str()), 0);
    // The writer's end opens once the program opens the reading end.
    int w = -1;
    const auto end = std::chrono::steady_clock::now() + 30s;
    while ((w = open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    ASSERT_GE(w, 0) << "the program never opened the pipe";
    ASSERT_EQ(write(w, a_high.data(), a_high.size()), static_cast<ssize_t>(a_high.size()));
    close(w);
    expect_picture(*tavo, shows_a_high, "from_a_pipe");
    replace(path, b_high);
    expect_picture(*tavo, shows_b_high, "after_a_pipe");
    EXPECT_EQ(quit(*tavo), banner + "Goodbye!\n");
}

// A bad line appended is said, and what is appended after it waits; the
// file replaced is read again.
TEST_F(Following, ABadLineThenAReplacement) {
    auto tavo = start(predictable);
    const std::string stop = "Stopped reading TAVO.DAT at line 5: not a number\n";
    std::ofstream(path, std::ios::app) << "10 5 oops\n3 -8 8\n";
    EXPECT_TRUE(says(*tavo, stop));
    replace(path, a_high);
    expect_picture(*tavo, shows_a_high, "after_a_bad_line");
    EXPECT_EQ(quit(*tavo), banner + stop + "Goodbye!\n");
}

// Log rotation at 100 renames a second for a second: the file is moved away
// and a new one written in its place. The newest is shown at the end; on the
// way, a file caught empty or half written is said at most once a second.
TEST_F(Following, ARotationStormEndsWithTheNewestFile) {
    auto tavo = start(predictable);
    for (int k = 0; k < 100; ++k) {
        ASSERT_EQ(std::rename(path.c_str(), (path + ".1").c_str()), 0);
        std::ofstream(path, std::ios::binary) << (k == 99 ? a_high : b_high);
        std::this_thread::sleep_for(10ms);
    }
    expect_picture(*tavo, shows_a_high, "after_rotation");
    const std::string out = quit(*tavo);
    ASSERT_EQ(out.rfind(banner, 0), 0u) << out;
    std::istringstream lines(out.substr(banner.size()));
    int passing = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line == "Goodbye!") break;
        EXPECT_TRUE(line == "No samples in TAVO.DAT" ||
                    line.find(": incomplete sample") != std::string::npos)
            << line;
        ++passing;
    }
    EXPECT_LE(passing, 6) << out;
}

// Under a limit of 2 GB of address space the file grows by 2 TB without a
// line feed: following stops with "line too long" and reads no more of it,
// until the file is replaced.
TEST_F(Following, ALineWithoutEndUnderAMemoryLimit) {
    auto tavo = start(predictable, {.wrapper = {"prlimit", "--as=2048000000", "--"},
                                    .env = {few_drawing_threads}});
    ASSERT_EQ(truncate(path.c_str(), 2'000'000'000'000), 0);
    const std::string stop = "Stopped reading TAVO.DAT at line 5: line too long\n";
    EXPECT_TRUE(says(*tavo, stop));
    replace(path, a_high);
    expect_picture(*tavo, shows_a_high, "after_a_line_without_end");
    EXPECT_EQ(quit(*tavo), banner + stop + "Goodbye!\n");
}

// A device whose first line never ends: --png stops at its header and
// writes the chart without samples, which is no success (exit code 1).
TEST_F(Following, PngOfAnEndlessHeader) {
    TavoRun tavo(*x, std::nullopt,
                 {.args = {"--png", "z.png", "endless"},
                  .prepare =
                      [](const std::string& folder) {
                          ASSERT_EQ(mkfifo((folder + "/endless").c_str(), 0600), 0);
                      },
                  .display = false});
    // A header that never ends, written until the reader gives up on it
    // (then the pipe has no reader: a write fails, with SIGPIPE blocked).
    std::thread writer([&tavo] {
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
        const int w = ::open((tavo.folder() + "/endless").c_str(), O_WRONLY);
        const std::string chunk(1 << 16, 'h');
        while (write(w, chunk.data(), chunk.size()) > 0) {
        }
        close(w);
    });
    EXPECT_EQ(tavo.wait_exit(seconds), 1);
    writer.join();
    EXPECT_EQ(tavo.out(), "Stopped reading endless at line 1: line too long\n"
                          "No samples in endless\n"
                          "Saved z.png\n");
    struct stat picture {};
    EXPECT_EQ(stat((tavo.folder() + "/z.png").c_str(), &picture), 0);
}

// Channels that come and go with the file that stands at the path: a
// two-channel file put in the place of a one-channel one draws b, its
// legend line and its graph; one channel again takes b away; the same
// after bytes that are no text stood there for a while; and rows of a
// second column appended to a table of one draw b where they begin.
TEST_F(Following, AChannelThatAppearsIsDrawn) {
    const std::string one = "t V1\n0 10\n1 10\n";
    // A flat graph a across the middle, and nothing of b.
    const auto a_alone = [](const Screenshot& s) {
        return s.at(500, 319) == color_a && graph_pixels(s, color_b) == 0;
    };
    const auto a_and_b = [](const Screenshot& s) { return shows_a_high(s) && legend_drawn(s); };
    TavoRun tavo(*x, one);
    ASSERT_NE(tavo.wait_for_window(seconds), 0u);
    path = tavo.folder() + "/TAVO.DAT";
    expect_picture(tavo, +a_alone, "one_channel");
    replace(path, a_high);
    expect_picture(tavo, +a_and_b, "a_second_channel");
    replace(path, one);
    expect_picture(tavo, +a_alone, "one_channel_again");
    replace(path, std::string(4096, '\0'));
    EXPECT_TRUE(says(tavo, "No samples in TAVO.DAT\n"));
    replace(path, one);
    expect_picture(tavo, +a_alone, "one_channel_after_bytes");
    replace(path, a_high);
    expect_picture(tavo, +a_and_b, "a_second_channel_after_bytes");
    // Rows of a second column appended to a table of one.
    replace(path, one);
    expect_picture(tavo, +a_alone, "one_channel_before_rows");
    std::ofstream(path, std::ios::app) << "2 10 0\n3 10 0\n";
    expect_picture(
        tavo, +[](const Screenshot& s) { return graph_pixels(s, color_b) > 300; },
        "a_second_column_appended");
    EXPECT_EQ(quit(tavo), banner + "No samples in TAVO.DAT\nGoodbye!\n");
}

// A device of NULs is no text: refused at once, in the window and with --png.
TEST_F(Following, ADeviceOfNulsIsRefused) {
    for (const bool png : {false, true}) {
        TavoRun tavo(*x, std::nullopt,
                     {.args = png ? std::vector<std::string>{"--png", "z.png", "/dev/zero"}
                                  : std::vector<std::string>{"/dev/zero"},
                      .display = !png});
        EXPECT_EQ(tavo.wait_exit(seconds), 1);
        EXPECT_EQ(tavo.out(), (png ? "" : banner) + "Cannot read /dev/zero: not a text file\n");
    }
}

} // namespace
