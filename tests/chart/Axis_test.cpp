#include "chart/Axis.h"
#include "chart/log_ticks.h"

#include "chart/View.h"
#include "chart/geometry.h"
#include "chart/round_ticks.h"
#include "chart/ticks.h"
#include "items/Box.h"
#include "items/Fonts.h"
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
constexpr Axis::Orientation value_axis = Axis::Orientation::vertical;
constexpr Axis::Orientation time_axis = Axis::Orientation::horizontal;

// An axis drawn as the chart window draws it: the value axis 100 × length,
// the time axis length × 50, with its bottom-left corner at (x, y) on the
// screen, showing `span` of a view `length` pixels long in its direction.
struct DrawnAxis {
    View view;
    Axis axis;
    std::string out; // what drawing wrote to standard output

    DrawnAxis(Axis::Orientation orientation, Span span, int length, SDL_Surface* target, int x = 0,
              int y = 0, std::vector<Box> keep_clear = {})
        : view(orientation == time_axis ? View(length, 640, span, {0.0, 1.0})
                                        : View(1024, length, {0.0, 1.0}, span)) {
        axis.set_orientation(orientation);
        axis.set_label(orientation == time_axis ? "Time [s]" : "Value");
        axis.set_view(&view);
        axis.set_rect(orientation == time_axis
                          ? SDL_Rect{static_cast<Sint16>(x), static_cast<Sint16>(y),
                                     static_cast<Uint16>(length), 50}
                          : SDL_Rect{static_cast<Sint16>(x), static_cast<Sint16>(y), 100,
                                     static_cast<Uint16>(length)});
        axis.set_target(target);
        axis.set_color(ink);
        axis.set_keep_clear(std::move(keep_clear));
        draw();
    }
    void draw() {
        testing::internal::CaptureStdout();
        axis.draw();
        out = testing::internal::GetCapturedStdout();
    }
    SDL_Surface* surface() const { return axis.get_surface(); }
    // A box on the screen in the axis's own coordinates.
    Box local(const Box& b) const { return b.moved(-axis.get_rect().x, -axis.get_rect().y); }
};

// Bounding box of the text pixels: neither black nor the axis colour.
Bounds text_box(SDL_Surface* s, int x0, int y0, int x1, int y1) {
    Bounds b{x1 + 1, y1 + 1, x0 - 1, y0 - 1};
    for (int y = std::max(y0, 0); y <= std::min(y1, s->h - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, s->w - 1); ++x) {
            const Uint32 p = pixel_at(s, x, y);
            if (p == 0 || p == ink) continue;
            b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
        }
    return b;
}
Bounds text_box(SDL_Surface* s, const Box& b) {
    return text_box(s, b.x, b.y, b.x + b.w - 1, b.y + b.h - 1);
}
bool has_text(SDL_Surface* s, const Box& b) {
    const Bounds t = text_box(s, b);
    return t.x0 <= t.x1;
}

// Whether the tick of `position` is drawn whole: 35 pixels right of the
// value axis's line, 5 pixels up from the time axis's.
bool tick_drawn(SDL_Surface* s, Axis::Orientation orientation, int position) {
    for (int k = 0; k < (orientation == value_axis ? 35 : 5); ++k) {
        const Uint32 p = orientation == value_axis ? pixel_at(s, 15 + k, position)
                                                   : pixel_at(s, position, 15 + k);
        if (p != ink) return false;
    }
    return true;
}

std::vector<Tick> ticks_of(Axis::Orientation orientation, Span span, int length) {
    return orientation == value_axis ? axis_ticks(span, length, true, Dimension::value)
                                     : axis_ticks(span, length, false, Dimension::time);
}

struct AxisCase {
    const char* name;
    Axis::Orientation orientation;
    Span span;
    int length;
};

