/*
 * Exercises an item's surface from creation to blit, with no drawing of a derived class involved.
 * The size comes from set_rect(), the surface from the first draw() or create_surface(), and later
 * calls hand back that same surface.
 */
#include "items/SDL_Item.h"

#include "items/raster.h"
#include "support/surfaces.h"

#include <gtest/gtest.h>

namespace {

struct Item : SDL_Item {};

// The surface is 0x00RRGGBB, keyed black, of the item's size; the target's
// format plays no part (colours are written as raw pixel values).
TEST(SdlItem, SurfaceIs32BitColourKeyedBlack) {
    Item item;
    item.set_rect({0, 0, 1024, 640});
    // No target is set and create_surface() is not called, so draw() alone has to make the
    // surface.
    item.draw();
    SDL_Surface* s = item.get_surface();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 1024);
    EXPECT_EQ(s->h, 640);
    EXPECT_EQ(s->format->BitsPerPixel, 32);
    EXPECT_EQ(s->format->Rmask, 0xFF0000u);
    EXPECT_EQ(s->format->Gmask, 0x00FF00u);
    EXPECT_EQ(s->format->Bmask, 0x0000FFu);
    EXPECT_EQ(s->format->Amask, 0u);
    EXPECT_TRUE(s->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(s->format->colorkey, 0u);
}

TEST(SdlItem, SurfaceIsMadeOnceAndKept) {
    Surface screen = make_surface(8, 8);
    Item item;
    item.set_target(screen.get());
    item.set_rect({0, 0, 30, 20});
    item.create_surface();
    SDL_Surface* first = item.get_surface();
    // The larger rectangle comes too late: the surface keeps its 30x20 pixels.
    item.set_rect({0, 0, 60, 40});
    item.create_surface();
    item.draw();
    EXPECT_EQ(item.get_surface(), first);
    EXPECT_EQ(item.get_surface()->w, 30);
    EXPECT_EQ(item.get_surface()->h, 20);
}

TEST(SdlItem, BlitChangesOnlyWhatTheItemDrew) {
    Surface screen = make_surface(40, 30, 0x00FF00);
    Item item;
    item.set_target(screen.get());
    item.set_rect({0, 0, 10, 10});
    item.draw();
    // 0 is the colour key, so the blit skips these pixels and the green stays.
    SDL_FillRect(item.get_surface(), nullptr, 0);
    draw_line(item.get_surface(), 0, 4, 10, 4, 0xFF0000);
    blit_surface(5, 6, item.get_surface(), screen.get());

    std::set<std::pair<int, int>> expected;
    // Blitted at (5, 6), the line's row 4 lands on row 6 + 4 = 10 and its columns 0 to 9 on 5 to
    // 14; x = 10 lies outside the surface.
    for (int x = 5; x < 15; ++x) expected.insert({x, 10});
    EXPECT_EQ(pixels_not(screen.get(), 0x00FF00), expected);
    EXPECT_EQ(pixel_at(screen.get(), 5, 10), 0xFF0000u);
}

} // namespace
