#include "chart_picture.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Files as people have them, opened as a user opens them: each drawn in the
// window as --png draws it, with its names in the legend, one graph or two,
// and lines broken where values are missing.

namespace {

constexpr double seconds = 60;

// 200 rows of a sine and a cosine, written by `row(i, a, b)`.
template <class Row> std::string rows(Row row) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += row(i, std::sin(i * 0.05), std::cos(i * 0.05));
    return text;
}
std::string format(const char* f, double x, double y, double z) {
    char line[128];
    std::snprintf(line, sizeof line, f, x, y, z);
    return line;
}

struct Layout {
    const char* name;
    std::string text;
    std::string console; // the window's lines between the banner and Goodbye
    bool second;         // a second graph
};

// The columns of graph a's pixels outside the legend's corner.
int columns_with(const Screenshot& s, std::uint32_t color) {
    int n = 0;
    for (int x = 0; x < s.w; ++x) {
        bool any = false;
        for (int y = 0; y < s.h && !any; ++y)
            any = s.at(x, y) == color && (x < s.w - 160 || y < s.h - 80);
        n += any;
    }
    return n;
}

TEST(Tables, EachLayoutIsDrawnWithItsNames) {
    const Layout layouts[] = {
        {"oscilloscope CSV with a line of units",
         "time,CH1,CH2\ns,V,V\n" + rows([](int i, double a, double b) {
             return format("%.4f,%.4f,%.4f\n", i * 0.001, a, b);
         }),
         "", true},
        {"semicolons and decimal commas",
         "Zeit;Kanal A;Kanal B\n(ms);(V);(V)\n" + rows([](int i, double a, double b) {
             std::string line = format("%.0f;%.3f;%.3f\n", i, a, b);
             for (char& c : line)
                 if (c == '.') c = ',';
             return line;
         }),
         "", true},
        {"a commented file of two columns",
         "# ECG, lead II, 250 Hz\n# exported 2024-01-05\ntime voltage\n" +
             rows([](int i, double a, double) {
                 return (i == 100 ? std::string("# electrode check\n\n") : std::string()) +
                        format("%.3f %.4f\n", i * 0.004, a, 0);
             }),
         "", false},
        {"tab-separated date-times with gaps",
         "timestamp\ttemperature\thumidity\n" + rows([](int i, double a, double b) {
             char when[64];
             std::snprintf(when, sizeof when, "2024-01-05T10:%02d:%02dZ", i / 60, i % 60);
             // Channel a missing from row 90 to 109: its line breaks there.
             if (i >= 90 && i < 110) return std::string(when) + format("\t\t%.3f\n", b, 0, 0);
             return std::string(when) + format("\t%.3f\t%.3f\n", a, b, 0);
         }),
         "", true},
    };
    XServer x;
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        TavoRun png(x, l.text, {.args = {"--png", "chart.png"}, .display = false});
        EXPECT_EQ(png.wait_exit(seconds), 0);
        const Screenshot picture = png_pixels(png.folder() + "/chart.png");
        ASSERT_EQ(picture.w, 1024);

        TavoRun window(x, l.text);
        ASSERT_NE(window.wait_for_window(seconds), 0u);
        const Screenshot shown = window.wait_for_picture(
            [&](const Screenshot& s) { return s.rows == picture.rows; }, 20);
        EXPECT_TRUE(shown.rows == picture.rows) << "the window shows what --png draws";
        EXPECT_TRUE(legend_drawn(shown) || !l.second);
        EXPECT_GT(columns_with(shown, color_a), 800) << "graph a across the chart";
        if (l.second)
            EXPECT_GT(columns_with(shown, color_b), 800) << "graph b across the chart";
        else
            EXPECT_EQ(graph_pixels(shown, color_b), 0) << "no second graph";
        window.key("q");
        EXPECT_EQ(window.wait_exit(seconds), 0);
        EXPECT_EQ(window.out(), banner + l.console + "Goodbye!\n");
        if (HasFailure()) shown.save_png(picture_path("tables_window.png"));
    }
}

