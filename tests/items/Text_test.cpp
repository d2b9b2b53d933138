#include "items/Text.h"

#include "items/raster.h"
#include "support/surfaces.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <tuple>

namespace {

using Rgb = std::tuple<int, int, int>;

// The rendered text as 0x00RRGGBB pixels, read back through a plain 32-bit copy.
Surface copy_of(SDL_Surface* text) {
    Surface copy = make_surface(text->w, text->h, 0x123456);
    blit_surface(0, 0, text, copy.get());
    return copy;
}

std::set<Rgb> colours_of(SDL_Surface* text) {
    Surface copy = copy_of(text);
    std::set<Rgb> colours;
    for (int y = 0; y < text->h; ++y)
        for (int x = 0; x < text->w; ++x) {
            const Uint32 p = pixel_at(copy.get(), x, y);
            colours.insert({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF});
        }
    return colours;
}

int open_descriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

TEST(Text, SplitsTheColourIntoRedGreenBlueOnBlack) {
    const struct {
        Uint32 color;
        Rgb foreground;
    } cases[] = {{0x7C48E8, {124, 72, 232}}, {0xFFFFFF, {255, 255, 255}}, {0x00FF00, {0, 255, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        Text text("Tavo 42");
        if (c.color != 0xFFFFFF) text.set_color(c.color); // white by default
        text.draw();
        ASSERT_NE(text.get_surface(), nullptr);
        const std::set<Rgb> colours = colours_of(text.get_surface());
        EXPECT_TRUE(colours.count(c.foreground));
        EXPECT_TRUE(colours.count({0, 0, 0}));
        // Anti-aliasing blends between the two; nothing of the copy's fill shows.
        const auto [fr, fg, fb] = c.foreground;
        for (const auto& [r, g, b] : colours) {
            EXPECT_LE(r, fr);
            EXPECT_LE(g, fg);
            EXPECT_LE(b, fb);
        }
    }
}

TEST(Text, BoxIsOpaqueWhenBlitted) {
    Text text("Wg");
    text.draw();
    SDL_Surface* s = text.get_surface();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->flags & SDL_SRCCOLORKEY);
    const Uint32 red = 0xFF0000;
    Surface area = make_surface(s->w + 10, s->h + 10, red);
    blit_surface(3, 4, s, area.get());
    for (int y = 0; y < area.get()->h; ++y)
        for (int x = 0; x < area.get()->w; ++x) {
            const bool inside = x >= 3 && x < 3 + s->w && y >= 4 && y < 4 + s->h;
            ASSERT_EQ(pixel_at(area.get(), x, y) != red, inside) << x << ", " << y;
        }
}

TEST(Text, FontSizeSetsTheBox) {
    Text standard("0.25");
    EXPECT_EQ(standard.get_font_size(), 14);
    standard.draw();
    Text small("0.25");
    small.set_font_size(10);
    small.draw();
    ASSERT_NE(standard.get_surface(), nullptr);
    ASSERT_NE(small.get_surface(), nullptr);
    EXPECT_LT(small.get_surface()->w, standard.get_surface()->w);
    EXPECT_LT(small.get_surface()->h, standard.get_surface()->h);
}

TEST(Text, EveryDrawOpensAndClosesTheFont) {
    Text text("Plot a: left");
    text.draw();
    ASSERT_NE(text.get_surface(), nullptr);
    const int large_height = text.get_surface()->h;
    const int descriptors = open_descriptors();
    text.set_font_size(10);
    for (int i = 0; i < 50; ++i) text.draw();
    ASSERT_NE(text.get_surface(), nullptr);
    EXPECT_LT(text.get_surface()->h, large_height); // the latest rendering replaced the first
    EXPECT_EQ(open_descriptors(), descriptors);     // no font file left open
}

TEST(Text, UnrenderableTextIsReportedAndLeavesNoSurface) {
    Text empty("");
    testing::internal::CaptureStdout();
    empty.draw();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Could not render text: ", 0), 0u) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out; // one line
    EXPECT_GT(out.size(), std::string("Could not render text: \n").size());
    EXPECT_EQ(empty.get_surface(), nullptr);
}

TEST(TextDeathTest, NoFontEndsTheProcessWithOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: no font path kept yet
    const std::string config = fixture("text_no_fonts.conf");
    EXPECT_EXIT(
        {
            setenv("FONTCONFIG_FILE", config.c_str(), 1);
            dup2(STDERR_FILENO, STDOUT_FILENO); // the line goes to standard output
            Text text("never shown");
            text.draw();
        },
        testing::ExitedWithCode(1), "^Failed to open font: Verdana!\n$");
}

} // namespace
