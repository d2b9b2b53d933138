#include "window/Tavo.h"

#include "app/Console.h"
#include "chart/geometry.h"
#include "items/raster.h"
#include "support/sdl_events.h"
#include "support/surfaces.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The chart window on the dummy screen: reading the file, the console's
// words, the window, made in that order as the program makes them.
struct Window {
    Loader loader;
    Console console;
    Tavo tavo;
    explicit Window(const std::string& path, int w = 1024, int h = 640, ReadOptions reading = {})
        : loader(path, std::move(reading)), console(path),
          tavo(*Screen::open(w, h), loader, console, path) {}
};

// The window with events queued before it runs, keeping what it wrote on
// standard output.
class TavoRun : public testing::Test {
protected:
    void SetUp() override {
        SDL_Event stale;
        while (SDL_PollEvent(&stale)) {
        }
        // Test processes may run side by side: a folder each.
        char pattern[] = "/tmp/tavo-window-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/TAVO.DAT";
        write(small_file);
    }
    void TearDown() override {
        SDL_Event stale;
        while (SDL_PollEvent(&stale)) {
        }
        std::remove(path.c_str());
        rmdir(folder.c_str());
    }

    void write(const std::string& text) const {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    static void queue_key(SDLKey key, Uint8 type = SDL_KEYDOWN) {
        SDL_Event e = key_event(key, type == SDL_KEYDOWN);
        SDL_PushEvent(&e);
    }
    static void queue(Uint8 type) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    }
    // SDL's mouse coordinates: y counted from the top.
    static void queue_button(Uint8 button, bool down, int x, int y_from_top) {
        SDL_Event e = button_event(button, down, x, y_from_top);
        SDL_PushEvent(&e);
    }
    static void queue_motion(int x, int y_from_top) {
        SDL_Event e = motion_event(x, y_from_top);
        SDL_PushEvent(&e);
    }

    // Runs the window over the queued events and q; how it ended and what
    // it printed meanwhile.
    std::pair<Tavo::Ending, std::string> run(Tavo& window) {
        queue_key(SDLK_q);
        testing::internal::CaptureStdout();
        const Tavo::Ending ending = window.run();
        return {ending, testing::internal::GetCapturedStdout()};
    }
    // Handles the queued events and draws what they changed.
    static void step(Tavo& window) { ASSERT_NE(window.step(), Tavo::Step::ended); }
    std::string load(Tavo& window) {
        testing::internal::CaptureStdout();
        window.wait_for_data();
        return testing::internal::GetCapturedStdout();
    }

    const std::string small_file = "t V1 V2\n0 0.5 -1.25\n0.5 0.75 -1\n1 1.5 -0.5\n";
    std::string folder;
    std::string path;
};

TEST_F(TavoRun, QuitKeyEndsTheLoopAndTheRestWaits) {
    Window w(path);
    load(w.tavo);
    queue_key(SDLK_q);
    queue_key(SDLK_a); // behind q: never read
    EXPECT_EQ(run(w.tavo), std::pair(Tavo::Ending::quit, std::string()));
    EXPECT_TRUE(w.tavo.get_chart().get_plot_a().is_visible());
}