const std::vector<AxisCase> axis_cases = {
    {"0..10", value_axis, {0.0, 10.0}, 640},
    {"-5..5", value_axis, {-5.0, 5.0}, 640},
    {"100..110", value_axis, {100.0, 110.0}, 640},
    {"1000..1001", value_axis, {1000.0, 1001.0}, 640},
    {"229.5..230.5", value_axis, {229.5, 230.5}, 640},
    {"all negative", value_axis, {-7.0, -3.0}, 640},
    {"unusable range", value_axis, {0.0, 1e-38}, 640},
    {"0..100", time_axis, {0.0, 100.0}, 1024},
    {"2..12", time_axis, {2.0, 12.0}, 1024},
    {"-5..5", time_axis, {-5.0, 5.0}, 1024},
    {"all negative", time_axis, {-7.0, -3.0}, 1024},
    {"seconds since 1970", time_axis, {1.7e9, 1.7e9 + 40.0}, 1024},
    {"unusable range", time_axis, {0.0, 1e-38}, 1024},
};

TEST(Axis, DrawsLineAndTicksAtTheirPositionsWithinTheSurface) {
    Surface screen = make_surface(1024, 640);
    for (const auto& c : axis_cases) {
        SCOPED_TRACE(testing::Message()
                     << c.name << (c.orientation == time_axis ? " time" : " value"));
        DrawnAxis d(c.orientation, c.span, c.length, screen.get());
        EXPECT_EQ(d.out, ""); // no pixel refused, no text failed
        SDL_Surface* s = d.surface();
        ASSERT_NE(s, nullptr);

        std::set<int> expected;
        for (const Tick& t : ticks_of(c.orientation, c.span, c.length)) expected.insert(t.position);
        EXPECT_EQ(expected.empty(), std::string(c.name) == "unusable range");

        // Ticks are found along a row or column that only tick lines cross.
        std::set<int> ticks;
        for (int p = 0; p < c.length; ++p) {
            if (c.orientation == value_axis) {
                EXPECT_EQ(pixel_at(s, 15, p), ink) << "axis line, row " << p;
                if (pixel_at(s, 49, p) != ink) continue;
                ticks.insert(p);
                EXPECT_NE(pixel_at(s, 50, p), ink) << "tick 35 pixels long, row " << p;
            } else {
                EXPECT_EQ(pixel_at(s, p, 15), ink) << "axis line, column " << p;
                if (pixel_at(s, p, 18) != ink) continue;
                ticks.insert(p);
                EXPECT_NE(pixel_at(s, p, 20), ink) << "tick 5 pixels high, column " << p;
            }
            // Whole, but for the top tick of the value axis when its label
            // moved over it (TopValueLabelLeavesItsTickWhole).
            const bool under_label = std::any_of(d.axis.label_boxes().begin(),
                                                 d.axis.label_boxes().end(), [&](const Box& b) {
                                                     return b.overlaps({16, p, 1, 1});
                                                 });
            if (!under_label) {
                EXPECT_TRUE(tick_drawn(s, c.orientation, p)) << "tick at " << p;
            }
        }
        EXPECT_EQ(ticks, expected);
    }
}

// The top value label has no room above its tick: it goes just under it, and
// its opaque box leaves the tick whole.
TEST(Axis, TopValueLabelLeavesItsTickWhole) {
    Surface screen = make_surface(1024, 640);
    for (const Span span : {Span{0.0, 10.0}, Span{-5.0, 5.0}, Span{-7.0, -3.0}}) {
        SCOPED_TRACE(testing::Message() << span.low << " .. " << span.high);
        DrawnAxis d(value_axis, span, 640, screen.get());
        ASSERT_FALSE(d.axis.label_boxes().empty());
        const Box top = d.axis.label_boxes().back();
        ASSERT_EQ(top.y + top.h, 639); // the top label, just under the tick on row 639
        EXPECT_TRUE(tick_drawn(d.surface(), value_axis, 639));
        EXPECT_TRUE(has_text(d.surface(), top));
    }
}

