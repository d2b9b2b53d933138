#include "window/ProgressScreen.h"

#include "chart/geometry.h"
#include "window/Screen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Pixels of the screen of `color` (0x00RRGGBB) in rows y0..y1 (from the
// bottom, inclusive).
int count_of(SDL_Surface* s, Uint32 color, int y0, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y) {
        const auto* row = reinterpret_cast<const Uint8*>(s->pixels) + (s->h - 1 - y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b;
            SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], s->format, &r, &g, &b);
            n += ((Uint32{r} << 16) | (Uint32{g} << 8) | b) == color;
        }
    }
    return n;
}

// Once the file is read and its first chart is drawn, the bar that stood
// at the last share read gives way to a line that says so: no part of the
// bar stays, and the line is there.
TEST(ProgressScreen, TheDrawingLineReplacesTheBar) {
    std::optional<Screen> screen = Screen::open(640, 400);
    ASSERT_TRUE(screen);
    ProgressScreen progress(0);
    progress.tick(*screen, ProgressScreen::after_ms, "TAVO.DAT", 84, 100);
    SDL_Surface* s = screen->surface();
    const int y0 = 0, y1 = s->h - 1;
    ASSERT_GT(count_of(s, Palette::plot_a, y0, y1), 1000) << "the bar, 84 % full";
    const int lit_before = s->w * s->h - count_of(s, Palette::background, y0, y1);
    progress.drawing(*screen, "TAVO.DAT");
    EXPECT_EQ(count_of(s, Palette::plot_a, y0, y1), 0) << "nothing of the bar";
    const int lit = s->w * s->h - count_of(s, Palette::background, y0, y1);
    EXPECT_GT(lit, 50) << "the line's text";
    EXPECT_LT(lit, lit_before) << "a line alone, without the bar's frame";
}

} // namespace