TEST_F(TavoRun, ClosingTheWindowEndsTheLoop) {
    Window w(path);
    queue(SDL_QUIT);
    testing::internal::CaptureStdout();
    EXPECT_EQ(w.tavo.run(), Tavo::Ending::quit); // also before anything is loaded
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(TavoRun, KeysToggleTheirOwnSeriesOnly) {
    struct Case {
        std::vector<SDLKey> keys;
        bool a_visible, b_visible;
    };
    const Case cases[] = {
        {{SDLK_a}, false, true},
        {{SDLK_b}, true, false},
        {{SDLK_a, SDLK_a}, true, true},
        {{SDLK_a, SDLK_b, SDLK_b, SDLK_b}, false, false},
        {{SDLK_x, SDLK_RETURN, SDLK_LSHIFT}, true, true},
    };
    for (const auto& c : cases) {
        Window w(path);
        // Keys typed while the file is read are kept.
        for (SDLKey k : c.keys) queue_key(k);
        queue_key(SDLK_a, SDL_KEYUP); // releases are no presses
        queue(SDL_ACTIVEEVENT);
        EXPECT_EQ(run(w.tavo).first, Tavo::Ending::quit);
        EXPECT_EQ(w.tavo.get_chart().get_plot_a().is_visible(), c.a_visible);
        EXPECT_EQ(w.tavo.get_chart().get_plot_b().is_visible(), c.b_visible);
    }
}

struct LoadCase {
    const char* name;
    const char* text;
    std::size_t samples;
    Span values;         // the whole file's value range, and so the first view's
    Span times;          // the whole file's time span
    std::string console; // with @ for the file name
    std::string notice;  // written in the chart, with @ for the file name
};

TEST_F(TavoRun, LoadsBothChannelsOnOneScale) {
    const LoadCase cases[] = {
        {"two channels",
         "t V1 V2\n0 0.5 -1.25\n0.5 0.75 -1\n1 1.5 -0.5\n",
         3,
         {-1.25, 1.5},
         {0, 1},
         "",
         ""},
        {"no final line feed",
         "t V1 V2\n0 0.5 -1.25\n0.5 0.75 -1\n1 1.5 -0.5",
         3,
         {-1.25, 1.5},
         {0, 1},
         "",
         ""},
        {"0 is not added", "t V1 V2\n0 2 3\n1 5 4\n", 2, {2, 5}, {0, 1}, "", ""},
        {"times going back", "t V1 V2\n2 1 2\n0 3 4\n1 5 6\n", 3, {1, 6}, {0, 2}, "", ""},
        // Empty ranges are widened before anything divides by them.
        {"all values equal", "t V1 V2\n0 5 5\n1 5 5\n", 2, {4.95f, 5.05f}, {0, 1}, "", ""},
        {"one sample", "t V1 V2\n3 -1 1\n", 1, {-1, 1}, {2.97, 3.03}, "", ""},
        {"epoch seconds keep their precision",
         "t V1 V2\n1700000000.5 1 2\n1700000010.25 2 3\n",
         2,
         {1, 3},
         {1700000000.5, 1700000010.25},
         "",
         ""},
        {"stopped early",
         "t V1 V2\n0 1 2\n1 1,5 3\n",
         1,
         {1, 2},
         {-1, 1},
         "Stopped reading @ at line 3: not a number\n",
         "Stopped reading @ at line 3: not a number"},
        {"a date is not a number",
         "t V1 V2\n0 1 2\n2024-01-05 1 2\n",
         1,
         {1, 2},
         {-1, 1},
         "Stopped reading @ at line 3: not a number\n",
         "Stopped reading @ at line 3: not a number"},
        {"empty", "", 0, {0, 1}, {0, 1}, "No samples in @\n", "No samples in @"},
        {"nothing readable",
         "t V1 V2\n1x 1 2\n",
         0,
         {0, 1},
         {0, 1},
         "Stopped reading @ at line 2: not a number (column 1: \"1x\")\nNo samples in @\n",
         "Stopped reading @ at line 2: not a number (column 1: \"1x\")"},
    };
    auto named = [this](std::string text) {
        for (auto at = text.find('@'); at != std::string::npos; at = text.find('@'))
            text.replace(at, 1, path);
        return text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.text);
        Window w(path);
        EXPECT_EQ(load(w.tavo), named(c.console));
        const Chart& chart = w.tavo.get_chart();
        const Navigator& whole = chart.navigator();
        EXPECT_EQ(chart.data().size(), c.samples);
        EXPECT_EQ(chart.get_plot_a().get_count(), static_cast<int>(c.samples));
        EXPECT_EQ(chart.get_plot_b().get_count(), static_cast<int>(c.samples));
        EXPECT_FLOAT_EQ(static_cast<float>(whole.whole(Dimension::value).low),
                        static_cast<float>(c.values.low));
        EXPECT_FLOAT_EQ(static_cast<float>(whole.whole(Dimension::value).high),
                        static_cast<float>(c.values.high));
        EXPECT_DOUBLE_EQ(whole.whole(Dimension::time).low, c.times.low);
        EXPECT_DOUBLE_EQ(whole.whole(Dimension::time).high, c.times.high);
        EXPECT_TRUE(whole.shows_whole(Dimension::time) && whole.shows_whole(Dimension::value));
        EXPECT_EQ(chart.notice_text(), named(c.notice));
        EXPECT_EQ(chart.get_plot_a().get_name(), "V1");
        EXPECT_EQ(chart.get_plot_b().get_name(), "V2");
        // One array of times for both channels.
        EXPECT_EQ(chart.data().channel(0).times, chart.data().channel(1).times);
        // A table ("x" is no number of the original format) has no unit.
        const bool table = w.tavo.file_layout().format == Description::Format::table;
        EXPECT_EQ(chart.get_value_axis().get_label(), table ? "" : "[V]");
        EXPECT_EQ(chart.get_time_axis().get_label(), table ? "t" : "tid (s)");
        EXPECT_EQ(run(w.tavo), std::pair(Tavo::Ending::quit, std::string()));
    }
}

