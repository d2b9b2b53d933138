#include "window/Tavo.h"

#include "support/surfaces.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Runs the chart window on the dummy screen, with `events` queued before it
// starts, and keeps what it wrote on standard output.
class TavoRun : public testing::Test {
protected:
    void SetUp() override {
        screen = SDL_SetVideoMode(1024, 640, 32, SDL_ANYFORMAT);
        ASSERT_NE(screen, nullptr);
        SDL_Event stale;
        while (SDL_PollEvent(&stale)) {
        }
        // Test processes may run side by side: one file each.
        path = testing::TempDir() + "tavo_test_" + std::to_string(getpid()) + ".dat";
        std::ofstream(path) << "t V1 V2\n0 0.5 -1.25\n0.5 0.75 -1\n1 1.5 -0.5\n";
    }
    void TearDown() override { std::remove(path.c_str()); }

    static void queue_key(SDLKey key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    static void queue(Uint8 type) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    }

    SDL_Surface* screen = nullptr;
    std::string path;
};

TEST_F(TavoRun, QuitKeyEndsTheLoopWithGoodbye) {
    queue_key(SDLK_q);
    queue_key(SDLK_a); // behind q: never read
    testing::internal::CaptureStdout();
    Tavo chart(screen, path.c_str(), 1024, 640, 32);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Goodbye!\n");
    EXPECT_TRUE(chart.get_plot_a().is_visible());
}

TEST_F(TavoRun, ClosingTheWindowEndsTheLoopWithGoodbye) {
    queue(SDL_QUIT);
    testing::internal::CaptureStdout();
    Tavo chart(screen, path.c_str(), 1024, 640, 32);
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
        for (SDLKey k : c.keys) queue_key(k);
        // Releases, focus changes and mouse motion are not keys.
        SDL_Event up{};
        up.type = SDL_KEYUP;
        up.key.keysym.sym = SDLK_a;
        SDL_PushEvent(&up);
        queue(SDL_ACTIVEEVENT);
        queue(SDL_MOUSEMOTION);
        queue_key(SDLK_q);
        testing::internal::CaptureStdout();
        Tavo chart(screen, path.c_str(), 1024, 640, 32);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Goodbye!\n");
        EXPECT_EQ(chart.get_plot_a().is_visible(), c.a_visible);
        EXPECT_EQ(chart.get_plot_b().is_visible(), c.b_visible);
    }
}

struct LoadCase {
    const char* name;
    const char* text;
    int samples;
    float v_low, v_high; // shared value range of both series and the value axis
    float t_low, t_high; // time span of both series and the time axis
    std::string console; // before "Goodbye!", with @ for the file name
};

TEST_F(TavoRun, LoadsBothSeriesOnOneScale) {
    const LoadCase cases[] = {
        {"two channels", "t V1 V2\n0 0.5 -1.25\n0.5 0.75 -1\n1 1.5 -0.5\n", 3, -1.25f, 1.5f, 0.0f,
         1.0f, ""},
        {"no final line feed", "t V1 V2\n0 0.5 -1.25\n0.5 0.75 -1\n1 1.5 -0.5", 3, -1.25f, 1.5f,
         0.0f, 1.0f, ""},
        {"0 is not added", "t V1 V2\n0 2 3\n1 5 4\n", 2, 2.0f, 5.0f, 0.0f, 1.0f, ""},
        {"times going back", "t V1 V2\n2 1 2\n0 3 4\n1 5 6\n", 3, 1.0f, 6.0f, 0.0f, 2.0f, ""},
        // Empty ranges are widened before anything divides by them.
        {"all values equal", "t V1 V2\n0 5 5\n1 5 5\n", 2, 4.95f, 5.05f, 0.0f, 1.0f, ""},
        {"one sample", "t V1 V2\n3 -1 1\n", 1, -1.0f, 1.0f, 2.97f, 3.03f, ""},
        {"stopped early", "t V1 V2\n0 1 2\n1 1,5 3\n", 1, 1.0f, 2.0f, -1.0f, 1.0f,
         "Stopped reading @ at line 3: not a number\n"},
        {"empty", "", 0, 0.0f, 1.0f, 0.0f, 1.0f, "No samples in @\n"},
        {"nothing readable", "t V1 V2\nx 1 2\n", 0, 0.0f, 1.0f, 0.0f, 1.0f,
         "Stopped reading @ at line 2: not a number\nNo samples in @\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        queue_key(SDLK_q);
        testing::internal::CaptureStdout();
        Tavo chart(screen, path.c_str(), 1024, 640, 32);
        std::string console = c.console;
        for (auto at = console.find('@'); at != std::string::npos; at = console.find('@'))
            console.replace(at, 1, path);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), console + "Goodbye!\n");

        for (const Plot* p : {&chart.get_plot_a(), &chart.get_plot_b()}) {
            EXPECT_EQ(p->get_count(), c.samples);
            EXPECT_FLOAT_EQ(p->get_min(), c.v_low);
            EXPECT_FLOAT_EQ(p->get_max(), c.v_high);
            EXPECT_FLOAT_EQ(p->get_t_start(), c.t_low);
            EXPECT_FLOAT_EQ(p->get_t_end(), c.t_high);
        }
        EXPECT_EQ(chart.get_plot_a().get_name(), "V1");
        EXPECT_EQ(chart.get_plot_b().get_name(), "V2");
        EXPECT_EQ(chart.get_plot_a().get_index(), 0);
        EXPECT_EQ(chart.get_plot_b().get_index(), 1);
        EXPECT_EQ(chart.get_plot_a().get_times(), chart.get_plot_b().get_times());

        const Axis& v = chart.get_value_axis();
        EXPECT_EQ(v.get_orientation(), 0);
        EXPECT_EQ(v.get_label(), "[V]");
        EXPECT_FLOAT_EQ(v.get_min(), c.v_low);
        EXPECT_FLOAT_EQ(v.get_max(), c.v_high);
        const Axis& t = chart.get_time_axis();
        EXPECT_EQ(t.get_orientation(), 1);
        EXPECT_EQ(t.get_label(), "tid (s)");
        EXPECT_FLOAT_EQ(t.get_min(), c.t_low);
        EXPECT_FLOAT_EQ(t.get_max(), c.t_high);
    }
}

TEST_F(TavoRun, FirstChannelToPlotAndSecondToPlotB) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "t V1 V2\n0 0.5 -1.25\n1 0.75 -1\n";
    queue_key(SDLK_q);
    testing::internal::CaptureStdout();
    Tavo chart(screen, path.c_str(), 1024, 640, 32);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(chart.get_plot_a().get_times(), (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(chart.get_plot_a().get_values(), (std::vector<float>{0.5f, 0.75f}));
    EXPECT_EQ(chart.get_plot_b().get_values(), (std::vector<float>{-1.25f, -1.0f}));
}

TEST_F(TavoRun, UnreadableFileEndsTheProcessWithCode1) {
    const std::string missing = testing::TempDir() + "no_such_tavo.dat";
    EXPECT_EXIT(
        {
            dup2(2, 1); // the message goes to standard output; let the death test see it
            Tavo chart(screen, missing.c_str(), 1024, 640, 32);
        },
        testing::ExitedWithCode(1), "^Failed to read: " + missing + "!\n$");
}

} // namespace