TEST(Axis, RedrawGivesTheSameSurface) {
    Surface screen = make_surface(1024, 640);
    DrawnAxis d(value_axis, {229.5, 230.5}, 640, screen.get());
    const auto first = pixels_not(d.surface());
    const std::vector<Box> labels = d.axis.label_boxes();
    SDL_Surface* const surface = d.surface();
    d.draw();
    EXPECT_EQ(d.out, "");
    EXPECT_EQ(d.surface(), surface);
    EXPECT_EQ(pixels_not(d.surface()), first);
    EXPECT_EQ(d.axis.label_boxes().size(), labels.size());
}

TEST(Axis, FollowsTheView) {
    // The axis reads the view it is given at every draw.
    Surface screen = make_surface(1024, 640);
    DrawnAxis d(time_axis, {0.0, 100.0}, 1024, screen.get());
    const auto before = pixels_not(d.surface());
    d.view = d.view.with(Dimension::time, {2.0, 12.0});
    d.draw();
    DrawnAxis fresh(time_axis, {2.0, 12.0}, 1024, screen.get());
    EXPECT_NE(pixels_not(d.surface()), before);
    EXPECT_EQ(pixels_not(d.surface()), pixels_not(fresh.surface()));
}

// A text as the axis renders it: the size of its box and where its glyphs lie
// in the box.
struct Rendered {
    int w, h;
    Bounds glyphs;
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
// bottom-left corner at (x, y).
void expect_text_at(SDL_Surface* s, const Rendered& r, int x, int y, Bounds region) {
    ASSERT_LE(r.glyphs.x0, r.glyphs.x1) << "text did not render";
    const Bounds b = text_box(s, region.x0, region.y0, region.x1, region.y1);
    EXPECT_EQ(b.x0, x + r.glyphs.x0);
    EXPECT_EQ(b.x1, x + r.glyphs.x1);
    EXPECT_EQ(b.y0, y + r.glyphs.y0);
    EXPECT_EQ(b.y1, y + r.glyphs.y1);
}

TEST(Axis, TitleSitsInItsCorner) {
    Surface screen = make_surface(1024, 640);
    const struct {
        Axis::Orientation orientation;
        const char* title;
    } cases[] = {{value_axis, "Value"}, {time_axis, "Time [s]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const Rendered title = render(c.title, 13);
        // No ticks and no labels on an unusable range: the only text is the title.
        DrawnAxis d(c.orientation, {0.0, 1e-38}, c.orientation == time_axis ? 1024 : 640,
                    screen.get(), 7, 11);
        SDL_Surface* s = d.surface();
        const int x = c.orientation == time_axis ? s->w - title.w - 5 : 30;
        const int y = c.orientation == time_axis ? 20 : s->h - title.h - 3;
        expect_text_at(s, title, x, y, {0, 0, s->w - 1, s->h - 1});
        // Where the title lies on the screen.
        const Box at = d.axis.title_box();
        EXPECT_EQ(at.x, x + 7);
        EXPECT_EQ(at.y, y + 11);
        EXPECT_EQ(at.w, title.w);
        EXPECT_EQ(at.h, title.h);
        // White whatever the axis colour: the title's pixels are greys.
        const Bounds b = text_box(s, 0, 0, s->w - 1, s->h - 1);
        const Uint32 p = pixel_at(s, b.x0, b.y0);
        EXPECT_EQ(p >> 16 & 0xFF, p & 0xFF);
        EXPECT_TRUE(d.axis.label_boxes().empty());
    }
}

TEST(Axis, TimeAxisLeavesZeroUnlabelledValueAxisWritesIt) {
    Surface screen = make_surface(1024, 640);
    // -5..5: the tick of 0 is at 511 on the time axis and 319 on the value axis;
    // on the time axis the tick of 0.5 is at 562.
    DrawnAxis time(time_axis, {-5.0, 5.0}, 1024, screen.get());
    SDL_Surface* t = time.surface();
    const Bounds zero = text_box(t, 511 - 25, 0, 511 + 25, 14);
    EXPECT_GT(zero.x0, zero.x1) << "label under the tick of 0";
    const Rendered half = render("0.5", 10);
    expect_text_at(t, half, 562 - half.w / 2, 1, {562 - 25, 0, 562 + 25, 14});
    EXPECT_EQ(time.axis.label_boxes().size(), 20u);

    DrawnAxis value(value_axis, {-5.0, 5.0}, 640, screen.get());
    expect_text_at(value.surface(), render("0", 10), 16, 320, {16, 320, 99, 340});
    const std::vector<Box>& boxes = value.axis.label_boxes();
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(),
                            [](const Box& b) { return b.x == 16 && b.y == 320; }));
}

