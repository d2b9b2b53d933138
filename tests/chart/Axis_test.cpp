#include "chart/Axis.h"

#include "chart/ticks.h"
#include "items/Text.h"
#include "items/raster.h"
#include "support/surfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr Uint32 ink = 0x7C48E8; // the axis colour: no text pixel has it
constexpr int value_axis = 0;
constexpr int time_axis = 1;

struct Drawn {
    Axis axis;
    std::string out; // what drawing wrote to standard output
};

// An axis drawn as the chart window draws it: the value axis 100 × length,
// the time axis length × 50.
Drawn draw_axis(int orientation, float min, float max, int length, SDL_Surface* target) {
    Drawn d{Axis(min, max), {}};
    d.axis.set_orientation(orientation);
    d.axis.set_label(orientation == time_axis ? "Time [s]" : "Value");
    d.axis.set_rect(orientation == time_axis ? SDL_Rect{0, 0, Uint16(length), 50}
                                             : SDL_Rect{0, 0, 100, Uint16(length)});
    d.axis.set_target(target);
    d.axis.set_color(ink);
    testing::internal::CaptureStdout();
    d.axis.draw();
    d.out = testing::internal::GetCapturedStdout();
    return d;
}

// Bounding box of the text pixels: neither black nor the axis colour.
Box text_box(SDL_Surface* s, int x0, int y0, int x1, int y1) {
    Box b{x1 + 1, y1 + 1, x0 - 1, y0 - 1};
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const Uint32 p = pixel_at(s, x, y);
            if (p == 0 || p == ink) continue;
            b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
        }
    return b;
}

struct AxisCase {
    const char* name;
    int orientation;
    float min, max;
    int length;
};

const std::vector<AxisCase> axis_cases = {
    {"0..10", value_axis, 0.0f, 10.0f, 640},
    {"-5..5", value_axis, -5.0f, 5.0f, 640},
    {"100..110", value_axis, 100.0f, 110.0f, 640},
    {"1000..1001", value_axis, 1000.0f, 1001.0f, 640},
    {"229.5..230.5", value_axis, 229.5f, 230.5f, 640},
    {"all negative", value_axis, -7.0f, -3.0f, 640},
    {"unusable range", value_axis, 0.0f, 1e-38f, 640},
    {"0..100", time_axis, 0.0f, 100.0f, 1024},
    {"2..12", time_axis, 2.0f, 12.0f, 1024},
    {"-5..5", time_axis, -5.0f, 5.0f, 1024},
    {"all negative", time_axis, -7.0f, -3.0f, 1024},
    {"unusable range", time_axis, 0.0f, 1e-38f, 1024},
};

TEST(Axis, DrawsLineAndTicksAtTheirPositionsWithinTheSurface) {
    Surface screen = make_surface(1024, 640);
    for (const auto& c : axis_cases) {
        SCOPED_TRACE(testing::Message()
                     << c.name << (c.orientation == time_axis ? " time" : " value"));
        Drawn d = draw_axis(c.orientation, c.min, c.max, c.length, screen.get());
        EXPECT_EQ(d.out, ""); // no pixel refused, no text failed
        SDL_Surface* s = d.axis.get_surface();
        ASSERT_NE(s, nullptr);

        std::set<int> expected;
        for (const Tick& t : axis_ticks(c.min, c.max, c.length, c.orientation == value_axis))
            expected.insert(t.position);
        EXPECT_EQ(expected.empty(), std::string(c.name) == "unusable range");

        // Ticks are found along a row or column that only tick lines cross.
        std::set<int> ticks;
        for (int p = 0; p < c.length; ++p) {
            if (c.orientation == value_axis) {
                EXPECT_EQ(pixel_at(s, 15, p), ink) << "axis line, row " << p;
                if (pixel_at(s, 49, p) != ink) continue;
                ticks.insert(p);
                for (int x = 15; x < 50; ++x) EXPECT_EQ(pixel_at(s, x, p), ink) << x << ", " << p;
                EXPECT_NE(pixel_at(s, 50, p), ink) << "tick 35 pixels long, row " << p;
            } else {
                EXPECT_EQ(pixel_at(s, p, 15), ink) << "axis line, column " << p;
                if (pixel_at(s, p, 18) != ink) continue;
                ticks.insert(p);
                for (int y = 15; y < 20; ++y) EXPECT_EQ(pixel_at(s, p, y), ink) << p << ", " << y;
                EXPECT_NE(pixel_at(s, p, 20), ink) << "tick 5 pixels high, column " << p;
            }
        }
        EXPECT_EQ(ticks, expected);
    }
}

