#include "chart_picture.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Exploring a measurement with the mouse and keys, as a user does: real
// wheel turns, drags and keys through xdotool, read back from screenshots.

namespace {

constexpr int width = 1024, height = 640;

// 400 samples at times 10 .. 19.975 s of a slow sine between 20 and 80 V, and
// a line. Time 0 lies left of the chart and value 0 below it, so the axes sit
// at the left and bottom edges with their numbers, and the legend in the
// top-right corner: the region graph_region() holds nothing but the graphs.
std::string sine_file() {
    std::string text = "t V1 V2\n";
    for (int i = 0; i < 400; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "%.3f %.4f %.4f\n", 10 + i * 0.025,
                      50 + 30 * std::sin(i / 20.0), 20 + i * 0.15);
        text += line;
    }
    return text;
}
struct Region {
    int x0, y0, x1, y1; // inclusive, chart coordinates
};
constexpr Region graph_region{70, 45, 1000, 575};

// The chart's pixel rule, worked out here on its own: a span low..high over
// n pixels puts value v on trunc((v - low) * s), s = (n - 1) / (high - low)
// as a float, one float step up where rounding would put `high` short of the
// last pixel.
float scale_of(int pixels, double low, double high) {
    const double span = high - low;
    float s = static_cast<float>((pixels - 1) / span);
    if (span * s < pixels - 1) s = std::nextafter(s, std::numeric_limits<float>::max());
    return s;
}
int position(double v, double low, float s) {
    return static_cast<int>((v - low) * s);
}

struct Span2 {
    double low, high;
};

// The wheel halves the span; the data at the middle of the pointer's pixel
// stays at the middle of that pixel.
Span2 halved_about(Span2 span, int pixels, int pixel) {
    const double anchor =
        span.low + (pixel + 0.5) / static_cast<double>(scale_of(pixels, span.low, span.high));
    const double w = (span.high - span.low) / 2;
    const double low = anchor - (pixel + 0.5) / static_cast<double>(scale_of(pixels, 0.0, w));
    return {low, low + w};
}

// Every segment of the polyline by Bresenham's rule (the end point left out,
// the minor coordinate waiting at err = 0), and the last sample's pixel.
std::set<std::pair<int, int>> polyline(const std::vector<std::pair<double, float>>& samples,
                                       Span2 t, Span2 v) {
    const float xs = scale_of(width, t.low, t.high), ys = scale_of(height, v.low, v.high);
    std::set<std::pair<int, int>> pixels;
    std::vector<std::pair<long, long>> points;
    for (const auto& [time, value] : samples)
        points.push_back({position(time, t.low, xs), position(value, v.low, ys)});
    for (std::size_t i = 1; i < points.size(); ++i) {
        long x0 = points[i - 1].first, y0 = points[i - 1].second;
        long x1 = points[i].first, y1 = points[i].second;
        const bool steep = std::labs(y1 - y0) >= std::labs(x1 - x0);
        if (steep) {
            std::swap(x0, y0);
            std::swap(x1, y1);
        }
        const long xstep = x1 >= x0 ? 1 : -1, ystep = y1 >= y0 ? 1 : -1;
        const long dx = std::labs(x1 - x0), dy = std::labs(y1 - y0);
        long err = 2 * dy - dx;
        for (long x = x0, y = y0; x != x1; x += xstep) {
            pixels.insert(steep ? std::pair<int, int>(y, x) : std::pair<int, int>(x, y));
            if (err > 0) {
                err += 2 * dy - 2 * dx;
                y += ystep;
            } else {
                err += 2 * dy;
            }
        }
    }
    pixels.insert(points.back());
    return pixels;
}

std::vector<std::pair<double, float>> first_channel() {
    std::vector<std::pair<double, float>> s;
    const std::string text = sine_file();
    std::size_t at = text.find('\n') + 1;
    while (at < text.size()) {
        double t;
        float a, b;
        std::sscanf(text.c_str() + at, "%lf %f %f", &t, &a, &b);
        s.push_back({t, a});
        at = text.find('\n', at) + 1;
    }
    return s;
}

