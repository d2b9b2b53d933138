#include "chart/Chart.h"

#include "support/snapshot_of.h"

#include "chart/geometry.h"
#include "chart/layout.h"
#include "items/Text.h"
#include "items/png_file.h"
#include "items/raster.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using G = Geometry;

struct Values {
    const char* name;
    float low, high;
};
// Where value 0 puts the time axis: at the bottom, the top, in the middle, or
// near the top or the bottom with its labels on either side of the line.
const Values value_ranges[] = {
    {"all positive", 1.0f, 5.0f},        {"all negative", -5.0f, -1.0f},
    {"zero near the top", -10.0f, 0.3f}, {"zero near the bottom", -0.3f, 10.0f},
    {"zero in the middle", -5.0f, 5.0f}, {"around 1e12", 1e12f, 1.1e12f},
    {"small", 0.0005f, 0.001f},
};

struct Times {
    const char* name;
    double low, high;
    bool dates, clock, utc;
};
// Where time 0 puts the value axis, and how the time axis counts.
const Times time_spans[] = {
    {"numbers after 0", 0.0, 10.0, false, false, false},
    {"numbers before 0: the value axis at the right", -20.0, -10.0, false, false, false},
    {"numbers across 0: the value axis inside", -1.0, 2.0, false, false, false},
    {"years as numbers", 1770.0, 2020.0, false, false, false},
    {"dates, in UTC", 1704448800.0, 1704460800.0, true, false, true},
    {"dates before 1970", -157766400.0, -126230400.0, true, false, false},
    {"clock times over midnight", 22 * 3600.0, 27 * 3600.0, true, true, false},
};

struct Size {
    int w, h;
};
const Size sizes[] = {{320, 200}, {500, 300}, {900, 560}, {1600, 1000}, {2000, 240}, {330, 900}};

struct Words {
    const char* name;
    std::array<std::string, 2> names;
    std::string value_title, time_title;
    bool round_ticks;
};
const Words words[] = {
    {"short", {"V1", "V2"}, "[V]", "tid (s)", false},
    {"long, round ticks",
     {"Temperature of the outer heat exchanger inlet", "Relative humidity in the second chamber"},
     "[\xC2\xB0"
     "C, %]",
     "tid (ms)",
     true},
};

const std::string notices[] = {
    "", "Stopped reading a rather long file name.dat at line 123456: not a number (column 2)"};

bool whole_on(const Box& b, int w, int h) {
    return b.x >= 0 && b.y >= 0 && b.x + b.w <= w && b.y + b.h <= h;
}

struct LayoutCase {
    Size size;
    const Values* values;
    const Times* times;
    const Words* text;
    std::string notice;
};

// Every combination of the tables above.
std::vector<LayoutCase> layout_cases() {
    std::vector<LayoutCase> cases;
    for (const Size& size : sizes)
        for (const Values& values : value_ranges)
            for (const Times& times : time_spans)
                for (const Words& text : words)
                    for (const std::string& notice : notices)
                        cases.push_back({size, &values, &times, &text, notice});
    return cases;
}

// Gives `chart` the case's texts, samples and notice, and draws it.
void draw_case(Chart& chart, const LayoutCase& c) {
    ChartText said;
    said.names = c.text->names;
    said.value_title = c.text->value_title;
    said.time_title = c.times->dates ? "tid" : c.text->time_title;
    said.dates = c.times->dates;
    said.clock = c.times->clock;
    said.utc = c.times->utc;
    said.round_ticks = c.text->round_ticks;
    chart.set_text(said);
    const Values& v = *c.values;
    const Times& t = *c.times;
    const float mid = (v.low + v.high) / 2;
    chart.set_data(snapshot_of({t.low, (t.low + t.high) / 2, t.high}, {v.low, mid, v.high},
                               {v.high, v.low, mid}));
    chart.set_notice(c.notice);
    chart.draw();
}