TEST(Axis, RedrawGivesTheSameSurface) {
    Surface screen = make_surface(1024, 640);
    Drawn d = draw_axis(value_axis, 229.5f, 230.5f, 640, screen.get());
    const auto first = pixels_not(d.axis.get_surface());
    SDL_Surface* const surface = d.axis.get_surface();
    testing::internal::CaptureStdout();
    d.axis.draw();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(d.axis.get_surface(), surface);
    EXPECT_EQ(pixels_not(d.axis.get_surface()), first);
}

TEST(Axis, OtherOrientationsLeaveTheSurfaceBlack) {
    Surface screen = make_surface(1024, 640);
    Drawn d = draw_axis(2, 0.0f, 10.0f, 640, screen.get());
    EXPECT_EQ(d.out, "");
    ASSERT_NE(d.axis.get_surface(), nullptr);
    EXPECT_EQ(d.axis.get_surface()->w, 100);
    EXPECT_EQ(d.axis.get_surface()->h, 640);
    EXPECT_TRUE(pixels_not(d.axis.get_surface()).empty());
}

// A text as the axis renders it: the size of its box and where its glyphs lie
// in the box.
struct Rendered {
    int w, h;
    Box glyphs;
};

Rendered render(const char* text, int size) {
    Text t(text);
    t.set_font_size(size);
    t.draw();
    SDL_Surface* s = t.get_surface();
    if (!s) return {0, 0, {0, 0, -1, -1}};
    Surface alone = make_surface(s->w, s->h);
    blit_surface(0, 0, s, alone.get());
    return {s->w, s->h, box_not(alone.get())};
}

// The text pixels found in `region` of `s` are those of `r` with its box's
// bottom-left corner at (x, y), clipped at the surface's right edge.
void expect_text_at(SDL_Surface* s, const Rendered& r, int x, int y, Box region) {
    ASSERT_LE(r.glyphs.x0, r.glyphs.x1) << "text did not render";
    const Box b = text_box(s, region.x0, region.y0, region.x1, region.y1);
    EXPECT_EQ(b.x0, x + r.glyphs.x0);
    EXPECT_EQ(b.x1, std::min(x + r.glyphs.x1, s->w - 1));
    EXPECT_EQ(b.y0, y + r.glyphs.y0);
    EXPECT_EQ(b.y1, y + r.glyphs.y1);
}

TEST(Axis, TitleSitsInItsCorner) {
    Surface screen = make_surface(1024, 640);
    const struct {
        int orientation;
        const char* title;
    } cases[] = {{value_axis, "Value"}, {time_axis, "Time [s]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const Rendered title = render(c.title, 13);
        // No ticks and no labels on an unusable range: the only text is the title.
        Drawn d = draw_axis(c.orientation, 0.0f, 1e-38f, c.orientation == time_axis ? 1024 : 640,
                            screen.get());
        SDL_Surface* s = d.axis.get_surface();
        const int x = c.orientation == time_axis ? s->w - title.w - 5 : 30;
        const int y = c.orientation == time_axis ? 20 : s->h - title.h - 3;
        expect_text_at(s, title, x, y, {0, 0, s->w - 1, s->h - 1});
        // White whatever the axis colour: the title's pixels are greys.
        const Box b = text_box(s, 0, 0, s->w - 1, s->h - 1);
        const Uint32 p = pixel_at(s, b.x0, b.y0);
        EXPECT_EQ(p >> 16 & 0xFF, p & 0xFF);
    }
}

TEST(Axis, TimeAxisLeavesZeroUnlabelledValueAxisWritesIt) {
    Surface screen = make_surface(1024, 640);
    // -5..5: the tick of 0 is at 511 on the time axis and 319 on the value axis;
    // on the time axis the tick of 0.5 is at 562.
    Drawn time = draw_axis(time_axis, -5.0f, 5.0f, 1024, screen.get());
    SDL_Surface* t = time.axis.get_surface();
    const Box zero = text_box(t, 511 - 25, 0, 511 + 25, 14);
    EXPECT_GT(zero.x0, zero.x1) << "label under the tick of 0";
    const Rendered half = render("0.5", 10);
    expect_text_at(t, half, 562 - half.w / 2, 1, {562 - 25, 0, 562 + 25, 14});

    Drawn value = draw_axis(value_axis, -5.0f, 5.0f, 640, screen.get());
    expect_text_at(value.axis.get_surface(), render("0", 10), 16, 320, {16, 320, 99, 340});
}

} // namespace
