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