// "" when the screenshot's graph-a pixels in the region are exactly `want`'s.
std::string compare_graph(const Screenshot& s, const std::set<std::pair<int, int>>& want,
                          Region r) {
    int missing = 0, extra = 0;
    std::string first;
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) {
            const bool is = s.at(x, y) == color_a, should = want.count({x, y}) > 0;
            if (is == should) continue;
            (is ? extra : missing)++;
            if (first.empty())
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") " +
                        (is ? "drawn" : "missing");
        }
    if (!missing && !extra) return "";
    return std::to_string(missing) + " missing, " + std::to_string(extra) + " extra, first " +
           first;
}

// The y of xdotool (from the top) for a chart row.
int from_top(int row) {
    return height - 1 - row;
}

class Explore : public testing::Test {
protected:
    void SetUp() override {
        tavo = std::make_unique<TavoRun>(x, sine_file());
        window = tavo->wait_for_window();
        ASSERT_NE(window, 0u);
        first = tavo->wait_for_picture(
            [](const Screenshot& s) { return graph_pixels(s, color_a) > 100; });
        ASSERT_GT(graph_pixels(first, color_a), 100);
        w = std::to_string(window);
        ASSERT_EQ(tavo->xdotool("windowfocus --sync " + w), 0);
    }
    void TearDown() override {
        if (!tavo) return; // the test ended it
        tavo->key("q");
        EXPECT_EQ(tavo->wait_exit(), 0);
        EXPECT_EQ(tavo->out(), banner + "Goodbye!\n");
    }
    // Moves the pointer to chart column x, row y, inside the window.
    std::string to(int x, int y) const {
        return "mousemove --window " + w + " " + std::to_string(x) + " " +
               std::to_string(from_top(y)) + " ";
    }
    // The pointer leaves the window: readout and outlines go.
    void leave() { ASSERT_EQ(tavo->xdotool("mousemove 1270 790"), 0); }

    XServer x;
    std::unique_ptr<TavoRun> tavo;
    XWindow window = 0;
    std::string w;
    Screenshot first;
};

TEST_F(Explore, ZoomedViewIsDrawnExactlyAsItsSamplesLieInIt) {
    tavo->key("b");                                        // graph a alone
    ASSERT_EQ(tavo->xdotool(to(400, 300) + "click 4"), 0); // wheel up: zoom time in
    leave();
    const Span2 whole_t{10, 19.975}, whole_v{20, 80};
    const Span2 t = halved_about(whole_t, width, 400);
    const auto want = polyline(first_channel(), t, whole_v);
    const Screenshot s = tavo->wait_for_picture(
        [&](const Screenshot& s) { return compare_graph(s, want, graph_region).empty(); }, 10);
    EXPECT_EQ(compare_graph(s, want, graph_region), "");
    if (HasFailure()) s.save_png(picture_path("explore_zoomed.png"));

    // Shift+wheel: the value range, about the pointer's row.
    ASSERT_EQ(tavo->xdotool(to(400, 200) + "keydown shift click 4 keyup shift"), 0);
    leave();
    const Span2 v = halved_about(whole_v, height, 200);
    const auto want_v = polyline(first_channel(), t, v);
    const Screenshot sv = tavo->wait_for_picture(
        [&](const Screenshot& s) { return compare_graph(s, want_v, graph_region).empty(); }, 10);
    EXPECT_EQ(compare_graph(sv, want_v, graph_region), "");
    if (HasFailure()) sv.save_png(picture_path("explore_zoomed_values.png"));

    // The README's second picture: this view with both graphs and the readout.
    if (const char* docs = std::getenv("TAVO_UPDATE_SCREENSHOT"); docs && *docs == '1') {
        tavo->key("b");
        ASSERT_EQ(tavo->xdotool(to(600, 300) + to(612, 300)), 0);
        const Screenshot readout = tavo->wait_for_picture(
            [](const Screenshot& s) { return count_in(s, 10, 600, 300, 630, white) > 50; }, 10);
        readout.save_png(std::string(TAVO_SOURCE_DIR) + "/docs/zoomed.png");
        leave();
    }
}