// The labels at the ends of the axis move inward so that they are whole: a
// time label at the first or last column starts or ends at the edge, the top
// value label ends at the top row.
TEST(Axis, OutermostLabelsMoveInwardToBeWhole) {
    Surface screen = make_surface(1024, 640);
    // 2..12: ticks on columns 0 and 1023.
    DrawnAxis time(time_axis, {2.0, 12.0}, 1024, screen.get());
    SDL_Surface* t = time.surface();
    const Rendered first = render("2", 10), last = render("12", 10);
    expect_text_at(t, first, 0, 1, {0, 0, 40, 14});
    expect_text_at(t, last, 1024 - last.w, 1, {1024 - 40, 0, 1023, 14});
    const std::vector<Box>& boxes = time.axis.label_boxes();
    ASSERT_EQ(boxes.size(), 21u);
    EXPECT_EQ(boxes.front().x, 0);
    EXPECT_EQ(boxes.back().x + boxes.back().w, 1024);
    EXPECT_EQ(boxes.back().w, last.w);

    // 0..10: ticks on rows 0 and 639; the title starts at column 30, right
    // of the top label. (The label of 9.5, on row 608, reaches under the
    // title and is left out.)
    DrawnAxis value(value_axis, {0.0, 10.0}, 640, screen.get());
    SDL_Surface* v = value.surface();
    const Rendered top = render("10", 10), bottom = render("0", 10);
    ASSERT_LT(16 + top.w, 30) << "the top label would lie under the title";
    expect_text_at(v, top, 16, 639 - top.h, {16, 620, 29, 638});
    expect_text_at(v, bottom, 16, 1, {16, 0, 60, 20});
    const std::vector<Box>& rows = value.axis.label_boxes();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows.back().y, 639 - top.h);
    EXPECT_EQ(rows.back().w, top.w);
    EXPECT_EQ(rows.front().y, 1);
}

// Every text pixel of the axis lies in its title or a label it reports, and
// every label it reports holds text.
void expect_text_only_in_boxes(DrawnAxis& d) {
    SDL_Surface* s = d.surface();
    std::vector<Box> boxes;
    for (const Box& b : d.axis.label_boxes()) {
        boxes.push_back(d.local(b));
        EXPECT_TRUE(has_text(s, boxes.back())) << "label at " << b.x << ", " << b.y;
    }
    boxes.push_back(d.local(d.axis.title_box()));
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const Uint32 p = pixel_at(s, x, y);
            if (p == 0 || p == ink) continue;
            const Box pixel{x, y, 1, 1};
            ASSERT_TRUE(std::any_of(boxes.begin(), boxes.end(),
                                    [&](const Box& b) { return b.overlaps(pixel); }))
                << "text pixel outside every label at " << x << ", " << y;
        }
}

// Label boxes are reported where the labels lie on the screen: the axis's
// rectangle places them.
TEST(Axis, LabelBoxesInScreenCoordinates) {
    Surface screen = make_surface(1024, 640);
    for (Axis::Orientation orientation : {value_axis, time_axis}) {
        SCOPED_TRACE(orientation == time_axis ? "time" : "value");
        const Span span{-5.0, 5.0};
        const int length = orientation == time_axis ? 900 : 500;
        DrawnAxis at_origin(orientation, span, length, screen.get());
        DrawnAxis placed(orientation, span, length, screen.get(), 37, 120);
        const std::vector<Box>& a = at_origin.axis.label_boxes();
        const std::vector<Box>& b = placed.axis.label_boxes();
        ASSERT_EQ(a.size(), b.size());
        ASSERT_FALSE(a.empty());
        for (std::size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(b[k].x, a[k].x + 37);
            EXPECT_EQ(b[k].y, a[k].y + 120);
            EXPECT_EQ(b[k].w, a[k].w);
            EXPECT_EQ(b[k].h, a[k].h);
        }
        EXPECT_EQ(pixels_not(placed.surface()), pixels_not(at_origin.surface()));
        expect_text_only_in_boxes(placed);
    }
}