// A file that cannot be read, and columns asked for that it has not (a usage
// error, as with --png), each end the window with its own ending.
TEST_F(TavoRun, UnreadableFileEndsTheWindowAndLeavesTheWordsToItsCaller) {
    write("time,CH1,CH2\n0,1,2\n1,2,3\n");
    const struct {
        const char* name;
        std::string file;
        ColumnChoice columns;
        Tavo::Ending ending;
        std::string asked; // the column named in bad_choice()
    } cases[] = {
        {"missing file", folder + "/no_such.dat", {}, Tavo::Ending::read_failed, ""},
        {"no such column", path, {"0", "F", "", true}, Tavo::Ending::bad_columns, "F"},
        {"the time as a channel",
         path,
         {"time", "time", "", true},
         Tavo::Ending::bad_columns,
         "time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadOptions reading;
        reading.columns = c.columns;
        Window w(c.file, 1024, 640, reading);
        testing::internal::CaptureStdout();
        EXPECT_EQ(w.tavo.run(), c.ending);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        if (c.ending == Tavo::Ending::bad_columns) {
            EXPECT_EQ(w.tavo.bad_choice().asked, c.asked);
            EXPECT_EQ(w.tavo.file_layout().column_labels().size(), 3u);
        }
    }
}

// The screen as 0x00RRGGBB pixels in chart coordinates.
std::vector<Uint32> screen_pixels() {
    SDL_Surface* s = SDL_GetVideoSurface();
    std::vector<Uint32> out;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const auto* row = static_cast<const Uint8*>(s->pixels) + (s->h - 1 - y) * s->pitch;
            out.push_back(reinterpret_cast<const Uint32*>(row)[x] & 0xFFFFFF);
        }
    return out;
}

// 1001 samples at times 0, 0.001, ..., 1 of a sine and a line.
std::string sine_file() {
    std::string text = "t V1 V2\n";
    for (int i = 0; i <= 1000; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%.3f %.4f %.4f\n", i / 1000.0, std::sin(i / 50.0),
                      i / 1000.0);
        text += line;
    }
    return text;
}

TEST_F(TavoRun, WheelZoomsTimeAboutThePointerAndShiftWheelTheValues) {
    write(sine_file());
    Window w(path);
    load(w.tavo);
    const View& view = w.tavo.get_chart().view();
    const Navigator& navigator = w.tavo.get_chart().navigator();
    const int column = 300, row = 400; // chart coordinates
    const double t = view.time().at(column), v = view.value().at(row);
    const double width = view.time().span().high - view.time().span().low;

    queue_button(SDL_BUTTON_WHEELUP, true, column, 639 - row);
    step(w.tavo);
    EXPECT_DOUBLE_EQ(view.time().span().high - view.time().span().low, width / 2);
    EXPECT_EQ(view.time().pixel_of(t), column);
    EXPECT_EQ(navigator.whole(Dimension::value).low, view.value().span().low); // values untouched

    queue_key(SDLK_LSHIFT);
    queue_button(SDL_BUTTON_WHEELUP, true, column, 639 - row);
    queue_key(SDLK_LSHIFT, SDL_KEYUP);
    const double height = view.value().span().high - view.value().span().low;
    step(w.tavo);
    EXPECT_DOUBLE_EQ(view.value().span().high - view.value().span().low, height / 2);
    EXPECT_EQ(view.value().pixel_of(v), row);
    EXPECT_DOUBLE_EQ(view.time().span().high - view.time().span().low, width / 2); // time untouched

    // Zooming out never goes past the whole file, and stays inside it.
    for (int i = 0; i < 3; ++i) queue_button(SDL_BUTTON_WHEELDOWN, true, 5, 100);
    step(w.tavo);
    EXPECT_EQ(view.time().span(), navigator.whole(Dimension::time));
}

