#include "chart_picture.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Pictures written with --png never destroy data, and sizes stay within what
// SDL can show, in the window and in pictures.

namespace {

constexpr double seconds = 60;
const std::string usage_start = "Usage: tavo [OPTIONS] [FILE]\n";

// The names in a folder.
std::set<std::string> names(const std::string& folder) {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        found.insert(entry.path().filename().string());
    return found;
}

// What every run's folder holds besides the pictures: its console.
std::set<std::string> with_console(std::set<std::string> files) {
    files.insert({"stdout.txt", "stderr.txt"});
    return files;
}

// A whole PNG file: the signature first and the IEND chunk last.
bool whole_png(const std::string& bytes) {
    const std::string signature = "\x89PNG\r\n\x1a\n";
    const std::string end = std::string("IEND\xae\x42\x60\x82", 8);
    return bytes.size() > signature.size() + end.size() && bytes.rfind(signature, 0) == 0 &&
           bytes.compare(bytes.size() - end.size(), end.size(), end) == 0;
}

// --png with the measurement file as OUT, by whatever name: refused before
// anything is written, and the measurement is still there.
TEST(Export, PngOntoItsInputIsRefused) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {"the same name", {"--png", "TAVO.DAT"}, "TAVO.DAT"},
        {"the file named twice", {"--png", "self.dat", "self.dat"}, "self.dat"},
        {"another path", {"self.dat", "--png", "./sub/../self.dat"}, "./sub/../self.dat"},
        {"a symbolic link", {"--png", "link.png"}, "link.png"},
        {"a hard link", {"--png", "hard.png"}, "hard.png"},
    };
    XServer x;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TavoRun tavo(
            x, predictable,
            {.args = c.args,
             .prepare =
                 [](const std::string& folder) {
                     std::ofstream(folder + "/self.dat") << predictable;
                     ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0755), 0);
                     ASSERT_EQ(symlink("TAVO.DAT", (folder + "/link.png").c_str()), 0);
                     ASSERT_EQ(link((folder + "/TAVO.DAT").c_str(), (folder + "/hard.png").c_str()),
                               0);
                 },
             .display = false});
        EXPECT_EQ(tavo.wait_exit(seconds), 1);
        EXPECT_EQ(tavo.out(), "Failed to save " + c.out + ": it is the measurement file\n");
        // Compared as a whole: a picture in their place would flood the report.
        EXPECT_TRUE(read_file(tavo.folder() + "/TAVO.DAT") == predictable) << "TAVO.DAT changed";
        EXPECT_TRUE(read_file(tavo.folder() + "/self.dat") == predictable) << "self.dat changed";
        EXPECT_EQ(names(tavo.folder()),
                  with_console({"TAVO.DAT", "self.dat", "sub", "link.png", "hard.png"}));
    }
}

// Beyond the file size limit (ulimit -f), a picture or samples fail as any
// write does: said, with nothing left behind.
TEST(Export, TheFileSizeLimitFailsAsAWrite) {
    XServer x;
    std::string samples = "t V1 V2\n";
    for (int i = 0; i < 1000; ++i)
        samples += std::to_string(i) + " " + std::to_string(i % 7) + " 1.5\n";
    for (const std::string out : {"chart.png", "span.csv"}) {
        SCOPED_TRACE(out);
        const bool png = out == "chart.png";
        // 4 blocks of 512 bytes: far below either file.
        TavoRun tavo(x, samples,
                     {.args = {png ? "--png" : "--csv", out},
                      .wrapper = {"sh", "-c", "ulimit -f 4 && exec \"$@\"", "sh"},
                      .display = false});
        EXPECT_EQ(tavo.wait_exit(seconds), 1);
        EXPECT_EQ(tavo.out(), "Failed to save " + out + ": File too large\n");
        EXPECT_EQ(names(tavo.folder()), with_console({"TAVO.DAT"}));
    }
}