// Wherever the axes run, no title covers the legend, the other axis's
// labels, line or title, or the notice, and no readout the legend or a
// title: charts of many sizes, value ranges, time spans and texts, with and
// without a notice, as drawn with real fonts.
TEST(ChartLayout, NoTitleOrReadoutCoversTheLegendOrTheOtherAxis) {
    const char* pictures = std::getenv("TAVO_LAYOUT_PICTURES"); // a folder to look at them in
    Text readout;
    readout.set_font_size(G::readout_points);
    const std::vector<LayoutCase> cases = layout_cases();
    ASSERT_EQ(cases.size(), 6u * 7 * 7 * 2 * 2);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const LayoutCase& c = cases[k];
        const int w = c.size.w, h = c.size.h;
        const std::string name = std::to_string(w) + "x" + std::to_string(h) + ", " +
                                 c.values->name + ", " + c.times->name + ", " + c.text->name +
                                 " texts" + (c.notice.empty() ? "" : ", a notice");
        SCOPED_TRACE(name);
        Chart chart(w, h);
        draw_case(chart, c);

        const std::vector<Box>& texts = chart.text_boxes();
        ASSERT_GE(texts.size(), 3u);
        const Box legend = texts[0], time_title = texts[1], value_title = texts[2];
        const Box notice = c.notice.empty() ? Box{} : texts.back();
        const Axis& time_axis = chart.get_time_axis();
        const Axis& value_axis = chart.get_value_axis();
        const Box time_line{0, time_axis.get_rect().y + G::axis_line, w,
                            G::time_tick_top - G::axis_line + 1};
        const Box value_line{value_axis.get_rect().x + G::axis_line, 0,
                             G::value_tick_end - G::axis_line + 1, h};
        if (c.times->dates) {
            EXPECT_EQ(value_axis.get_rect().x, -G::axis_line) << "the value axis at the left edge";
        }
        // Room enough: both titles are there.
        if (c.notice.empty() && w >= 500 && h >= 300) {
            EXPECT_FALSE(time_title.empty());
            EXPECT_FALSE(value_title.empty());
        }

        struct Title {
            const char* what;
            Box at;
            std::vector<Box> others;
        };
        std::vector<Box> time_others = value_axis.label_boxes();
        time_others.insert(time_others.end(), {legend, value_title, notice, value_line});
        std::vector<Box> value_others = time_axis.label_boxes();
        value_others.insert(value_others.end(), {legend, time_title, notice, time_line});
        for (const Title& t : {Title{"time title", time_title, time_others},
                               Title{"value title", value_title, value_others}}) {
            if (t.at.empty()) continue;
            EXPECT_TRUE(whole_on(t.at, w, h)) << t.what;
            for (const Box& b : t.others)
                EXPECT_FALSE(t.at.overlaps(b))
                    << t.what << " at " << t.at.x << ", " << t.at.y << " covers a box at " << b.x
                    << ", " << b.y << " (" << b.w << " x " << b.h << ")";
        }

        // The readout where the window puts it, for the pointer at the left,
        // in the middle and at the right.
        for (int column : {0, w / 2, w - 1}) {
            readout.set_text(chart.readout(column));
            readout.draw();
            const SDL_Surface* r = readout.get_surface();
            ASSERT_NE(r, nullptr);
            const Box at = readout_place(r->w, r->h, h, chart.readout_keep_clear());
            for (const Box& b : {legend, time_title, value_title})
                EXPECT_FALSE(at.overlaps(b)) << "the readout at " << at.x << ", " << at.y
                                             << " covers a box at " << b.x << ", " << b.y;
        }

        if (pictures) {
            // With the readout of the middle column where the window shows it.
            readout.set_text(chart.readout(w / 2));
            readout.draw();
            const SDL_Surface* r = readout.get_surface();
            const Box at = readout_place(r->w, r->h, h, chart.readout_keep_clear());
            blit_surface(at.x, at.y, readout.get_surface(), chart.get_surface());
            const std::string file = std::string(pictures) + "/" + std::to_string(w) + "x" +
                                     std::to_string(h) + "-" + std::to_string(k) + ".png";
            EXPECT_EQ(save_png(chart.get_surface(), file), "") << file;
        }
    }
}

} // namespace