TEST_F(TavoRun, DragsPanAndTheBoxZooms) {
    write(sine_file());
    Window w(path);
    load(w.tavo);
    const View& view = w.tavo.get_chart().view();
    // Half the file, in the middle: room to pan both ways.
    queue_key(SDLK_PLUS);
    step(w.tavo);
    const Span time = view.time().span(), value = view.value().span();
    const double t = view.time().at(500);
    const double time_scale = view.time().scale(), value_scale = view.value().scale();

    // A drag of 100 columns to the left moves the data left with the pointer.
    queue_button(SDL_BUTTON_LEFT, true, 500, 300);
    queue_motion(450, 300);
    queue_motion(400, 290);
    queue_button(SDL_BUTTON_LEFT, false, 400, 290);
    step(w.tavo);
    EXPECT_DOUBLE_EQ(view.time().span().low, time.low + 100 / time_scale);
    EXPECT_EQ(view.time().pixel_of(t), 400);
    EXPECT_DOUBLE_EQ(view.value().span().low, value.low - 10 / value_scale);

    // Panning stops at the whole file's ends.
    queue_button(SDL_BUTTON_LEFT, true, 10, 300);
    queue_motion(1000, 300);
    queue_button(SDL_BUTTON_LEFT, false, 1000, 300);
    step(w.tavo);
    EXPECT_EQ(view.time().span().low, w.tavo.get_chart().navigator().whole(Dimension::time).low);

    // A box from the middle of its left column to that of its right one, and
    // from its bottom row to its top row.
    const double t0 = view.time().at(200), t1 = view.time().at(600);
    const double v0 = view.value().at(639 - 500), v1 = view.value().at(639 - 100);
    queue_button(SDL_BUTTON_RIGHT, true, 200, 100);
    queue_motion(600, 500);
    queue_button(SDL_BUTTON_RIGHT, false, 600, 500);
    step(w.tavo);
    EXPECT_NEAR(view.time().span().low, t0, 1e-12);
    EXPECT_NEAR(view.time().span().high, t1, 1e-12);
    EXPECT_NEAR(view.value().span().low, v0, 1e-6);
    EXPECT_NEAR(view.value().span().high, v1, 1e-6);

    // A box narrower than 4 pixels is no zoom.
    const Span after_t = view.time().span();
    queue_button(SDL_BUTTON_RIGHT, true, 200, 100);
    queue_motion(202, 500);
    queue_button(SDL_BUTTON_RIGHT, false, 202, 500);
    step(w.tavo);
    EXPECT_EQ(view.time().span(), after_t);
}

// f: the lowest and highest value over the samples in view, of the graphs shown.
std::pair<float, float> values_in_view(const Chart& chart, std::vector<int> channels) {
    const Span t = chart.view().time().span();
    float low = 1e30f, high = -1e30f;
    for (int c : channels) {
        const Channel ch = chart.data().channel(c);
        for (std::size_t i = 0; i < ch.size; ++i) {
            if (ch.times[i] < t.low || ch.times[i] > t.high) continue;
            low = std::min(low, ch.values[i]);
            high = std::max(high, ch.values[i]);
        }
    }
    return {low, high};
}

