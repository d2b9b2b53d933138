#include "window/Tavo.h"

#include "support/surfaces.h"
#include "window/layout.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The chart window on the dummy screen, with events queued before it runs,
// keeping what it wrote on standard output.
class TavoRun : public testing::Test {
protected:
    void SetUp() override {
        screen = SDL_SetVideoMode(1024, 640, 32, SDL_ANYFORMAT | SDL_RESIZABLE);
        ASSERT_NE(screen, nullptr);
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
        SDL_Event e{};
        e.type = type;
        e.key.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    static void queue(Uint8 type) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    }
    // SDL's mouse coordinates: y counted from the top.
    static void queue_button(Uint8 button, bool down, int x, int y_from_top) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.type = e.type;
        e.button.button = button;
        e.button.x = static_cast<Uint16>(x);
        e.button.y = static_cast<Uint16>(y_from_top);
        SDL_PushEvent(&e);
    }
    static void queue_motion(int x, int y_from_top) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<Uint16>(x);
        e.motion.y = static_cast<Uint16>(y_from_top);
        SDL_PushEvent(&e);
    }

    // Runs the window over the queued events and q; what it printed.
    std::string run(Tavo& window) {
        queue_key(SDLK_q);
        testing::internal::CaptureStdout();
        window.run();
        return testing::internal::GetCapturedStdout();
    }
    // Handles the queued events and draws what they changed.
    static void step(Tavo& window) { ASSERT_NE(window.step_events(), Tavo::Step::quit); }
    std::string load(Tavo& window) {
        testing::internal::CaptureStdout();
        window.wait_for_data();
        return testing::internal::GetCapturedStdout();
    }

    const std::string small_file = "t V1 V2\n0 0.5 -1.25\n0.5 0.75 -1\n1 1.5 -0.5\n";
    SDL_Surface* screen = nullptr;
    std::string folder;
    std::string path;
};

TEST_F(TavoRun, QuitKeyEndsTheLoopWithGoodbye) {
    Tavo window(screen, path.c_str(), 1024, 640, 32);
    load(window);
    queue_key(SDLK_q);
    queue_key(SDLK_a); // behind q: never read
    EXPECT_EQ(run(window), "Goodbye!\n");
    EXPECT_TRUE(window.get_plot_a().is_visible());
}

TEST_F(TavoRun, ClosingTheWindowEndsTheLoopWithGoodbye) {
    Tavo window(screen, path.c_str(), 1024, 640, 32);
    queue(SDL_QUIT);
    testing::internal::CaptureStdout();
    window.run(); // also before anything is loaded
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Goodbye!\n");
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
        Tavo window(screen, path.c_str(), 1024, 640, 32);
        // Keys typed while the file is read are kept.
        for (SDLKey k : c.keys) queue_key(k);
        queue_key(SDLK_a, SDL_KEYUP); // releases are no presses
        queue(SDL_ACTIVEEVENT);
        EXPECT_EQ(run(window), "Goodbye!\n");
        EXPECT_EQ(window.get_plot_a().is_visible(), c.a_visible);
        EXPECT_EQ(window.get_plot_b().is_visible(), c.b_visible);
    }
}