// A label that would cover a box to keep clear (given in screen coordinates)
// is left out; its tick stays, and so do the other labels.
TEST(Axis, LabelsKeepClearOfBoxesAndTheirTicksStay) {
    Surface screen = make_surface(1024, 640);
    for (Axis::Orientation orientation : {value_axis, time_axis}) {
        SCOPED_TRACE(orientation == time_axis ? "time" : "value");
        const Span span{0.0, 100.0};
        const int length = orientation == time_axis ? 1024 : 640;
        const int x = 37, y = 120;
        DrawnAxis free(orientation, span, length, screen.get(), x, y);
        const std::vector<Box> all = free.axis.label_boxes();
        const std::vector<Tick> ticks = ticks_of(orientation, span, length);
        ASSERT_GE(all.size(), 10u);

        const std::size_t k = 6;
        const Box covered = all[k];
        // One pixel of the label, on the screen.
        DrawnAxis kept_clear(orientation, span, length, screen.get(), x, y,
                             {{covered.x + covered.w - 1, covered.y + covered.h - 1, 1, 1}});
        std::vector<Box> want = all;
        want.erase(want.begin() + static_cast<std::ptrdiff_t>(k));
        const std::vector<Box>& got = kept_clear.axis.label_boxes();
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].x, want[i].x);
            EXPECT_EQ(got[i].y, want[i].y);
        }
        SDL_Surface* s = kept_clear.surface();
        EXPECT_FALSE(has_text(s, kept_clear.local(covered))) << "left-out label drawn";
        for (const Tick& t : ticks)
            EXPECT_TRUE(tick_drawn(s, orientation, t.position)) << t.position;
        expect_text_only_in_boxes(kept_clear);

        // Boxes that touch the label without covering it, or that lie where it
        // lies on the axis's own surface but not on the screen, keep it.
        DrawnAxis touching(orientation, span, length, screen.get(), x, y,
                           {{covered.x + covered.w, covered.y, 5, covered.h},
                            {covered.x, covered.y + covered.h, covered.w, 5},
                            free.local(covered)});
        EXPECT_EQ(touching.axis.label_boxes().size(), all.size());
    }
}

// The value axis's title at the top from column 30: labels wide enough to
// reach under it are left out, and their ticks stay.
TEST(Axis, LabelsUnderTheTitleAreLeftOut) {
    Surface screen = make_surface(1024, 640);
    // 1000..1001: the labels 1000.95 (above row 607) and 1001 (moved down
    // from row 640) reach under the title.
    DrawnAxis d(value_axis, {1000.0, 1001.0}, 640, screen.get());
    const Box title = d.local(d.axis.title_box());
    const Rendered top = render("1001", 10), below = render("1000.95", 10);
    ASSERT_TRUE((Box{16, 640 - top.h, top.w, top.h}.overlaps(title)));
    ASSERT_TRUE((Box{16, 608, below.w, below.h}.overlaps(title)));

    const std::vector<Box>& labels = d.axis.label_boxes();
    ASSERT_EQ(labels.size(), 19u);
    for (const Box& b : labels) EXPECT_FALSE(b.overlaps(title));
    EXPECT_EQ(labels.back().y, 575 + 1); // 1000.9 above the tick on row 575
    EXPECT_TRUE(tick_drawn(d.surface(), value_axis, 607));
    EXPECT_TRUE(tick_drawn(d.surface(), value_axis, 639));
    expect_text_only_in_boxes(d);
}