TEST_F(TavoRun, KeysPanZoomFitAndResetToTheFirstPicture) {
    write(sine_file());
    Window w(path);
    load(w.tavo);
    step(w.tavo); // draws the first picture
    const std::vector<Uint32> first = screen_pixels();
    const Chart& chart = w.tavo.get_chart();
    const View& view = chart.view();

    queue_key(SDLK_EQUALS); // zoom in about the middle
    step(w.tavo);
    const Span half = view.time().span();
    EXPECT_DOUBLE_EQ(half.high - half.low, 0.5);
    queue_key(SDLK_RIGHT);
    step(w.tavo);
    EXPECT_NEAR(view.time().span().low, half.low + 0.05, 1e-9);
    queue_key(SDLK_UP);
    const Span v = view.value().span();
    step(w.tavo);
    EXPECT_NEAR(view.value().span().low, v.low + (v.high - v.low) / 10, 1e-6);

    queue_key(SDLK_f);
    step(w.tavo);
    const auto both = values_in_view(chart, {0, 1});
    EXPECT_EQ(view.value().span().low, both.first);
    EXPECT_EQ(view.value().span().high, both.second);
    // Only the graphs shown count.
    queue_key(SDLK_a);
    queue_key(SDLK_f);
    step(w.tavo);
    const auto b_only = values_in_view(chart, {1});
    EXPECT_NE(b_only, both);
    EXPECT_EQ(view.value().span().low, b_only.first);
    EXPECT_EQ(view.value().span().high, b_only.second);
    // With none shown there is nothing to fit to.
    queue_key(SDLK_b);
    queue_key(SDLK_f);
    step(w.tavo);
    EXPECT_EQ(view.value().span().low, b_only.first);
    queue_key(SDLK_b);
    queue_key(SDLK_a);

    queue_key(SDLK_MINUS);
    queue_key(SDLK_a);
    queue_key(SDLK_a);
    queue_key(SDLK_r);
    step(w.tavo);
    EXPECT_TRUE(screen_pixels() == first) << "r gives the first picture back";
    queue_key(SDLK_PLUS);
    queue_key(SDLK_HOME);
    step(w.tavo);
    EXPECT_TRUE(screen_pixels() == first) << "and so does Home";
}

TEST_F(TavoRun, ReadoutShowsThePointersColumnAfterThePointerMoved) {
    write("t V1 V2\n0 1 -1\n1 2.5 -2\n2 3.25 -3\n3 4 -4.125\n");
    Window w(path);
    load(w.tavo);
    step(w.tavo);
    const std::vector<Uint32> first = screen_pixels();
    auto grey_in = [&](int column) {
        const std::vector<Uint32> p = screen_pixels();
        int n = 0;
        for (int y = 0; y < 640; ++y)
            n += p[static_cast<std::size_t>(y) * 1024 + column] == Palette::readout_line;
        return n;
    };
    // The readout's text in the top-left corner: white on its black box.
    auto readout_pixels = [&] {
        const std::vector<Uint32> p = screen_pixels();
        int n = 0;
        for (int y = 600; y < 640; ++y)
            for (int x = 0; x < 300; ++x)
                n += p[static_cast<std::size_t>(y) * 1024 + x] == Palette::readout_text;
        return n;
    };
    EXPECT_EQ(grey_in(700), 0);
    const int before = readout_pixels();
    queue_motion(690, 100); // where the pointer was found: nothing until it moves
    step(w.tavo);
    EXPECT_TRUE(screen_pixels() == first);
    queue_motion(700, 100);
    step(w.tavo);
    EXPECT_GT(grey_in(700), 500);
    EXPECT_GT(readout_pixels(), before + 50);
    queue_motion(300, 100); // only the latest position is drawn
    step(w.tavo);
    EXPECT_EQ(grey_in(700), 0);
    EXPECT_GT(grey_in(300), 500);
    // The pointer leaves the window: the readout goes, the picture is the first.
    SDL_Event left{};
    left.type = SDL_ACTIVEEVENT;
    left.active.gain = 0;
    left.active.state = SDL_APPMOUSEFOCUS;
    SDL_PushEvent(&left);
    step(w.tavo);
    EXPECT_TRUE(screen_pixels() == first);
}

