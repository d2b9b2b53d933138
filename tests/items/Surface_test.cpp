#include "items/Surface.h"

#include <gtest/gtest.h>

namespace {

Uint32 pixel(SDL_Surface* s, int x, int y) {
    return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
}

} // namespace

// SDL's own drawing and ours meet in the same rows: every width up to the
// widest SDL can hold has a pitch that SDL keeps whole, and a rectangle SDL
// fills lands where direct pixel access finds it.
TEST(Surface, DrawingAreaRowsAreWhereSdlPutsThem) {
    SDL_Init(0);
    for (int w : {1, 15, 16, 1024, 16352, 16353, 16383}) {
        SCOPED_TRACE(w);
        Surface area = Surface::drawing_area(w, 3);
        ASSERT_TRUE(area);
        SDL_Surface* s = area.get();
        EXPECT_GE(s->pitch, w * 4);
        EXPECT_EQ(s->pitch % 4, 0);
        EXPECT_EQ(pixel(s, w - 1, 2), 0u) << "not black";
        SDL_Rect last_row{0, 2, Uint16(w), 1};
        SDL_FillRect(s, &last_row, 0x123456);
        EXPECT_EQ(pixel(s, 0, 2), 0x123456u);
        EXPECT_EQ(pixel(s, w - 1, 2), 0x123456u);
        EXPECT_EQ(pixel(s, w - 1, 1), 0u);
    }
    EXPECT_FALSE(Surface::drawing_area(0, 3));
    SDL_Quit();
}