// SIGTERM while the picture is being written: the old OUT is still whole, no
// temporary file is left, and the program ends by the signal.
TEST(Export, TerminatedWhileWritingLeavesTheOldPicture) {
    XServer x;
    TavoRun first(x, predictable, {.args = {"--png", "chart.png"}, .display = false});
    ASSERT_EQ(first.wait_exit(seconds), 0);
    const std::string old = read_file(first.folder() + "/chart.png");
    ASSERT_TRUE(whole_png(old));

    // A million samples across the widest picture: its writing takes long
    // enough to be caught in the middle.
    TavoRun tavo(
        x, std::nullopt,
        {.args = {"--png", "chart.png", "--size", "16383x600"},
         .prepare =
             [&](const std::string& folder) {
                 ASSERT_EQ(run(make_measurement_binary() + " 1000000 " + folder + "/TAVO.DAT"), 0);
                 std::ofstream(folder + "/chart.png", std::ios::binary) << old;
             },
         .display = false});
    // The picture is being written once its temporary file is there (or,
    // written in place, once OUT changes).
    bool writing = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!writing && std::chrono::steady_clock::now() < end && !tavo.wait_exit(0)) {
        for (const std::string& name : names(tavo.folder()))
            writing = writing || name.rfind(".chart.png.", 0) == 0;
        writing = writing || read_file(tavo.folder() + "/chart.png") != old;
        if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(writing) << "the picture was not seen being written; the program said: "
                         << tavo.out();
    tavo.signal(SIGTERM);
    EXPECT_EQ(tavo.wait_exit(seconds), 128 + SIGTERM);
    EXPECT_EQ(tavo.out(), "");
    EXPECT_TRUE(read_file(tavo.folder() + "/chart.png") == old) << "the old picture changed";
    EXPECT_EQ(names(tavo.folder()), with_console({"TAVO.DAT", "chart.png"}));
}

// The widest picture SDL can hold is made; one pixel more is a bad command
// line, refused before anything is read.
TEST(Export, SizesWithinWhatSdlCanShow) {
    XServer x;
    TavoRun wide(x, predictable,
                 {.args = {"--size", "16383x200", "--png", "wide.png"}, .display = false});
    EXPECT_EQ(wide.wait_exit(seconds), 0);
    EXPECT_EQ(wide.out(), "Saved wide.png\n");
    const std::string png = read_file(wide.folder() + "/wide.png");
    ASSERT_TRUE(whole_png(png));
    // IHDR's width and height, big-endian, from byte 16.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x3f\xff\0\0\0\xc8", 8));

    for (const char* size : {"16384x200", "320x16384"}) {
        SCOPED_TRACE(size);
        TavoRun refused(x, predictable,
                        {.args = {"--size", size, "--png", "wide.png"}, .display = false});
        EXPECT_EQ(refused.wait_exit(seconds), 2);
        EXPECT_EQ(refused.out(), "");
        // The one line, then the usage.
        const std::string line =
            "tavo: bad size '" + std::string(size) + "': at most 16383x16383\n";
        EXPECT_EQ(refused.err().rfind(line + usage_start, 0), 0u) << refused.err();
        EXPECT_EQ(names(refused.folder()), with_console({"TAVO.DAT"}));
    }
}

// The window's width in X, as xdotool reports it; 0 when it cannot.
int window_width(TavoRun& tavo, XWindow window) {
    const std::string file = tavo.folder() + "/geometry";
    if (tavo.xdotool("getwindowgeometry --shell " + std::to_string(window) + " > '" + file + "'") !=
        0)
        return 0;
    const std::string text = read_file(file);
    const std::size_t at = text.find("WIDTH=");
    return at == std::string::npos ? 0 : std::stoi(text.substr(at + 6));
}

// A window asked to grow wider than SDL can show is laid out at the widest,
// and goes on as usual.
TEST(Export, AWindowResizedBeyondTheWidestStaysOpen) {
    XServer x;
    TavoRun tavo(x, predictable);
    const XWindow window = tavo.wait_for_window(seconds);
    ASSERT_NE(window, 0u);
    tavo.wait_for_picture(legend_drawn, seconds);
    const std::string id = std::to_string(window);
    ASSERT_EQ(tavo.xdotool("windowsize " + id + " 16384 300"), 0);
    int width = 0;
    for (int tries = 0; tries < 1000 && width != 16383 && !tavo.wait_exit(0); ++tries) {
        width = window_width(tavo, window);
        if (width != 16383) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(width, 16383);
    // Still drawing: back to a size the screen shows whole.
    ASSERT_EQ(tavo.xdotool("windowsize " + id + " 800 500"), 0);
    const Screenshot s = tavo.wait_for_picture(
        [](const Screenshot& s) { return s.w == 800 && s.h == 500 && legend_at(s, 800, 500); },
        seconds);
    EXPECT_TRUE(legend_at(s, 800, 500));
    tavo.key("q");
    EXPECT_EQ(tavo.wait_exit(seconds), 0);
    EXPECT_EQ(tavo.out(), banner + "Goodbye!\n");
}

} // namespace