TEST_F(TavoRun, ResizeLaysTheChartOutForTheNewSizeWithTheSameView) {
    write(sine_file());
    Window w(path);
    load(w.tavo);
    queue_key(SDLK_PLUS);
    step(w.tavo);
    const Span time = w.tavo.get_chart().view().time().span();
    SDL_Event e{};
    e.type = SDL_VIDEORESIZE;
    e.resize.w = 700;
    e.resize.h = 150; // below the least height
    SDL_PushEvent(&e);
    step(w.tavo);
    const View& view = w.tavo.get_chart().view();
    EXPECT_EQ(view.width(), 700);
    EXPECT_EQ(view.height(), Geometry::min_height);
    EXPECT_EQ(view.time().span(), time);
    SDL_Surface* now = SDL_GetVideoSurface();
    EXPECT_EQ(now->w, 700);
    EXPECT_EQ(now->h, Geometry::min_height);
    EXPECT_EQ(w.tavo.get_chart().get_surface()->w, 700);
}

// An expose of an intact picture shows the chart's picture again as it is:
// nothing of it is drawn again, and the screen is that picture (a mark made
// on the chart's own picture shows), with the overlays over it.
TEST_F(TavoRun, AnExposeShowsTheIntactPictureAsItIs) {
    write(sine_file());
    Window w(path);
    load(w.tavo);
    step(w.tavo);
    const std::vector<Uint32> first = screen_pixels();
    const Chart& chart = w.tavo.get_chart();
    const Chart::DrawCounts before = chart.draw_counts();
    const std::uint64_t series_a = chart.get_plot_a().drawings();
    constexpr Uint32 mark = 0x00FF00;
    put_pixel(chart.get_surface(), 600, 300, mark);
    queue(SDL_VIDEOEXPOSE);
    step(w.tavo);
    const Chart::DrawCounts& after = chart.draw_counts();
    EXPECT_EQ(after.pictures, before.pictures) << "composed again";
    EXPECT_EQ(after.axes, before.axes);
    EXPECT_EQ(chart.get_plot_a().drawings(), series_a);
    std::vector<Uint32> expected = first;
    expected[std::size_t(300) * 1024 + 600] = mark;
    EXPECT_TRUE(screen_pixels() == expected) << "the picture shown as it is";
}

// Times that jump across the span at every sample: the drawing goes to the
// thread beside. The window answers meanwhile, shows the last picture
// with a mark, and takes the drawing when it is done; q ends it at once.
TEST_F(TavoRun, LongDrawingsRunBesideTheWindow) {
    std::string text = "t V1 V2\n";
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        const int row = i % 2 ? n - 1 - i / 2 : i / 2;
        char line[64];
        std::snprintf(line, sizeof line, "%d %.3f %.3f\n", row, std::sin(row * 0.1),
                      std::cos(row * 0.07));
        text += line;
    }
    write(text);
    Window w(path);
    load(w.tavo);
    // The first picture comes from beside: steps until it is there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto until_drawn = [&] {
        while (std::chrono::steady_clock::now() < deadline) {
            step(w.tavo);
            if (w.tavo.get_chart().picture_view().time().span() ==
                    w.tavo.get_chart().view().time().span() &&
                !w.tavo.painting_now())
                return true;
            SDL_Delay(1);
        }
        return false;
    };
    ASSERT_TRUE(until_drawn());
    const std::vector<Uint32> first = screen_pixels();

    queue_key(SDLK_PLUS);
    step(w.tavo); // starts the drawing and returns
    EXPECT_TRUE(w.tavo.painting_now());
    EXPECT_NE(w.tavo.get_chart().picture_view().time().span(),
              w.tavo.get_chart().view().time().span())
        << "the picture shown is the last one";
    // The mark, in grey at the top in the middle.
    const std::vector<Uint32> marked = screen_pixels();
    int grey = 0;
    for (int y = 600; y < 640; ++y)
        for (int x = 400; x < 624; ++x)
            grey += marked[std::size_t(y) * 1024 + x] != first[std::size_t(y) * 1024 + x];
    EXPECT_GT(grey, 10);

    ASSERT_TRUE(until_drawn()) << "the drawing comes, and is shown";
    EXPECT_TRUE(screen_pixels() != first);

    // A newer view while drawing: the older drawing stops, the newer shows.
    queue_key(SDLK_PLUS);
    step(w.tavo);
    queue_key(SDLK_MINUS);
    ASSERT_TRUE(until_drawn());
    EXPECT_EQ(w.tavo.get_chart().picture_view().time().span(),
              w.tavo.get_chart().view().time().span());

    // q while drawing ends the window.
    queue_key(SDLK_PLUS);
    step(w.tavo);
    EXPECT_EQ(run(w.tavo), std::pair(Tavo::Ending::quit, std::string()));
}