TEST_F(Explore, ResetAfterZoomPanBoxAndFitGivesTheFirstPictureBack) {
    ASSERT_EQ(tavo->xdotool(to(500, 300) + "click 4 click 4 click 5"), 0);
    ASSERT_EQ(
        tavo->xdotool(to(600, 300) + "mousedown 1 " + to(550, 280) + to(450, 250) + "mouseup 1"),
        0);
    ASSERT_EQ(
        tavo->xdotool(to(200, 100) + "mousedown 3 " + to(400, 300) + to(700, 500) + "mouseup 3"),
        0);
    tavo->key("f");
    tavo->key("Right");
    tavo->key("Up");
    tavo->key("plus");
    leave();
    const Screenshot changed =
        tavo->wait_for_picture([&](const Screenshot& s) { return s.rows != first.rows; }, 10);
    ASSERT_NE(changed.rows, first.rows);
    tavo->key("r");
    const Screenshot back =
        tavo->wait_for_picture([&](const Screenshot& s) { return s.rows == first.rows; }, 10);
    EXPECT_TRUE(back.rows == first.rows) << "r gives the first picture back";
    if (HasFailure()) back.save_png(picture_path("explore_reset.png"));

    tavo->key("minus"); // nothing wider than the whole file: no change
    tavo->key("Left");  // nor left of it
    ASSERT_EQ(tavo->xdotool(to(500, 300) + "click 4"), 0);
    tavo->key("Home");
    leave();
    const Screenshot home =
        tavo->wait_for_picture([&](const Screenshot& s) { return s.rows == first.rows; }, 10);
    EXPECT_TRUE(home.rows == first.rows) << "and so does Home";
}

int grey_rows(const Screenshot& s, int column) {
    int n = 0;
    for (int y = 0; y < s.h; ++y) n += s.at(column, y) == 0x808080;
    return n;
}

TEST_F(Explore, ReadoutFollowsThePointerAndGoesWhenItLeaves) {
    EXPECT_EQ(grey_rows(first, 300), 0);
    ASSERT_EQ(tavo->xdotool(to(300, 200)), 0);
    ASSERT_EQ(tavo->xdotool(to(310, 200)), 0);
    auto readout_at = [](int column) {
        return [column](const Screenshot& s) {
            // The line over the graphs, and white text in the top-left corner.
            return grey_rows(s, column) > 400 && count_in(s, 10, 600, 300, 630, white) > 50;
        };
    };
    Screenshot s = tavo->wait_for_picture(readout_at(310), 10);
    EXPECT_TRUE(readout_at(310)(s));
    EXPECT_EQ(grey_rows(s, 300), 0);
    ASSERT_EQ(tavo->xdotool(to(700, 200)), 0);
    s = tavo->wait_for_picture(readout_at(700), 10);
    EXPECT_TRUE(readout_at(700)(s));
    EXPECT_EQ(grey_rows(s, 310), 0);
    leave();
    s = tavo->wait_for_picture([&](const Screenshot& s) { return s.rows == first.rows; }, 10);
    EXPECT_TRUE(s.rows == first.rows) << "the readout goes with the pointer";
}

TEST_F(Explore, ResizedWindowIsLaidOutForItsNewSize) {
    ASSERT_EQ(tavo->xdotool("windowsize --sync " + w + " 800 500"), 0);
    const Screenshot s = tavo->wait_for_picture(
        [](const Screenshot& s) {
            return s.w == 800 && s.h == 500 && s.at(799, 15) == white && legend_at(s, 800, 500);
        },
        10);
    ASSERT_EQ(s.w, 800);
    ASSERT_EQ(s.h, 500);
    // The time axis line on row 15 across the new width, the legend in the new
    // top-right corner, the graphs within.
    for (int x = 0; x < 800; x += 40) EXPECT_EQ(s.at(x, 15), white) << x;
    EXPECT_TRUE(legend_at(s, 800, 500));
    EXPECT_GT(graph_pixels(s, color_a), 100);
    if (HasFailure()) s.save_png(picture_path("explore_resized.png"));
}

