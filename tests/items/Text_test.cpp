#include "items/Text.h"

#include "items/Fonts.h"
#include "items/font_path.h"
#include "items/raster.h"
#include "support/surfaces.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>

namespace {

using Rgb = std::tuple<int, int, int>;

// The rendered text as 0x00RRGGBB pixels, read back through a plain 32-bit copy.
Surface copy_of(SDL_Surface* text) {
    // The fill is a marker: a pixel the blit left out would keep 0x123456, whose red of 18 and
    // blue of 86 break the limits of the pure green case in the colour test.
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
            // Shifts bind tighter than the mask: 0x7C48E8 gives 0x7C, 0x48 and 0xE8, that is 124,
            // 72 and 232.
            colours.insert({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF});
        }
    return colours;
}

// Counts directory entries, so the result includes "." and ".." and the descriptor opendir itself
// uses. Only the difference between two calls means anything. Gives 0 when the folder cannot be
// opened.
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
            // The comparison works both ways: inside the box no pixel may still be red, black
            // background included, and outside it all must be.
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

TEST(Text, LaterTextsOfASizeReuseItsOpenFont) {
    // A size no other test uses, so that its font is opened here; its file
    // stays open after the draw.
    const int before = open_descriptors();
    Text first("Plot a: left");
    first.set_font_size(23);
    first.draw();
    ASSERT_NE(first.get_surface(), nullptr);
    const int large_height = first.get_surface()->h;
    const int descriptors = open_descriptors();
    EXPECT_EQ(descriptors, before + 1);
    Text second("Plot b: right");
    second.set_font_size(23);
    for (int i = 0; i < 50; ++i) second.draw();
    ASSERT_NE(second.get_surface(), nullptr);
    EXPECT_EQ(second.get_surface()->h, large_height);
    for (int i = 0; i < 50; ++i) first.draw();
    EXPECT_EQ(open_descriptors(), descriptors); // the font of size 23 opened once
    EXPECT_EQ(Fonts::get(23), Fonts::get(23));

    first.set_font_size(10);
    first.draw();
    ASSERT_NE(first.get_surface(), nullptr);
    EXPECT_LT(first.get_surface()->h, large_height); // the latest rendering replaced the first
}

TEST(Text, SetTextAndTakeSurface) {
    Text text("0.25");
    text.draw();
    ASSERT_NE(text.get_surface(), nullptr);
    const int narrow = text.get_surface()->w;
    text.set_text("1700000002");
    EXPECT_EQ(text.get_text(), "1700000002");
    EXPECT_EQ(text.get_surface()->w, narrow); // rendered at the next draw
    text.draw();
    ASSERT_NE(text.get_surface(), nullptr);
    EXPECT_GT(text.get_surface()->w, narrow);
    SDL_Surface* const rendered = text.get_surface();
    // Ownership moves out: taken now holds the very surface that text rendered, and text is left
    // with none.
    Surface taken = text.take_surface();
    EXPECT_EQ(taken.get(), rendered);
    EXPECT_EQ(text.get_surface(), nullptr);
    text.draw(); // renders anew
    ASSERT_NE(text.get_surface(), nullptr);
    // taken still owns the first surface, so its address cannot have been used again and differing
    // pointers do prove a new rendering.
    EXPECT_NE(text.get_surface(), taken.get());
}

TEST(Text, UnrenderableTextLeavesNoSurfaceAndPrintsNothing) {
    Text text("0.25");
    // A rendering must exist first, or the null surface at the end would not show that the failed
    // draw dropped it.
    text.draw();
    ASSERT_NE(text.get_surface(), nullptr);
    text.set_text("");
    testing::internal::CaptureStdout();
    text.draw();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(text.get_surface(), nullptr) << "the old rendering is dropped too";
}