struct LoadCase {
    const char* name;
    const char* text;
    std::size_t samples;
    Span values;         // the whole file's value range, and so the first view's
    Span times;          // the whole file's time span
    std::string console; // before "Goodbye!", with @ for the file name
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
         "t V1 V2\nx 1 2\n",
         0,
         {0, 1},
         {0, 1},
         "Stopped reading @ at line 2: not a number\nNo samples in @\n",
         "Stopped reading @ at line 2: not a number"},
    };
    auto named = [this](std::string text) {
        for (auto at = text.find('@'); at != std::string::npos; at = text.find('@'))
            text.replace(at, 1, path);
        return text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.text);
        Tavo window(screen, path.c_str(), 1024, 640, 32);
        EXPECT_EQ(load(window), named(c.console));
        const Chart& chart = window.get_chart();
        EXPECT_EQ(chart.summary().size, c.samples);
        EXPECT_EQ(chart.get_plot_a().get_count(), static_cast<int>(c.samples));
        EXPECT_EQ(chart.get_plot_b().get_count(), static_cast<int>(c.samples));
        EXPECT_FLOAT_EQ(static_cast<float>(chart.whole_value().low),
                        static_cast<float>(c.values.low));
        EXPECT_FLOAT_EQ(static_cast<float>(chart.whole_value().high),
                        static_cast<float>(c.values.high));
        EXPECT_DOUBLE_EQ(chart.whole_time().low, c.times.low);
        EXPECT_DOUBLE_EQ(chart.whole_time().high, c.times.high);
        EXPECT_TRUE(chart.shows_whole_time() && chart.shows_whole_value());
        EXPECT_EQ(chart.notice_text(), named(c.notice));
        EXPECT_EQ(chart.get_plot_a().get_name(), "V1");
        EXPECT_EQ(chart.get_plot_b().get_name(), "V2");
        // One array of times for both channels.
        EXPECT_EQ(chart.first_channel().times, chart.second_channel().times);
        EXPECT_EQ(chart.get_value_axis().get_label(), "[V]");
        EXPECT_EQ(chart.get_time_axis().get_label(), "tid (s)");
        EXPECT_EQ(run(window), "Goodbye!\n");
    }
}

TEST_F(TavoRun, UnreadableFileEndsTheProcessWithCode1) {
    const std::string missing = folder + "/no_such.dat";
    EXPECT_EXIT(
        {
            dup2(2, 1); // the message goes to standard output; let the death test see it
            Tavo window(screen, missing.c_str(), 1024, 640, 32);
            window.run();
        },
        testing::ExitedWithCode(1), "^Failed to read: " + missing + "!\n$");
}

// The screen as 0x00RRGGBB pixels in chart coordinates.
std::vector<Uint32> screen_pixels(SDL_Surface* s) {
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
    Tavo window(screen, path.c_str(), 1024, 640, 32);
    load(window);
    const View& view = window.get_chart().get_view();
    const int column = 300, row = 400; // chart coordinates
    const double t = view.time_at(column), v = view.value_at(row);
    const double width = view.time().high - view.time().low;

    queue_button(SDL_BUTTON_WHEELUP, true, column, 639 - row);
    step(window);
    EXPECT_DOUBLE_EQ(view.time().high - view.time().low, width / 2);
    EXPECT_EQ(view.column_of(t), column);
    EXPECT_EQ(window.get_chart().whole_value().low, view.value().low); // values untouched

    queue_key(SDLK_LSHIFT);
    queue_button(SDL_BUTTON_WHEELUP, true, column, 639 - row);
    queue_key(SDLK_LSHIFT, SDL_KEYUP);
    const double height = view.value().high - view.value().low;
    step(window);
    EXPECT_DOUBLE_EQ(view.value().high - view.value().low, height / 2);
    EXPECT_EQ(view.row_of(v), row);
    EXPECT_DOUBLE_EQ(view.time().high - view.time().low, width / 2); // time untouched

    // Zooming out never goes past the whole file, and stays inside it.
    for (int i = 0; i < 3; ++i) queue_button(SDL_BUTTON_WHEELDOWN, true, 5, 100);
    step(window);
    EXPECT_EQ(view.time(), window.get_chart().whole_time());
}