// u after two zooms shows the first zoom again, u again the whole file, and
// Shift+u the first zoom once more.
TEST_F(Explore, UGoesBackThroughTheZoomsAndShiftUForward) {
    // The picture once it stays as it is: SDL 1.2's compatibility layer may
    // show the parts of one update a frame apart.
    auto settled = [&](const std::function<bool(const Screenshot&)>& done) {
        Screenshot s = tavo->wait_for_picture(done, 10);
        for (int tries = 0; tries < 20; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            Screenshot again = tavo->screenshot();
            if (again.rows == s.rows) break;
            s = std::move(again);
        }
        return s;
    };
    ASSERT_EQ(tavo->xdotool(to(400, 300) + "click 4"), 0);
    leave();
    const Screenshot once = settled([&](const Screenshot& s) { return s.rows != first.rows; });
    ASSERT_NE(once.rows, first.rows);
    ASSERT_EQ(tavo->xdotool(to(700, 300) + "click 4"), 0);
    leave();
    const Screenshot twice =
        settled([&](const Screenshot& s) { return s.rows != first.rows && s.rows != once.rows; });
    ASSERT_NE(twice.rows, once.rows);
    const std::pair<const char*, const Screenshot*> steps[] = {
        {"u", &once}, {"BackSpace", &first}, {"shift+u", &once}};
    for (const auto& [key, want] : steps) {
        SCOPED_TRACE(key);
        ASSERT_EQ(tavo->xdotool(std::string("key ") + key), 0);
        const Screenshot s =
            tavo->wait_for_picture([&](const Screenshot& s) { return s.rows == want->rows; }, 10);
        EXPECT_TRUE(s.rows == want->rows);
    }
}

// h lists the keys over the chart in a white frame; q then closes the list
// and does not quit.
TEST_F(Explore, HListsTheKeysAndAnyKeyClosesTheList) {
    leave();
    tavo->key("h");
    // The frame's top and bottom edges: long white runs across the middle
    // of the chart, above the time axis's line (row 15), where the sine file
    // draws no white.
    auto frame_shown = [](const Screenshot& s) {
        int rows = 0;
        for (int y = 17; y < 640; ++y) rows += count_in(s, 300, y, 700, y, white) > 350;
        return rows == 2;
    };
    const Screenshot listed = tavo->wait_for_picture(frame_shown, 10);
    EXPECT_TRUE(frame_shown(listed));
    EXPECT_EQ(count_in(first, 300, 60, 700, 580, white), 0);
    EXPECT_GT(count_in(listed, 300, 60, 700, 580, white), 2000) << "its lines of text";
    if (HasFailure() || std::getenv("TAVO_KEEP_PICTURES"))
        listed.save_png(picture_path("explore_help.png"));
    tavo->key("q");
    const Screenshot closed =
        tavo->wait_for_picture([&](const Screenshot& s) { return s.rows == first.rows; }, 10);
    EXPECT_TRUE(closed.rows == first.rows) << "closed, and still running";
}

