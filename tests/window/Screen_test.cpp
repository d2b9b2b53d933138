#include "window/Screen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <utility>

namespace {

// SDL 1.2 shows every update at once; its compatibility layer on SDL 2 holds
// an update of parts back for up to a frame, until a later pump of events:
// the window, which otherwise sleeps, must pump again within that while.
TEST(Screen, UpdatesOfPartsHeldBackAreShownByAPumpWithinAFewFrames) {
    std::optional<Screen> screen = Screen::open(320, 200);
    ASSERT_TRUE(screen);
    const SDL_version* v = SDL_Linked_Version();
    const bool layer = v->patch >= 50;
    screen->update_all();
    EXPECT_EQ(screen->show_in(SDL_GetTicks()), -1) << "the whole screen is shown at once";

    screen->update({Box{10, 10, 20, 20}});
    const Uint32 now = SDL_GetTicks();
    if (!layer) {
        EXPECT_EQ(screen->show_in(now), -1);
        return;
    }
    const int first = screen->show_in(now);
    EXPECT_GT(first, 0);
    EXPECT_LE(first, 17) << "a pump a 60 Hz frame later at most";
    EXPECT_GT(screen->show_in(now + 20), 0) << "and again, for slower displays";
    EXPECT_EQ(screen->show_in(now + 51), -1) << "then nothing can wait any more";
    screen->update_all();
    EXPECT_EQ(screen->show_in(now), -1);
}

// Only an X server frees what the program leaves: a screen of another
// driver, however large, is closed by SDL, which gives a console its mode
// back. (The tests run on SDL's dummy driver; a large X11 screen is left to
// the display in the end-to-end tests.)
TEST(Screen, OnlyAnX11ScreenIsLeftToTheDisplay) {
    char driver[32] = "";
    ASSERT_TRUE(SDL_VideoDriverName(driver, sizeof driver));
    ASSERT_STRNE(driver, "x11");
    for (const auto& [w, h] : {std::pair{320, 200}, std::pair{4096, 2048}}) {
        std::optional<Screen> screen = Screen::open(w, h);
        ASSERT_TRUE(screen);
        ASSERT_EQ(static_cast<std::size_t>(w) * h * 4 >= Screen::leave_bytes, w > 320);
        EXPECT_FALSE(screen->may_leave_to_display()) << w << " x " << h;
    }
}

} // namespace
