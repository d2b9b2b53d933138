#include "chart_picture.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Graph pixels outside the legend's corner: the legend has the graphs'
// colours whether or not a graph is drawn.
bool shows_both_graphs(const Screenshot& s) {
    return graph_pixels(s, color_a) > 0 && graph_pixels(s, color_b) > 0;
}

TEST(Chart, SampleMeasurement) {
    XServer x;
    TavoRun tavo(x, read_source_file("examples/TAVO.DAT"));
    ASSERT_NE(tavo.wait_for_window(), 0u);
    const Screenshot shot = tavo.wait_for_picture(shows_both_graphs);
    if (const char* docs = std::getenv("TAVO_UPDATE_SCREENSHOT"); docs && *docs == '1')
        shot.save_png(std::string(TAVO_SOURCE_DIR) + "/docs/screenshot.png");
    EXPECT_TRUE(shows_both_graphs(shot));
    tavo.key("q");
    EXPECT_EQ(tavo.wait_exit(), 0);
}

bool row_is(const Screenshot& s, int y, int x0, int x1, std::uint32_t color) {
    for (int x = x0; x <= x1; ++x)
        if (s.at(x, y) != color) return false;
    return true;
}
bool column_is(const Screenshot& s, int x, int y0, int y1, std::uint32_t color) {
    for (int y = y0; y <= y1; ++y)
        if (s.at(x, y) != color) return false;
    return true;
}

TEST(Chart, GraphsAxesAndLegendWhereTheDataPutsThem) {
    XServer x;
    TavoRun tavo(x, predictable);
    ASSERT_NE(tavo.wait_for_window(), 0u);
    const Screenshot s = tavo.wait_for_picture(shows_both_graphs);

    // The flat halves of both graphs, right of the value axis's numbers.
    EXPECT_TRUE(row_is(s, 479, 512, 1023, color_a));
    EXPECT_TRUE(row_is(s, 239, 512, 1023, color_b));
    EXPECT_EQ(s.at(0, 0), white); // a's first sample lies under the value axis line
    // The time axis line on value 0, across the window; the value axis line
    // on time 0, the leftmost column, from bottom to top.
    EXPECT_TRUE(row_is(s, 319, 0, 1023, white));
    EXPECT_TRUE(column_is(s, 0, 0, 639, white));
    // Legend: both lines in their colours in the top-right corner, 10 pixels
    // clear of the right and top edges.
    EXPECT_TRUE(legend_drawn(s));
    for (std::uint32_t c : {color_a, color_b}) {
        EXPECT_EQ(count_in(s, 1014, 560, 1023, 639, c), 0);
        EXPECT_EQ(count_in(s, 860, 630, 1023, 639, c), 0);
    }
    // Time numbers under the line (0.1 s steps), value numbers right of it.
    EXPECT_GT(count_in(s, 40, 304, 1000, 317, white), 50);
    EXPECT_GT(count_in(s, 1, 20, 84, 630, white), 200);

    tavo.key("q");
    EXPECT_EQ(tavo.wait_exit(), 0);
    EXPECT_EQ(tavo.out().find("ERROR"), std::string::npos);
}

TEST(Chart, KeysShowAndHideEachGraph) {
    XServer x;
    TavoRun tavo(x, predictable);
    ASSERT_NE(tavo.wait_for_window(), 0u);
    ASSERT_TRUE(shows_both_graphs(tavo.wait_for_picture(shows_both_graphs)));

    struct Step {
        const char* key;
        bool a_shown, b_shown;
    };
    const Step steps[] = {{"a", false, true},  {"a", true, true},  {"b", true, false},
                          {"a", false, false}, {"b", false, true}, {"a", true, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        tavo.key(step.key);
        auto shows = [&](const Screenshot& s) {
            return (s.at(800, 479) == color_a) == step.a_shown &&
                   (s.at(800, 239) == color_b) == step.b_shown;
        };
        const Screenshot s = tavo.wait_for_picture(shows, 10);
        EXPECT_TRUE(shows(s));
        // Hidden graphs leave black behind; legend and axes stay.
        if (!step.a_shown) {
            EXPECT_EQ(s.at(800, 479), 0u);
        }
        EXPECT_TRUE(legend_drawn(s));
        EXPECT_TRUE(row_is(s, 319, 0, 1023, white));
    }
    tavo.key("q");
    EXPECT_EQ(tavo.wait_exit(), 0);
}

struct AxisPlacement {
    const char* name;
    std::string file;
    int time_line_row;     // -1: not checked
    int value_line_column; // -1: not checked
};

TEST(Chart, AxesStayOnScreenWhenZeroIsOffTheChart) {
    const AxisPlacement cases[] = {
        // Value 0 below the chart: the line as low as its numbers allow.
        {"all positive", "t V1 V2\n-1 1 2\n2 5 3\n", 15, 341},
        {"minimum exactly 0", "t V1 V2\n-1 0 2\n2 5 3\n", 15, 341},
        {"1000 to 1001", "t V1 V2\n-1 1000 1000.5\n2 1001 1000.25\n", 15, 341},
        // Value 0 above the chart: 35 rows below the top.
        {"all negative", "t V1 V2\n-1 -1 -2\n2 -5 -3\n", 605, 341},
        // Time 0 left of the chart: the leftmost column.
        {"times after 0", "t V1 V2\n10 -1 1\n20 1 -1\n", -1, 0},
        // Time 0 right of the chart: the numbers still fit right of the line.
        {"times before 0", "t V1 V2\n-20 -1 1\n-10 1 -1\n", -1, 939},
    };
    XServer x;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TavoRun tavo(x, c.file);
        ASSERT_NE(tavo.wait_for_window(), 0u);
        const Screenshot s = tavo.wait_for_picture(shows_both_graphs);
        if (c.time_line_row >= 0) {
            // Across the window, but under the legend, which lies over the axes.
            const int end = c.time_line_row >= 560 ? 859 : 1023;
            EXPECT_TRUE(row_is(s, c.time_line_row, 0, end, white));
            // The time numbers lie under the line, on screen.
            EXPECT_GT(count_in(s, 120, c.time_line_row - 14, 1000, c.time_line_row - 2, white), 50);
        }
        if (c.value_line_column >= 0) {
            EXPECT_TRUE(column_is(s, c.value_line_column, 0, 639, white));
        }
        tavo.key("q");
        EXPECT_EQ(tavo.wait_exit(), 0);
        EXPECT_EQ(tavo.out().find("ERROR"), std::string::npos);
    }
}

TEST(Chart, NoPixelRefusedForAnyLoaderFixture) {
    XServer x;
    int files = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(TAVO_SOURCE_DIR) + "/tests/fixtures")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("load_", 0) != 0) continue;
        SCOPED_TRACE(name);
        ++files;
        TavoRun tavo(x, read_source_file("tests/fixtures/" + name));
        ASSERT_NE(tavo.wait_for_window(), 0u);
        // The legend is drawn whatever the file held.
        tavo.wait_for_picture([](const Screenshot& s) { return s.count(color_b) > 0; });
        tavo.key("q");
        EXPECT_EQ(tavo.wait_exit(), 0);
        EXPECT_EQ(tavo.out().find("ERROR"), std::string::npos) << tavo.out();
        EXPECT_EQ(tavo.err(), "");
    }
    EXPECT_GT(files, 10);
}

} // namespace