// On an axis too short for all its labels, a label that would come too close
// to one before it is left out (time labels keep 3 pixels apart); every tick
// stays, and no label is left out that fits.
TEST(Axis, LabelsThatCollideOnANarrowAxisAreLeftOut) {
    Surface screen = make_surface(1024, 640);
    const struct {
        const char* name;
        Axis::Orientation orientation;
        Span span;
        int length;
    } cases[] = {
        {"seconds since 1970 on 300 columns", time_axis, {1.7e9, 1.7e9 + 40.0}, 300},
        {"milliseconds on 500 columns", time_axis, {1.7e9, 1.7e9 + 0.05}, 500},
        {"0..100 on 120 columns", time_axis, {0.0, 100.0}, 120},
        {"0..10 on 120 rows", value_axis, {0.0, 10.0}, 120},
        {"1000..1001 on 200 rows", value_axis, {1000.0, 1001.0}, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrawnAxis d(c.orientation, c.span, c.length, screen.get(), 5, 9);
        EXPECT_EQ(d.out, "");
        SDL_Surface* s = d.surface();
        const bool time = c.orientation == time_axis;
        const int gap = time ? 3 : 0;
        const std::vector<Tick> ticks = ticks_of(c.orientation, c.span, c.length);
        ASSERT_GE(ticks.size(), 20u);
        for (const Tick& t : ticks)
            EXPECT_TRUE(tick_drawn(s, c.orientation, t.position)) << t.position;

        std::vector<Box> kept;
        for (const Box& b : d.axis.label_boxes()) kept.push_back(d.local(b));
        ASSERT_GE(kept.size(), 2u);
        ASSERT_LT(kept.size(), ticks.size() - 1); // some collide
        const Box title = d.local(d.axis.title_box());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_FALSE(kept[i].overlaps(title));
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(kept[i].overlaps(kept[j], gap)) << i << " and " << j;
        }
        // Each label left out would have come too close to one kept before it
        // (or to the title): centred under its tick and moved inward, or above
        // its tick and kept below the top.
        std::size_t next = 0;
        for (const Tick& t : ticks) {
            if (t.label.empty()) continue;
            const Rendered r = render(t.label.c_str(), 10);
            const Box would =
                time ? Box{std::clamp(t.position - r.w / 2, 0, c.length - r.w), 1, r.w, r.h}
                     : Box{16, std::min(t.position + 1, c.length - r.h), r.w, r.h};
            if (next < kept.size() && kept[next].x == would.x && kept[next].y == would.y) {
                ++next;
                continue;
            }
            const bool blocked =
                would.overlaps(title) ||
                std::any_of(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(next),
                            [&](const Box& b) { return would.overlaps(b, gap); });
            EXPECT_TRUE(blocked) << "label " << t.label << " left out";
        }
        EXPECT_EQ(next, kept.size()) << "labels reported that no tick has";
        expect_text_only_in_boxes(d);
    }
}

