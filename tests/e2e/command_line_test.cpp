#include "chart_picture.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

// The command line as a shell or a file manager uses it, pictures written to
// PNG files, and notices written into the chart.

namespace {

constexpr double seconds = 60;
const std::string usage_start = "Usage: tavo [OPTIONS] [FILE]\n";

// A file named with a space in a folder of its own, given by a relative path
// from another folder: the caption and every message use it as given.
TEST(CommandLine, FileArgumentWithASpaceFromAnotherFolder) {
    XServer x;
    const std::string file = "../data/run 1.dat";
    TavoRun tavo(x, std::nullopt,
                 {.args = {file},
                  .prepare =
                      [](const std::string& folder) {
                          ASSERT_EQ(mkdir((folder + "/work").c_str(), 0755), 0);
                          ASSERT_EQ(mkdir((folder + "/data").c_str(), 0755), 0);
                          std::ofstream(folder + "/data/run 1.dat", std::ios::binary)
                              << predictable << "3 1,5 2\n";
                      },
                  .caption_file = file,
                  .cwd = "work"});
    ASSERT_NE(tavo.wait_for_window(seconds), 0u);
    EXPECT_EQ(tavo.caption(), "Tavo 2-build-unknown: " + file);
    tavo.wait_for_picture(legend_drawn, seconds);
    tavo.key("q");
    EXPECT_EQ(tavo.wait_exit(seconds), 0);
    EXPECT_EQ(tavo.out(),
              banner + "Stopped reading " + file + " at line 5: not a number\n" + "Goodbye!\n");

    TavoRun missing(x, std::nullopt, {.args = {"../data/no such.dat"}});
    EXPECT_EQ(missing.wait_exit(seconds), 1);
    EXPECT_EQ(missing.out(), banner + "Failed to read: ../data/no such.dat!\n");
}

struct Line {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string out, err_start;
};

// Help, version and bad command lines open no display: they work with none.
TEST(CommandLine, HelpVersionAndMistakesNeedNoDisplay) {
    const Line lines[] = {
        {"help", {"--help"}, 0, usage_start, ""},
        {"short help", {"-h"}, 0, usage_start, ""},
        {"version", {"--version"}, 0, "Tavo 2.0.0\n", ""},
        {"unknown option", {"--frob"}, 2, "", "tavo: unknown option '--frob'\n" + usage_start},
        {"two files", {"a.dat", "b.dat"}, 2, "", "tavo: more than one file: 'a.dat' 'b.dat'\n"},
        {"bad size", {"--size", "100x100"}, 2, "", "tavo: bad size '100x100'"},
    };
    XServer x;
    for (const auto& l : lines) {
        SCOPED_TRACE(l.name);
        TavoRun tavo(x, std::nullopt, {.args = l.args, .display = false});
        EXPECT_EQ(tavo.wait_exit(seconds), l.code);
        if (l.code == 0) {
            EXPECT_EQ(tavo.out().substr(0, l.out.size()), l.out);
            EXPECT_EQ(tavo.err(), "");
        } else {
            EXPECT_EQ(tavo.out(), "");
            EXPECT_EQ(tavo.err().substr(0, l.err_start.size()), l.err_start);
            EXPECT_NE(tavo.err().find(usage_start), std::string::npos);
        }
    }
}

// What -h and --version print must reach standard output: a full disk is
// said on standard error, and the exit code says it too.
TEST(CommandLine, HelpAndVersionFailWhenTheirOutputIsLost) {
    char pattern[] = "/tmp/tavo-full-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string err = std::string(pattern) + "/err";
    for (const char* option : {"--help", "-h", "--version"}) {
        SCOPED_TRACE(option);
        EXPECT_EQ(run(tavo_binary() + " " + option + " >/dev/full 2>" + err), 1);
        EXPECT_EQ(read_file(err), "tavo: write error: No space left on device\n");
        EXPECT_EQ(run(tavo_binary() + " " + option + " >/dev/null 2>" + err), 0);
        EXPECT_EQ(read_file(err), "");
    }
    std::remove(err.c_str());
    rmdir(pattern);
}

// Without any display (and no video driver chosen) the window cannot open:
// the set-up message and exit code 1, never a picture drawn as text, and
// SDL's reason first on standard error.
TEST(CommandLine, NoDisplayIsACleanFailure) {
    XServer x;
    TavoRun tavo(
        x, predictable,
        {.unset = {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"}, .display = false});
    EXPECT_EQ(tavo.wait_exit(seconds), 1);
    EXPECT_EQ(tavo.out(), banner + "Failed to setup SDL!\n");
    EXPECT_EQ(tavo.err().rfind("SDL: ", 0), 0u) << tavo.err();
    EXPECT_EQ(tavo.err().find('\x1b'), std::string::npos); // no terminal drawing
}

// --png draws the window's first picture without a display, pixel for pixel,
// at any size; the s key writes what the window shows.
TEST(CommandLine, PngExportIsTheWindowsFirstPicture) {
    XServer x;
    const std::string sample = read_source_file("examples/TAVO.DAT");
    for (const auto& [w, h] : {std::pair{1024, 640}, std::pair{700, 420}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        TavoRun png(x, sample + "0.4 1,5 0\n",
                    {.args = {"--png", "chart.png", "--size", size}, .display = false});
        EXPECT_EQ(png.wait_exit(seconds), 0);
        EXPECT_EQ(png.out(),
                  "Stopped reading TAVO.DAT at line 4002: not a number\nSaved chart.png\n");
        const Screenshot picture = png_pixels(png.folder() + "/chart.png");
        ASSERT_EQ(picture.w, w);
        ASSERT_EQ(picture.h, h);

        TavoRun window(x, sample + "0.4 1,5 0\n", {.args = {"--size", size}});
        ASSERT_NE(window.wait_for_window(seconds), 0u);
        const Screenshot shown = window.wait_for_picture(
            [&](const Screenshot& s) { return s.rows == picture.rows; }, 20);
        EXPECT_TRUE(shown.rows == picture.rows) << "the PNG is the window's picture";
        // The notice at the bottom, in yellow, in both.
        EXPECT_GT(shown.count(0xFFFF00), 100);

        // The s key: the picture shown, as TAVO-1.png, then TAVO-2.png.
        window.key("s");
        window.key("s");
        window.key("q");
        EXPECT_EQ(window.wait_exit(seconds), 0);
        EXPECT_EQ(window.out(), banner + "Stopped reading TAVO.DAT at line 4002: not a number\n" +
                                    "Saved TAVO-1.png\nSaved TAVO-2.png\nGoodbye!\n");
        EXPECT_TRUE(png_pixels(window.folder() + "/TAVO-1.png").rows == picture.rows);
        EXPECT_TRUE(png_pixels(window.folder() + "/TAVO-2.png").rows == picture.rows);
        if (HasFailure()) shown.save_png(picture_path("command_line_window.png"));
    }

    // A picture that cannot be written, and a file that cannot be read.
    TavoRun unwritable(x, predictable,
                       {.args = {"--png", "no/such/folder/x.png"}, .display = false});
    EXPECT_EQ(unwritable.wait_exit(seconds), 1);
    EXPECT_EQ(unwritable.out(), "Failed to save no/such/folder/x.png: No such file or directory\n");
    TavoRun unreadable(x, std::nullopt, {.args = {"--png", "x.png"}, .display = false});
    EXPECT_EQ(unreadable.wait_exit(seconds), 1);
    EXPECT_EQ(unreadable.out(), "Failed to read: TAVO.DAT!\n");
}

// Why a chart is empty or cut is written in it too, for the user who started
// Tavo from a desktop: centred, 8 pixels above the bottom edge, in yellow.
TEST(CommandLine, NoticeInTheWindow) {
    XServer x;
    TavoRun tavo(x, "t V1 V2\n1x 1 2\n");
    ASSERT_NE(tavo.wait_for_window(seconds), 0u);
    const Screenshot s =
        tavo.wait_for_picture([](const Screenshot& s) { return s.count(0xFFFF00) > 100; }, seconds);
    int left = s.w, right = -1, bottom = s.h;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            if (s.at(x, y) == 0xFFFF00) {
                left = std::min(left, x);
                right = std::max(right, x);
                bottom = std::min(bottom, y);
            }
    EXPECT_NEAR((left + right) / 2.0, 511.5, 8); // centred
    // No samples: the time axis lies at the bottom, its line on row 15 and its
    // ticks up to row 20. The notice stands above them, and the numbers under
    // it are all there.
    EXPECT_GT(bottom, 20);
    EXPECT_LE(bottom, 40);
    int numbers_under = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = left; x <= right; ++x) numbers_under += s.at(x, y) != 0;
    EXPECT_GT(numbers_under, 100);
    tavo.key("q");
    EXPECT_EQ(tavo.wait_exit(seconds), 0);
    EXPECT_EQ(tavo.out(),
              banner + "Stopped reading TAVO.DAT at line 2: not a number (column 1: \"1x\")\n" +
                  "No samples in TAVO.DAT\nGoodbye!\n");
}

} // namespace