// The loop sleeps without a timeout unless something timed is pending: the
// progress screen's next frame while the file is read, the end of a message.
TEST_F(TavoRun, TheLoopWakesOnlyForWhatIsTimed) {
    // A pipe whose writer stays: the first read never ends.
    const std::string fifo = folder + "/slow.dat";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    {
        Window slow(fifo);
        step(slow.tavo);
        const int first = slow.tavo.timeout_ms();
        EXPECT_GE(first, 0);
        EXPECT_LE(first, static_cast<int>(ProgressScreen::after_ms)) << "the bar's first frame";
        SDL_Delay(ProgressScreen::after_ms + 10);
        step(slow.tavo); // draws the bar
        const int next = slow.tavo.timeout_ms();
        EXPECT_GT(next, 0);
        EXPECT_LE(next, static_cast<int>(ProgressScreen::every_ms)) << "the bar's next frame";
    }
    close(writer);
    std::remove(fifo.c_str());

    // One channel: b says so for a moment, and the loop wakes to take it away.
    write("time,CH1\n0,1\n1,2\n");
    Window w(path);
    load(w.tavo);
    step(w.tavo);
    EXPECT_EQ(w.tavo.timeout_ms(), -1) << "nothing timed: sleep until input comes";
    queue_key(SDLK_b);
    step(w.tavo);
    // The message is an update of a part of the screen, which SDL 1.2's
    // compatibility layer shows at a pump a few frames later at most.
    EXPECT_LE(w.tavo.timeout_ms(), 2000);
    SDL_Delay(60);
    step(w.tavo);
    const int message = w.tavo.timeout_ms();
    EXPECT_GT(message, 1000);
    EXPECT_LE(message, 2000 - 60);
    EXPECT_EQ(run(w.tavo), std::pair(Tavo::Ending::quit, std::string()));
}

// A quit asked from another thread (a signal's) ends the loop while it sleeps.
TEST_F(TavoRun, AQuitAskedFromAnotherThreadEndsTheLoop) {
    Window w(path);
    load(w.tavo);
    std::thread signal([&w] {
        SDL_Delay(100);
        w.tavo.ask_to_quit();
    });
    testing::internal::CaptureStdout();
    EXPECT_EQ(w.tavo.run(), Tavo::Ending::quit);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    signal.join();
}

// The file grows while it is shown: new samples join, the whole-file view
// follows them.
TEST_F(TavoRun, FollowsTheFileAsItGrows) {
    write("t V1 V2\n0 1 2\n1 2 3\n");
    Window w(path);
    load(w.tavo);
    std::ofstream(path, std::ios::app) << "2 5 6\n3 0 1\n";
    const Chart& chart = w.tavo.get_chart();
    // Until the samples are there, however long following takes to see them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (chart.data().size() < 4 && std::chrono::steady_clock::now() < deadline)
        if (w.tavo.step() == Tavo::Step::idle) SDL_Delay(1);
    EXPECT_EQ(chart.data().size(), 4u);
    EXPECT_EQ(chart.navigator().whole(Dimension::time), (Span{0, 3}));
    EXPECT_EQ(chart.navigator().whole(Dimension::value), (Span{0, 6}));
    EXPECT_TRUE(chart.navigator().shows_whole(Dimension::time) &&
                chart.navigator().shows_whole(Dimension::value));
    EXPECT_EQ(run(w.tavo), std::pair(Tavo::Ending::quit, std::string()));
}

} // namespace