// A pair of cursors set with a real Shift+left drag measures the file's own
// samples between them: p prints the box, whose count and mean are those of
// the samples of the file whose times lie between the cursors' columns.
TEST_F(Explore, PPrintsTheStatisticsOfTheSamplesBetweenTheCursors) {
    ASSERT_EQ(tavo->xdotool("keydown shift " + to(300, 300) + "mousedown 1 " + to(450, 300) +
                            to(600, 300) + "mouseup 1 keyup shift"),
              0);
    tavo->key("p");
    std::string printed;
    for (int tries = 0; tries < 200 && printed.find("V2") == std::string::npos; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        printed = tavo->out();
    }
    const float s = scale_of(width, 10, 19.975);
    const double t1 = 10 + 300.5 / s, t2 = 10 + 600.5 / s;
    double sum = 0;
    int n = 0;
    for (const auto& [t, v] : first_channel())
        if (t >= t1 && t <= t2) {
            sum += v;
            ++n;
        }
    char mean[32];
    std::snprintf(mean, sizeof mean, "%.6g", sum / n);
    const std::size_t a = printed.find("\nV1");
    ASSERT_NE(a, std::string::npos) << printed;
    const std::string stats = printed.substr(printed.find('\n', a + 1) + 1);
    EXPECT_EQ(stats.rfind("  n = " + std::to_string(n) + "   ", 0), 0u) << printed;
    EXPECT_NE(stats.find(std::string("mean ") + mean + "   "), std::string::npos) << mean << "\n"
                                                                                  << printed;
    tavo->key("Escape"); // for TearDown's last line
    tavo->key("q");
    EXPECT_EQ(tavo->wait_exit(), 0);
    EXPECT_EQ(tavo->out().substr(tavo->out().size() - 9), "Goodbye!\n");
    tavo.reset();
}

// v gives each graph a range of its own, b's axis at the right edge; v
// again one shared range, and the first picture.
TEST_F(Explore, VGivesEachGraphItsOwnRangeAndBack) {
    leave();
    const int line = width - 1 - 15; // b's axis line, 15 columns in from the right edge
    auto right_axis = [line](const Screenshot& s) {
        return count_in(s, line, 100, line, 540, white) == 441;
    };
    EXPECT_FALSE(right_axis(first));
    tavo->key("v");
    const Screenshot own = tavo->wait_for_picture(right_axis, 10);
    EXPECT_TRUE(right_axis(own));
    if (HasFailure()) own.save_png(picture_path("explore_own_scales.png"));
    tavo->key("v");
    const Screenshot back =
        tavo->wait_for_picture([&](const Screenshot& s) { return s.rows == first.rows; }, 10);
    EXPECT_TRUE(back.rows == first.rows);
}

// l gives a logarithmic value axis, the picture --log draws of the file; u
// goes back to the linear one.
TEST_F(Explore, LSwitchesALogarithmicAxisAndUGoesBack) {
    leave();
    TavoRun png(x, sine_file(), {.args = {"--log", "--png", "out.png"}, .display = false});
    ASSERT_EQ(png.wait_exit(), 0);
    const Screenshot want = png_pixels(png.folder() + "/out.png");
    EXPECT_FALSE(want.rows == first.rows);
    tavo->key("l");
    const Screenshot log =
        tavo->wait_for_picture([&](const Screenshot& s) { return s.rows == want.rows; }, 10);
    EXPECT_TRUE(log.rows == want.rows);
    if (HasFailure()) log.save_png(picture_path("explore_log.png"));
    tavo->key("u");
    const Screenshot back =
        tavo->wait_for_picture([&](const Screenshot& s) { return s.rows == first.rows; }, 10);
    EXPECT_TRUE(back.rows == first.rows);
}

// Rows of a column in a cursor's colour: its line, where no text covers it.
int rows_in(const Screenshot& s, int column, std::uint32_t ink) {
    int n = 0;
    for (int y = 0; y < s.h; ++y) n += s.at(column, y) == ink;
    return n;
}
constexpr std::uint32_t cursor_one = 0xFF9F1C, cursor_two = 0x2EC4F0;