// A gap in a channel breaks its line: no pixel of it over the columns of the
// missing rows, while the other channel goes on there.
TEST(Tables, MissingValuesBreakTheLine) {
    std::string text = "t,a,b\n";
    for (int i = 0; i <= 100; ++i)
        text += std::to_string(i) + "," + (i > 40 && i < 60 ? "NA" : "1") + ",2\n";
    XServer x;
    TavoRun window(x, text);
    ASSERT_NE(window.wait_for_window(seconds), 0u);
    const Screenshot s = window.wait_for_picture(
        [](const Screenshot& s) { return graph_pixels(s, color_b) > 500; }, 20);
    // Times 0..100 over 1024 columns: the gap from time 40 to 60.
    EXPECT_EQ(count_in(s, 430, 0, 590, 560, color_a), 0);
    EXPECT_GT(count_in(s, 430, 0, 590, 639, color_b), 150);
    EXPECT_GT(count_in(s, 100, 0, 380, 560, color_a), 250);
    window.key("q");
    EXPECT_EQ(window.wait_exit(seconds), 0);
}

// Standard input is read once and called so.
TEST(Tables, StandardInput) {
    XServer x;
    TavoRun png(x, std::nullopt,
                {.args = {"--png", "chart.png", "-"},
                 .display = false,
                 .stdin_text = "t V1 V2\n0 1 2\n1 2 3\nx 1 1\n"});
    EXPECT_EQ(png.wait_exit(seconds), 0);
    EXPECT_EQ(png.out(), "Stopped reading standard input at line 4: not a number\n"
                         "Saved chart.png\n");
}

// A closed standard input reads as empty: the program's own descriptors
// never stand in for it, and it ends.
TEST(Tables, ClosedStandardInputIsEmpty) {
    XServer x;
    TavoRun png(x, std::nullopt,
                {.args = {"--png", "chart.png", "-"}, .display = false, .closed_stdin = true});
    EXPECT_EQ(png.wait_exit(seconds), 1);
    EXPECT_EQ(png.out(), "No samples in standard input\nSaved chart.png\n");
    EXPECT_EQ(png.err(), "");
}

// Columns asked for that are not there: a usage error that names those that
// are, the same with --png and in the window (which opens, and closes again).
TEST(Tables, ColumnsThatAreNotThere) {
    XServer x;
    for (const bool png : {true, false})
        for (const std::string asked : {"1,CH1,CH9", "secs,CH1"}) {
            SCOPED_TRACE(asked + (png ? " --png" : " window"));
            const std::string missing = asked == "secs,CH1" ? "secs" : "CH9";
            std::vector<std::string> args = {"--columns", asked};
            if (png) args.insert(args.begin(), {"--png", "chart.png"});
            TavoRun tavo(x, "time,CH1,CH2\n0,1,2\n1,2,3\n", {.args = args, .display = !png});
            EXPECT_EQ(tavo.wait_exit(seconds), 2);
            EXPECT_EQ(tavo.err().rfind("tavo: no column '" + missing +
                                           "' in TAVO.DAT; its columns: 1 time, 2 CH1, 3 CH2\n"
                                           "Usage: tavo",
                                       0),
                      0u)
                << tavo.err();
            EXPECT_EQ(tavo.out().find("Failed"), std::string::npos) << tavo.out();
        }
}

// A name that more than one column has: a usage error that says which.
TEST(Tables, ColumnNameOfTwoColumns) {
    XServer x;
    TavoRun png(x, "time,CH1,x,CH1\n0,1,2,3\n1,2,3,4\n",
                {.args = {"--png", "chart.png", "--columns", "time,CH1"}, .display = false});
    EXPECT_EQ(png.wait_exit(seconds), 2);
    EXPECT_EQ(png.err().rfind("tavo: column name 'CH1' is ambiguous: columns 2 and 4; its columns: "
                              "1 time, 2 CH1, 3 x, 4 CH1\nUsage: tavo",
                              0),
              0u)
        << png.err();
}