TEST_F(TavoRun, DragsPanAndTheBoxZooms) {
    write(sine_file());
    Tavo window(screen, path.c_str(), 1024, 640, 32);
    load(window);
    View& view = window.get_chart().get_view();
    // Half the file, in the middle: room to pan both ways.
    queue_key(SDLK_PLUS);
    step(window);
    const Span time = view.time(), value = view.value();
    const double t = view.time_at(500);
    const double time_scale = view.time_scale(), value_scale = view.value_scale();

    // A drag of 100 columns to the left moves the data left with the pointer.
    queue_button(SDL_BUTTON_LEFT, true, 500, 300);
    queue_motion(450, 300);
    queue_motion(400, 290);
    queue_button(SDL_BUTTON_LEFT, false, 400, 290);
    step(window);
    EXPECT_DOUBLE_EQ(view.time().low, time.low + 100 / time_scale);
    EXPECT_EQ(view.column_of(t), 400);
    EXPECT_DOUBLE_EQ(view.value().low, value.low - 10 / value_scale);

    // Panning stops at the whole file's ends.
    queue_button(SDL_BUTTON_LEFT, true, 10, 300);
    queue_motion(1000, 300);
    queue_button(SDL_BUTTON_LEFT, false, 1000, 300);
    step(window);
    EXPECT_EQ(view.time().low, window.get_chart().whole_time().low);

    // A box from the middle of its left column to that of its right one, and
    // from its bottom row to its top row.
    const Span before_t = view.time(), before_v = view.value();
    const double t0 = view.time_at(200), t1 = view.time_at(600);
    const double v0 = view.value_at(639 - 500), v1 = view.value_at(639 - 100);
    queue_button(SDL_BUTTON_RIGHT, true, 200, 100);
    queue_motion(600, 500);
    queue_button(SDL_BUTTON_RIGHT, false, 600, 500);
    step(window);
    EXPECT_NEAR(view.time().low, t0, 1e-12);
    EXPECT_NEAR(view.time().high, t1, 1e-12);
    EXPECT_NEAR(view.value().low, v0, 1e-6);
    EXPECT_NEAR(view.value().high, v1, 1e-6);

    // A box narrower than 4 pixels is no zoom.
    const Span after_t = view.time();
    queue_button(SDL_BUTTON_RIGHT, true, 200, 100);
    queue_motion(202, 500);
    queue_button(SDL_BUTTON_RIGHT, false, 202, 500);
    step(window);
    EXPECT_EQ(view.time(), after_t);
    (void)before_t;
    (void)before_v;
}

TEST_F(TavoRun, KeysPanZoomFitAndResetToTheFirstPicture) {
    write(sine_file());
    Tavo window(screen, path.c_str(), 1024, 640, 32);
    load(window);
    step(window); // draws the first picture
    const std::vector<Uint32> first = screen_pixels(screen);
    View& view = window.get_chart().get_view();

    queue_key(SDLK_EQUALS); // zoom in about the middle
    step(window);
    const Span half = view.time();
    EXPECT_DOUBLE_EQ(half.high - half.low, 0.5);
    queue_key(SDLK_RIGHT);
    step(window);
    EXPECT_NEAR(view.time().low, half.low + 0.05, 1e-9);
    queue_key(SDLK_UP);
    const Span v = view.value();
    step(window);
    EXPECT_NEAR(view.value().low, v.low + (v.high - v.low) / 10, 1e-6);

    // f: the values of both channels over the samples in view.
    queue_key(SDLK_f);
    step(window);
    const Channel& a = window.get_chart().first_channel();
    const Channel& b = window.get_chart().second_channel();
    float low = 1e30f, high = -1e30f;
    for (std::size_t i = 0; i < a.size; ++i) {
        if (a.times[i] < view.time().low || a.times[i] > view.time().high) continue;
        low = std::min({low, a.values[i], b.values[i]});
        high = std::max({high, a.values[i], b.values[i]});
    }
    EXPECT_EQ(view.value().low, low);
    EXPECT_EQ(view.value().high, high);

    queue_key(SDLK_MINUS);
    queue_key(SDLK_a);
    queue_key(SDLK_a);
    queue_key(SDLK_r);
    step(window);
    EXPECT_TRUE(screen_pixels(screen) == first) << "r gives the first picture back";
    queue_key(SDLK_PLUS);
    queue_key(SDLK_HOME);
    step(window);
    EXPECT_TRUE(screen_pixels(screen) == first) << "and so does Home";
}

