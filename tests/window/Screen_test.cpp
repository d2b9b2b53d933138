#include "window/Screen.h"

#include <SDL.h>
#include <gtest/gtest.h>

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

} // namespace
