#include "window/Overlays.h"

#include "chart/geometry.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// The readout stands in the top-left corner, and goes below the titles and
// the legend that lie there; the pointer's line and a box being drawn are
// where they are.
TEST(Overlays, TheReadoutKeepsClearOfTheChartsTextsAndAllIsTakenAwayAgain) {
    std::optional<Screen> screen = Screen::open(400, 300);
    ASSERT_TRUE(screen);
    const Pointer pointer{200, 120, true, true, true};
    auto text = [](int column) { return column == 200 ? "t = 1 s   V1 = 2.5" : ""; };
    const std::vector<Box> keep_clears[] = {
        {}, {{5, 270, 60, 26}}, {{30, 280, 40, 17}}, {{5, 270, 60, 26}, {100, 230, 200, 30}}};
    for (const std::vector<Box>& keep_clear : keep_clears) {
        SCOPED_TRACE(testing::Message() << keep_clear.size() << " boxes to keep clear of");
        Overlays overlays;
        overlays.draw(*screen, pointer, Box{50, 40, 100, 60}, text, keep_clear);
        const std::vector<Box>& drawn = overlays.boxes();
        ASSERT_EQ(drawn.size(), 6u) << "four sides of the box, the line, the readout";
        EXPECT_EQ(drawn[4].x, 200) << "the line in the pointer's column";
        EXPECT_EQ(drawn[4].h, 300);
        const Box readout = drawn[5];
        for (const Box& b : keep_clear) EXPECT_FALSE(readout.overlaps(b));
        EXPECT_EQ(readout.x, Geometry::readout_margin);
        EXPECT_GE(readout.y, 0);
        if (keep_clear.empty()) {
            EXPECT_EQ(readout.y + readout.h + Geometry::readout_margin, 300);
        }

        // Taken away by putting the picture under them back.
        SDL_Surface* picture =
            SDL_CreateRGBSurface(SDL_SWSURFACE, 400, 300, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
        ASSERT_NE(picture, nullptr);
        SDL_FillRect(picture, nullptr, 0x123456);
        EXPECT_EQ(overlays.take_away(*screen, picture).size(), 6u);
        EXPECT_TRUE(overlays.boxes().empty());
        const auto* row = static_cast<const Uint8*>(screen->surface()->pixels) +
                          (299 - 120) * screen->surface()->pitch;
        EXPECT_EQ(reinterpret_cast<const Uint32*>(row)[200] & 0xFFFFFF, 0x123456u);
        SDL_FreeSurface(picture);
    }
}

// A readout or a measurement line longer than the screen is wide is drawn
// shortened to stay whole on it, clear of its margins.
TEST(Overlays, TextsLongerThanTheScreenAreShortened) {
    std::optional<Screen> screen = Screen::open(400, 300);
    ASSERT_TRUE(screen);
    const Pointer pointer{200, 120, true, true, true};
    const std::string long_text = "t = 1 s   " + std::string(3000, 'x') + " = 2.5";
    auto text = [&](int) { return long_text; };
    for (const bool measuring : {false, true}) {
        SCOPED_TRACE(measuring ? "the measurement box" : "the readout");
        Overlays overlays;
        const std::vector<std::string> lines = {"in view", long_text};
        overlays.draw(*screen, pointer, std::nullopt, text, {}, false, "",
                      measuring ? lines : std::vector<std::string>{});
        const std::vector<Box>& drawn = overlays.boxes();
        ASSERT_EQ(drawn.size(), measuring ? 3u : 2u) << "the box, the line, the readout";
        for (const Box& b : drawn) {
            EXPECT_GE(b.x, 0);
            EXPECT_LE(b.x + b.w, 400 - (b.w > 1 ? Geometry::readout_margin : 0));
        }
        const Box readout = drawn.back();
        EXPECT_GT(readout.w, 300);
    }
}

} // namespace