TEST_F(TavoRun, ReadoutShowsTheNearestSampleAfterThePointerMoved) {
    write("t V1 V2\n0 1 -1\n1 2.5 -2\n2 3.25 -3\n3 4 -4.125\n");
    Tavo window(screen, path.c_str(), 1024, 640, 32);
    load(window);
    const View& view = window.get_chart().get_view();
    EXPECT_EQ(window.readout_text(view.column_of(1.2)), "t = 1 s   V1 = 2.5   V2 = -2");
    EXPECT_EQ(window.readout_text(view.column_of(2.6)), "t = 3 s   V1 = 4   V2 = -4.12");
    EXPECT_EQ(window.readout_text(1023), "t = 3 s   V1 = 4   V2 = -4.12");

    step(window);
    const std::vector<Uint32> first = screen_pixels(screen);
    auto grey_in = [&](int column) {
        const std::vector<Uint32> p = screen_pixels(screen);
        int n = 0;
        for (int y = 0; y < 640; ++y)
            n += p[static_cast<std::size_t>(y) * 1024 + column] == readout_line_color;
        return n;
    };
    EXPECT_EQ(grey_in(700), 0);
    queue_motion(690, 100); // where the pointer was found: nothing until it moves
    step(window);
    EXPECT_TRUE(screen_pixels(screen) == first);
    queue_motion(700, 100);
    step(window);
    EXPECT_GT(grey_in(700), 500);
    queue_motion(300, 100); // only the latest position is drawn
    step(window);
    EXPECT_EQ(grey_in(700), 0);
    EXPECT_GT(grey_in(300), 500);
    // The pointer leaves the window: the readout goes, the picture is the first.
    SDL_Event left{};
    left.type = SDL_ACTIVEEVENT;
    left.active.gain = 0;
    left.active.state = SDL_APPMOUSEFOCUS;
    SDL_PushEvent(&left);
    step(window);
    EXPECT_TRUE(screen_pixels(screen) == first);
}

// Seconds since 1970 read whole, with as many decimals as it takes to tell
// the sample from its neighbours (20.25 beside 20.5 reads 20.2).
TEST_F(TavoRun, ReadoutReadsEpochSecondsWhole) {
    write("t V1 V2\n1700000000 1 2\n1700000010 2 3\n1700000020.25 1.5 2.5\n"
          "1700000020.5 3 1\n");
    Tavo window(screen, path.c_str(), 1024, 640, 32);
    load(window);
    const View& view = window.get_chart().get_view();
    EXPECT_EQ(window.readout_text(view.column_of(1700000009.0)),
              "t = 1700000010 s   V1 = 2   V2 = 3");
    EXPECT_EQ(window.readout_text(view.column_of(1700000020.3)),
              "t = 1700000020.2 s   V1 = 1.5   V2 = 2.5");
    EXPECT_EQ(run(window), "Goodbye!\n");
}

TEST_F(TavoRun, ResizeLaysTheChartOutForTheNewSizeWithTheSameView) {
    write(sine_file());
    Tavo window(screen, path.c_str(), 1024, 640, 32);
    load(window);
    queue_key(SDLK_PLUS);
    step(window);
    const Span time = window.get_chart().get_view().time();
    SDL_Event e{};
    e.type = SDL_VIDEORESIZE;
    e.resize.w = 700;
    e.resize.h = 150; // below the least height
    SDL_PushEvent(&e);
    step(window);
    const View& view = window.get_chart().get_view();
    EXPECT_EQ(view.width(), 700);
    EXPECT_EQ(view.height(), min_window_height);
    EXPECT_EQ(view.time(), time);
    SDL_Surface* now = SDL_GetVideoSurface();
    EXPECT_EQ(now->w, 700);
    EXPECT_EQ(now->h, min_window_height);
    EXPECT_EQ(window.get_chart().get_surface()->w, 700);
}

// The file grows while it is shown: new samples join, the whole-file view
// follows them.
TEST_F(TavoRun, FollowsTheFileAsItGrows) {
    write("t V1 V2\n0 1 2\n1 2 3\n");
    Tavo window(screen, path.c_str(), 1024, 640, 32);
    load(window);
    std::thread writer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ofstream(path, std::ios::app) << "2 5 6\n3 0 1\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    testing::internal::CaptureStdout();
    window.run();
    writer.join();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Goodbye!\n");
    const Chart& chart = window.get_chart();
    EXPECT_EQ(chart.summary().size, 4u);
    EXPECT_EQ(chart.whole_time(), (Span{0, 3}));
    EXPECT_EQ(chart.whole_value(), (Span{0, 6}));
    EXPECT_TRUE(chart.shows_whole_time() && chart.shows_whole_value());
}

} // namespace