// Files that real tools wrote, used as a user would: a sar log (12-hour
// clock times, the day from its first line), a WAV recording and a column
// of values without a time. Each window shows what --png draws, b hides
// the second graph, the wheel zooms in on the pointer, and q ends it.
// A column name of 3000 characters: the legend line, the time title and the
// readout are drawn, shortened to fit, in the window as in --png.
TEST(Tables, ALongNameIsShortenedToFit) {
    const std::string name(3000, 'x');
    const std::string file = name + "," + name + ",b\n0,1,2\n1,3,1\n2,2,3\n";
    XServer x;
    TavoRun png(x, file, {.args = {"--png", "chart.png"}, .display = false});
    EXPECT_EQ(png.wait_exit(seconds), 0) << png.out();
    const Screenshot picture = png_pixels(png.folder() + "/chart.png");
    // Line a of the legend reaches the corner, in a's colour blended into
    // black (graph a does not pass there).
    int violet = 0;
    for (int y = 610; y <= 630; ++y)
        for (int x = 880; x <= 1013; ++x) {
            const std::uint32_t p = picture.at(x, y);
            violet += (p & 0xFF) > 0x60 && (p >> 8 & 0xFF) < (p & 0xFF) / 2;
        }
    EXPECT_GT(violet, 100) << "legend line a";
    // The time title above its labels, in white blended into black.
    int grey = 0;
    for (int y = 20; y <= 40; ++y)
        for (int x = 520; x <= 1010; ++x) {
            const std::uint32_t p = picture.at(x, y);
            grey += (p & 0xFF) > 0x80 && (p & 0xFF) == (p >> 16);
        }
    EXPECT_GT(grey, 100) << "the time title";

    TavoRun window(x, file);
    const XWindow w = window.wait_for_window(seconds);
    ASSERT_NE(w, 0u);
    const Screenshot shown =
        window.wait_for_picture([&](const Screenshot& s) { return s.rows == picture.rows; }, 20);
    EXPECT_TRUE(shown.rows == picture.rows) << "the window shows what --png draws";
    window.xdotool("mousemove --window " + std::to_string(w) + " 700 320");
    // White letters from the readout's start to the middle: its names cut.
    const auto readout = [](const Screenshot& s) {
        return count_in(s, 10, 600, 100, 630, white) > 30 &&
               count_in(s, 300, 600, 500, 630, white) > 30;
    };
    const Screenshot read = window.wait_for_picture(readout, 20);
    EXPECT_TRUE(readout(read));
    window.key("q");
    EXPECT_EQ(window.wait_exit(seconds), 0);
    if (HasFailure()) {
        shown.save_png(picture_path("long_name_window.png"));
        read.save_png(picture_path("long_name_readout.png"));
    }
}

TEST(Tables, FilesOfRealToolsInTheWindow) {
    const struct {
        const char* fixture;
        bool second;         // a second graph
        std::string console; // between the banner and Goodbye
    } files[] = {
        {"tests/fixtures/real_sar_u_ampm.txt", true, ""},
        {"tests/fixtures/sound_u8_stereo.wav", true, ""},
        {"tests/fixtures/real_numpy_one_column.txt", false, ""},
    };
    XServer x;
    for (const auto& f : files) {
        SCOPED_TRACE(f.fixture);
        const std::string bytes = read_source_file(f.fixture);
        ASSERT_FALSE(bytes.empty());
        TavoRun png(x, bytes, {.args = {"--png", "chart.png"}, .display = false});
        EXPECT_EQ(png.wait_exit(seconds), 0) << png.out();
        const Screenshot picture = png_pixels(png.folder() + "/chart.png");

        TavoRun window(x, bytes);
        ASSERT_NE(window.wait_for_window(seconds), 0u);
        const Screenshot shown = window.wait_for_picture(
            [&](const Screenshot& s) { return s.rows == picture.rows; }, 20);
        EXPECT_TRUE(shown.rows == picture.rows) << "the window shows what --png draws";
        EXPECT_EQ(columns_with(shown, color_b) > 800, f.second);
        if (f.second) {
            // (The WAV's channels are alike: b is drawn over a.)
            window.key("b");
            const Screenshot hidden = window.wait_for_picture(
                [](const Screenshot& s) { return graph_pixels(s, color_b) == 0; }, 20);
            EXPECT_EQ(graph_pixels(hidden, color_b), 0) << "b hides the second graph";
            EXPECT_GT(columns_with(hidden, color_a), 800) << "graph a across the chart";
        } else {
            EXPECT_GT(columns_with(shown, color_a), 800) << "graph a across the chart";
        }
        // The wheel up over the middle zooms in: another picture of graph a.
        const Screenshot before = window.screenshot();
        window.xdotool("mousemove --window " + std::to_string(window.wait_for_window()) +
                       " 512 320 click 4");
        const Screenshot zoomed = window.wait_for_picture(
            [&](const Screenshot& s) { return !(s.rows == before.rows); }, 20);
        EXPECT_FALSE(zoomed.rows == before.rows) << "the wheel zooms";
        EXPECT_GT(graph_pixels(zoomed, color_a), 0);
        window.key("q");
        EXPECT_EQ(window.wait_exit(seconds), 0);
        EXPECT_EQ(window.out(), banner + f.console + "Goodbye!\n");
        if (HasFailure()) shown.save_png(picture_path("real_file_window.png"));
    }
}

} // namespace