TEST(TextDeathTest, NoFontIsToldByOpenAndLeavesTextsBlank) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: no font path kept yet
    const std::string config = fixture("text_no_fonts.conf");
    // The variable is set in the child before the first font lookup, since the path found is kept,
    // and the change does not reach the other tests.
    EXPECT_EXIT(
        {
            setenv("FONTCONFIG_FILE", config.c_str(), 1);
            const std::string missing = Fonts::open({10, 13});
            Text text("never shown");
            text.draw();
            std::fprintf(stderr, "missing %s, surface %d\n", missing.c_str(),
                         text.get_surface() != nullptr);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^missing Verdana, surface 0\n$");
}

// Looks up a copy of the font, draws a text, removes the copy, then draws
// more texts of the same size. Exits with 0 when all were drawn.
[[noreturn]] void draw_after_removing_the_font(const std::string& original) {
    // mkdtemp writes the folder's final name over the X's, so this must be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/tavo-font-XXXXXX";
    if (!mkdtemp(folder)) std::exit(2);
    const std::string dir = folder;
    const std::string copy = dir + "/font.ttf", config = dir + "/fonts.conf";
    {
        std::ifstream in(original, std::ios::binary);
        // Both output streams are temporaries, closed at the end of their statements, so the files
        // are complete before the lookup.
        std::ofstream(copy, std::ios::binary) << in.rdbuf();
        std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << dir
                              << "</dir><cachedir>" << dir << "/cache</cachedir></fontconfig>\n";
    }
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    // Had another font been chosen, removing the copy would prove nothing, hence the separate exit
    // code 3.
    if (font_path() != copy) {
        std::fprintf(stderr, "font found: %s\n", font_path().c_str());
        std::exit(3);
    }
    Text first("before");
    first.draw();
    // Must follow the first draw, which opens the font. The configuration goes too, so a later
    // draw cannot find the file again.
    std::filesystem::remove_all(dir);
    // The first text counts 1 and each of the three later ones 1 if it has a surface with some
    // width, so success is 1 + 3 = 4.
    int drawn = first.get_surface() ? 1 : 0;
    for (const char* words : {"after", "Plot b: V2", "0123456789"}) {
        Text later(words);
        later.draw();
        drawn += later.get_surface() && later.get_surface()->w > 0;
    }
    std::fprintf(stderr, "%d of 4 drawn\n", drawn);
    std::exit(drawn == 4 ? 0 : 4);
}

// Fonts stay open: a font file removed after its first use does not stop
// later texts of that size. In a fresh process, which has not looked up the
// font yet.
TEST(TextDeathTest, RemovedFontFileDoesNotStopLaterDraws) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // find_font_path looks afresh on each call. font_path would keep the original's path, and the
    // child, which runs this line too, would then never find the copy.
    const std::string original = find_font_path();
    ASSERT_FALSE(original.empty());
    EXPECT_EXIT(draw_after_removing_the_font(original), testing::ExitedWithCode(0), "4 of 4 drawn");
}

} // namespace

namespace {

// Widths of a font with 7 pixels to every UTF-8 character, whatever its bytes.
int seven_per_character(const std::string& text) {
    int n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return 7 * n;
}

// Texts that fit are kept; longer ones end in "…" after the most whole
// characters that fit with it (multi-byte ones never cut), white space
// before it left out.
TEST(ShortenedToFit, TheMostWholeCharactersThatFitAndAnEllipsis) {
    const std::string e = ellipsis;
    const struct {
        const char* name;
        std::string text;
        int max_width;
        std::string shortened;
    } cases[] = {
        {"fits", "CH1", 21, "CH1"},
        {"empty", "", 0, ""},
        {"one too many", "CH12", 21, "CH" + e},
        {"just the ellipsis", "CH12", 7, e},
        {"not even the ellipsis", "CH12", 6, ""},
        {"two-byte characters", "T\xC2\xB0\xC2\xB0\xC2\xB0", 21, "T\xC2\xB0" + e},
        {"four-byte characters", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80x", 21,
         "\xF0\x9F\x98\x80\xF0\x9F\x98\x80" + e},
        {"white space before the ellipsis", "ab  cd", 35, "ab" + e},
        {"3000 characters", std::string(3000, 'x'), 700, std::string(99, 'x') + e},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string s = shortened_to_fit(c.text, c.max_width, seven_per_character);
        EXPECT_EQ(s, c.shortened);
        EXPECT_LE(seven_per_character(s), std::max(c.max_width, 0));
    }
}

// With a real font: a name of 3000 characters is drawn, as wide as the
// limit allows and no wider, and as wide as without a limit where it fits.
TEST(Text, ALongTextIsDrawnShortenedToItsWidth) {
    for (const int limit : {40, 300, 1000}) {
        SCOPED_TRACE(limit);
        Text text("Plot a: " + std::string(3000, 'W'));
        text.set_max_width(limit);
        text.draw();
        ASSERT_NE(text.get_surface(), nullptr);
        EXPECT_LE(text.get_surface()->w, limit);
        EXPECT_GT(text.get_surface()->w,
                  limit - Fonts::width_of("W", 14) - Fonts::width_of(ellipsis, 14) - 2);
        EXPECT_EQ(text.get_text().size(), 3008u); // kept whole
    }
    Text fits("Plot a: V1");
    fits.draw();
    ASSERT_NE(fits.get_surface(), nullptr);
    const int whole = fits.get_surface()->w;
    fits.set_max_width(whole);
    fits.draw();
    ASSERT_NE(fits.get_surface(), nullptr);
    EXPECT_EQ(fits.get_surface()->w, whole);
}

} // namespace