// With round ticks, the ticks are those of round_ticks for the axis's real
// labels, every one labelled where nothing is in the way; a span narrower
// than the floats' spacing allows two round ticks on keeps today's ticks.
TEST(Axis, RoundTicksOnRoundSteps) {
    Surface screen = make_surface(1024, 640);
    const int label_height = render("0", 10).h;
    const struct {
        const char* name;
        Axis::Orientation orientation;
        Span span;
        int length;
        bool round; // round_ticks gives the ticks
    } cases[] = {
        {"values 1.8 to 2.4", value_axis, {1.8f, 2.4f}, 560, true},
        {"years", time_axis, {1770, 2020}, 900, true},
        {"across 0, time 0 unlabelled", time_axis, {-5, 5}, 1024, true},
        {"a float step of a million", value_axis, {1e6, 1e6 + 0.0625}, 560, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool vertical = c.orientation == value_axis;
        View view = vertical ? View(1024, c.length, {0.0, 1.0}, c.span)
                             : View(c.length, 640, c.span, {0.0, 1.0});
        Axis axis;
        axis.set_orientation(c.orientation);
        axis.set_label("");
        axis.set_view(&view);
        axis.set_rect(vertical ? SDL_Rect{0, 0, 100, static_cast<Uint16>(c.length)}
                               : SDL_Rect{0, 0, static_cast<Uint16>(c.length), 50});
        axis.set_target(screen.get());
        axis.set_color(ink);
        axis.set_round_ticks(true);
        axis.draw();

        const LabelRoom room{[](const std::string& t) { return Fonts::width_of(t, 10); },
                             label_height, vertical, vertical ? 0 : 3, Geometry::label_room};
        const Dimension kind = vertical ? Dimension::value : Dimension::time;
        const std::vector<Tick> round = round_ticks(c.span, c.length, vertical, kind, room).ticks;
        EXPECT_EQ(round.size() >= 2, c.round);
        const std::vector<Tick> want = c.round ? round : ticks_of(c.orientation, c.span, c.length);
        std::size_t labelled = 0;
        for (const Tick& t : want) {
            EXPECT_TRUE(tick_drawn(axis.get_surface(), c.orientation, t.position)) << t.position;
            labelled += !t.label.empty();
        }
        // Not one tick more.
        for (int p = 0; p < c.length; ++p) {
            const Uint32 at = vertical ? pixel_at(axis.get_surface(), 49, p)
                                       : pixel_at(axis.get_surface(), p, 18);
            const bool tick = std::any_of(want.begin(), want.end(),
                                          [p](const Tick& t) { return t.position == p; });
            EXPECT_EQ(at == ink, tick) << p;
        }
        if (c.round) {
            // Outermost labels moved inward may crowd a neighbour out.
            EXPECT_GE(axis.label_boxes().size() + 1, labelled);
        }
    }
}

// A time axis of dates has labels for any year the times allow: year 0,
// years of five digits and more, and beyond the calendar's years seconds
// as numbers.
TEST(Axis, DatesOfAnyYearAreLabelled) {
    Surface screen = make_surface(1024, 640);
    const double year = 365.2425 * 86400;
    const struct {
        const char* name;
        Span span;
    } cases[] = {
        {"year 0", {-62167219200.0, -62167219200.0 + year}},
        {"years 9999 to 10001", {253402300800.0 - year, 253402300800.0 + year}},
        {"a million years from now", {3.2e13, 3.2e13 + 10 * year}},
        {"past the calendar's end", {1e17, 3e17}},
        {"before the calendar's start", {-3e17, -1e17}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        View view(1024, 640, c.span, {0.0, 1.0});
        Axis axis;
        axis.set_orientation(time_axis);
        axis.set_calendar(true);
        axis.set_label("t");
        axis.set_view(&view);
        axis.set_rect(SDL_Rect{0, 0, 1024, 50});
        axis.set_target(screen.get());
        axis.set_color(ink);
        axis.draw();
        EXPECT_GE(axis.label_boxes().size(), 3u);
    }
}

// A logarithmic axis ticks 1, 2 and 5 of each decade, each on the row where
// samples of its value are drawn, and no other row.
TEST(Axis, LogarithmicTicksAtTheirValues) {
    Surface screen = make_surface(1024, 640);
    const int length = 560;
    View view(1024, length, {0.0, 1.0}, {0.0, 3.0}, true); // 1 to 1000
    Axis axis;
    axis.set_orientation(value_axis);
    axis.set_label("");
    axis.set_view(&view);
    axis.set_rect({0, 0, 100, static_cast<Uint16>(length)});
    axis.set_target(screen.get());
    axis.set_color(ink);
    axis.draw();
    const LabelRoom room{[](const std::string& t) { return Fonts::width_of(t, 10); },
                         render("0", 10).h, true, 0, Geometry::label_room};
    const std::vector<Tick> want = log_ticks(view.value(), room);
    ASSERT_EQ(want.size(), 10u);
    EXPECT_EQ(want[3].position, view.value().pixel_of(10.0));
    for (int p = 0; p < length; ++p) {
        const bool tick =
            std::any_of(want.begin(), want.end(), [p](const Tick& t) { return t.position == p; });
        EXPECT_EQ(pixel_at(axis.get_surface(), 49, p) == ink, tick) << p;
    }
    EXPECT_GE(axis.label_boxes().size() + 1, want.size());
}

} // namespace