// Cursors with a real mouse and keys: Shift+left drag sets both, c hides and
// shows them, a drag on a line moves it, Escape removes them; Escape during
// a box drag leaves the view as it was.
TEST_F(Explore, CursorsAreSetMovedHiddenAndRemoved) {
    ASSERT_EQ(tavo->xdotool("keydown shift " + to(300, 300) + "mousedown 1 " + to(450, 300) +
                            to(600, 300) + "mouseup 1 keyup shift"),
              0);
    leave();
    auto lines_at = [](int one, int two) {
        return [one, two](const Screenshot& s) {
            return rows_in(s, one, cursor_one) > 400 && rows_in(s, two, cursor_two) > 400;
        };
    };
    Screenshot s = tavo->wait_for_picture(lines_at(300, 600), 10);
    EXPECT_TRUE(lines_at(300, 600)(s));
    if (HasFailure()) s.save_png(picture_path("explore_cursors.png"));

    tavo->key("c");
    s = tavo->wait_for_picture([&](const Screenshot& s) { return s.rows == first.rows; }, 10);
    EXPECT_TRUE(s.rows == first.rows) << "c hides them";
    tavo->key("c");
    ASSERT_EQ(
        tavo->xdotool(to(601, 200) + "mousedown 1 " + to(650, 200) + to(700, 200) + "mouseup 1"),
        0);
    leave();
    s = tavo->wait_for_picture(lines_at(300, 700), 10);
    EXPECT_TRUE(lines_at(300, 700)(s)) << "cursor 2 dragged along";
    EXPECT_EQ(rows_in(s, 600, cursor_two), 0);

    // (TavoRun::key clears the modifiers, and with them the button held.)
    ASSERT_EQ(tavo->xdotool(to(200, 100) + "mousedown 3 " + to(400, 300) + to(700, 500) +
                            "key Escape mouseup 3"),
              0);
    leave();
    s = tavo->wait_for_picture([&](const Screenshot& s) { return s.rows == first.rows; }, 10);
    EXPECT_TRUE(s.rows == first.rows) << "the cursors gone, and no zoom to the box";
    if (HasFailure()) s.save_png(picture_path("explore_cursors_escaped.png"));
}

} // namespace

namespace {

// Seconds since 1970 a microsecond apart: the wheel zooms in until a couple
// of samples fill the chart's width.
TEST(ExploreEpoch, MicrosecondStepsZoomToSingleSamples) {
    std::string text = "t V1 V2\n";
    for (int i = 0; i < 1000; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "%.6f %d %d\n", 1700000000 + i * 1e-6, i, 2 * i);
        text += line;
    }
    XServer x;
    TavoRun tavo(x, text);
    const XWindow window = tavo.wait_for_window();
    ASSERT_NE(window, 0u);
    const Screenshot first =
        tavo.wait_for_picture([](const Screenshot& s) { return graph_pixels(s, color_a) > 100; });
    // The rows graph a takes, and in how many columns.
    auto rows_and_columns = [](const Screenshot& s) {
        int low = s.h, high = -1;
        std::set<int> columns;
        for (int y = graph_region.y0; y <= graph_region.y1; ++y)
            for (int x = graph_region.x0; x <= graph_region.x1; ++x)
                if (s.at(x, y) == color_a) {
                    low = std::min(low, y);
                    high = std::max(high, y);
                    columns.insert(x);
                }
        return std::pair<int, std::size_t>(high - low + 1, columns.size());
    };
    EXPECT_GT(rows_and_columns(first).first, 200) << "the whole file: a diagonal";
    const std::string w = std::to_string(window);
    ASSERT_EQ(tavo.xdotool("windowfocus --sync " + w), 0);
    ASSERT_EQ(tavo.xdotool("mousemove --window " + w +
                           " 512 320 click --repeat 40 --delay 20 4 "
                           "mousemove 1270 790"),
              0);
    const Screenshot zoomed = tavo.wait_for_picture([&](const Screenshot& s) {
        const auto [rows, columns] = rows_and_columns(s);
        return rows <= 4 && columns > 800;
    });
    const auto [rows, columns] = rows_and_columns(zoomed);
    EXPECT_LE(rows, 4) << "a sample or two: a flat line";
    EXPECT_GT(columns, 800u) << "across the chart";
    if (HasFailure()) zoomed.save_png(picture_path("explore_microseconds.png"));
    tavo.key("q");
    EXPECT_EQ(tavo.wait_exit(), 0);
}

} // namespace
