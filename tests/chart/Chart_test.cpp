#include "chart/Chart.h"

#include "chart/geometry.h"
#include "items/Fonts.h"
#include "support/snapshot_of.h"
#include "support/surfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The chart answers for itself: the extremes of the graphs shown over a span
// (missing values left out), and f fits the value range to them.
TEST(Chart, TheExtremesOfWhatIsShownAndTheFit) {
    Chart chart(400, 300);
    const float gap = std::nanf("");
    chart.set_data(snapshot_of({0, 1, 2, 3, 4}, {5, -1, gap, 2, 9}, {0, 7, 3, -4, 1}));
    EXPECT_EQ(chart.extremes_shown({1, 3}), (Range{-4, 7}));
    chart.get_plot_b().set_visible(false);
    EXPECT_EQ(chart.extremes_shown({1, 3}), (Range{-1, 2}));
    const Range missing = chart.extremes_shown({2, 2}); // a's only sample there is missing
    EXPECT_TRUE(missing.empty()) << missing.low << " " << missing.high;
    EXPECT_EQ(chart.extremes_shown({0, 2.5}), (Range{-1, 5}));
    // f: graph a over the whole file in view.
    chart.fit_values();
    EXPECT_EQ(chart.view().value().span().low, -1);
    EXPECT_EQ(chart.view().value().span().high, 9);
}

// The notice covers no number, title or the legend, and leaves out no
// number that the chart without it shows.
TEST(Chart, TheNoticeFindsAPlaceThatCoversNoText) {
    const std::string long_notice =
        "Stopped reading a rather long file name.dat at line 123456: not a number";
    const struct {
        const char* name;
        Snapshot data;
        int w, h;
        std::string notice;
    } cases[] = {
        {"no samples: the time axis at the bottom", Snapshot{}, 1024, 640, long_notice},
        {"values from 1: the time axis at the bottom", snapshot_of({0, 2, 4}, {1, 3, 2}, {2, 1, 3}),
         1024, 640, long_notice},
        {"values around 0: the time axis in the middle",
         snapshot_of({0, 2, 4}, {-1, 3, 2}, {2, -3, 3}), 700, 420, long_notice},
        {"the least window", snapshot_of({-3, 2, 4}, {1, 3, 2}, {2, 1, 3}), 320, 200,
         "No samples in x.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Chart without(c.w, c.h), with(c.w, c.h);
        for (Chart* chart : {&without, &with}) chart->set_data(c.data);
        with.set_notice(c.notice);
        without.draw();
        with.draw();
        const std::vector<Box>& texts = with.text_boxes();
        ASSERT_EQ(texts.size(), without.text_boxes().size() + 1) << "every number is still there";
        const Box notice = texts.back();
        ASSERT_FALSE(notice.empty());
        for (std::size_t i = 0; i + 1 < texts.size(); ++i)
            EXPECT_FALSE(notice.overlaps(texts[i])) << "text " << i;
        EXPECT_GE(notice.y, 0);
        EXPECT_LE(notice.y + notice.h, c.h);
    }
}

// Where no place is free, the notice stands at the bottom and the numbers
// under it are left out (the legend and the titles come first in the list).
TEST(Chart, ANoticeWithoutAFreePlaceStandsAtTheBottom) {
    Chart chart(320, 200);
    chart.set_data(snapshot_of({0, 2, 4}, {1, 3, 2}, {2, 1, 3}));
    chart.set_notice(std::string(30, 'W')); // as wide as the chart
    chart.draw();
    const std::vector<Box>& texts = chart.text_boxes();
    const Box notice = texts.back();
    EXPECT_EQ(notice.y + Geometry::notice_padding, Geometry::notice_margin);
    ASSERT_GT(texts.size(), 4u);
    for (std::size_t i = 3; i + 1 < texts.size(); ++i) EXPECT_FALSE(notice.overlaps(texts[i]));
}

// One sample at time 0 and value 0 lies where both axis lines cross: it
// shows all the same.
TEST(Chart, ASingleSampleIsSeenOnTheAxes) {
    Chart chart(1024, 640);
    chart.set_data(snapshot_of({0}, {0}, {0}));
    chart.draw();
    const View& view = chart.view();
    const int x = view.time().pixel_of(0.0), y = view.value().pixel_of(0.0);
    int seen = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            seen += pixel_at(chart.get_surface(), x + dx, y + dy) == Palette::plot_b;
    EXPECT_GE(seen, 4) << "around the crossing of the axis lines";
}

// The samples at the corners of the whole file's range: a table leaves room
// around them, so that each is drawn clear of the axis lines and of the
// notice; the original format keeps its range exact, the first sample in the
// column of the value axis's line.
TEST(Chart, TablesShowTheSamplesAtTheRangesCorners) {
    const struct {
        Description::Format format;
        const char* name;
    } formats[] = {{Description::Format::table, "a table"},
                   {Description::Format::sound, "a recording"},
                   {Description::Format::original, "the original format"}};
    const struct {
        std::vector<double> t;
        std::vector<float> a;
    } files[] = {
        {{0, 1, 2}, {1, 2, 3}},   // from time 0 and above value 0
        {{3, 4, 5}, {-2, 0, 0}},  // after time 0, up to value 0
        {{-1, 0, 1}, {0, 5, -5}}, // across 0 both
    };
    for (const auto& f : formats) {
        for (const auto& file : files) {
            SCOPED_TRACE(std::string(f.name) + " from time " + std::to_string(file.t[0]));
            auto described = std::make_shared<Description>();
            described->format = f.format;
            described->columns = 2;
            described->first_column = 1;
            Chart chart(640, 400);
            const std::vector<float> none(file.t.size(), std::nanf("")); // no second channel
            chart.show(described, false, "A notice at the bottom",
                       snapshot_of(file.t, file.a, none));
            chart.draw();
            const View& view = chart.view();
            const auto [low, high] = std::minmax_element(file.a.begin(), file.a.end());
            if (f.format == Description::Format::original) {
                EXPECT_EQ(view.time().span(), (Span{file.t.front(), file.t.back()}));
                EXPECT_EQ(view.value().span(), (Span{*low, *high}));
                continue;
            }
            const int axis_column = chart.get_value_axis().get_rect().x + Geometry::axis_line;
            const int axis_row = chart.get_time_axis().get_rect().y + Geometry::axis_line;
            const Box notice = chart.text_boxes().back();
            for (std::size_t i = 0; i < file.t.size(); ++i) {
                const int x = view.time().pixel_of(file.t[i]);
                const int y = view.value().pixel_of(file.a[i]);
                SCOPED_TRACE("sample " + std::to_string(i));
                // The extremes clear of the lines, the lowest over the notice;
                // a sample at 0 inside the range lies on 0's line.
                const bool first_or_last = i == 0 || i + 1 == file.t.size();
                const bool extreme = file.a[i] == *low || file.a[i] == *high;
                if (first_or_last) {
                    EXPECT_NE(x, axis_column);
                }
                if (extreme) {
                    EXPECT_NE(y, axis_row);
                }
                if (file.a[i] == *low) {
                    EXPECT_GE(y, notice.y + notice.h);
                }
                // Texts (the legend at the top right, numbers) go over any
                // sample; the first, at a corner, is under none of them.
                const bool under_text = std::any_of(chart.text_boxes().begin(),
                                                    chart.text_boxes().end(), [&](const Box& b) {
                                                        return b.overlaps({x, y, 1, 1});
                                                    });
                if (i == 0) {
                    EXPECT_FALSE(under_text);
                }
                if (x != axis_column && y != axis_row && !under_text) {
                    EXPECT_EQ(pixel_at(chart.get_surface(), x, y), Palette::plot_a);
                }
            }
        }
    }
}

// Time 0 is written where the value axis does not stand on it: a table from
// time 0 has its value axis at the left edge; the original format's stands
// at time 0, which it leaves unlabelled.
TEST(Chart, TimeZeroIsLabelledWhereNoValueAxisStandsOnIt) {
    for (const auto format : {Description::Format::table, Description::Format::original}) {
        auto described = std::make_shared<Description>();
        described->format = format;
        described->columns = 3;
        described->first_column = 1;
        described->second_column = 2;
        Chart chart(1024, 640);
        chart.show(described, false, "", snapshot_of({0, 5, 10}, {1, 2, 3}, {2, 3, 1}));
        chart.draw();
        const bool table = format == Description::Format::table;
        const int zero = chart.view().time().pixel_of(0.0);
        EXPECT_EQ(chart.get_value_axis().get_rect().x + Geometry::axis_line, table ? 0 : zero);
        const std::vector<Box>& labels = chart.get_time_axis().label_boxes();
        const bool at_zero = std::any_of(labels.begin(), labels.end(), [&](const Box& b) {
            return b.x <= zero && zero < b.x + b.w;
        });
        EXPECT_EQ(at_zero, table) << (table ? "a table" : "the original format");
    }
}

} // namespace

namespace {

// What the file says of its columns goes into the legend, the titles and how
// the time axis counts.
TEST(Chart, WritesWhatTheFileSaysOfItsColumns) {
    Chart chart(1024, 640);
    EXPECT_EQ(chart.get_plot_a().get_name(), "V1");
    EXPECT_EQ(chart.get_value_axis().get_label(), "[V]");
    EXPECT_EQ(chart.get_time_axis().get_label(), "tid (s)");

    ChartText text;
    text.names = {"CH1", "Temperatur \xC2\xB0"
                         "C"};
    text.value_title = "[V, \xC2\xB0"
                       "C]";
    text.time_title = "tid (ms)";
    chart.set_text(text);
    chart.set_data(snapshot_of({0, 2, 4}, {1, 3, 2}, {2, 1, 3}));
    chart.draw();
    EXPECT_EQ(chart.get_plot_b().get_name(), "Temperatur \xC2\xB0"
                                             "C");
    EXPECT_EQ(chart.get_time_axis().get_label(), "tid (ms)");
    EXPECT_TRUE(chart.get_plot_b().is_visible());

    // One value column: no second graph to show.
    text.second_channel = false;
    chart.set_text(text);
    chart.draw();
    EXPECT_FALSE(chart.get_plot_b().is_visible());
    // The file followed comes back with two: b is shown again, and its
    // colour drawn. Hidden by the user, it stays hidden while b stays.
    text.second_channel = true;
    chart.set_text(text);
    chart.draw();
    EXPECT_TRUE(chart.get_plot_b().is_visible());
    int graph_b = 0; // below the legend, which b's colour writes too
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 1024; ++x)
            graph_b += pixel_at(chart.get_surface(), x, y) == Palette::plot_b;
    EXPECT_GT(graph_b, 100);
    chart.get_plot_b().set_visible(false);
    text.names[1] = "CH2";
    chart.set_text(text);
    EXPECT_FALSE(chart.get_plot_b().is_visible());

    // Dates: the title gives the date the clock times belong to, and UTC.
    ChartText dates;
    dates.time_title = "tid";
    dates.dates = true;
    dates.utc = true;
    Chart by_date(1024, 640);
    by_date.set_text(dates);
    // 2024-01-05 10:00 to 10:30 UTC.
    by_date.set_data(snapshot_of({1704448800, 1704449700, 1704450600}, {1, 3, 2}, {2, 1, 3}));
    by_date.draw();
    EXPECT_EQ(by_date.get_time_axis().get_label(), "tid, 2024-01-05 (UTC)");
    EXPECT_EQ(by_date.readout(0), "t = 2024-01-05 10:00:00   V1 = 1   V2 = 2");

    // Clock times: no date, in the title or the readout.
    ChartText clock = dates;
    clock.utc = false;
    clock.clock = true;
    Chart by_clock(1024, 640);
    by_clock.set_text(clock);
    by_clock.set_data(snapshot_of({79200, 86400, 93600}, {1, 3, 2}, {2, 1, 3}));
    by_clock.draw();
    EXPECT_EQ(by_clock.get_time_axis().get_label(), "tid");
    EXPECT_EQ(by_clock.readout(0), "t = 22:00:00   V1 = 1   V2 = 2");
    EXPECT_EQ(by_clock.readout(1023), "t = day 2 02:00:00   V1 = 2   V2 = 3");
}

// Names of any length: the legend lines, the titles, the readout and the
// measurement box write a long one shortened with an ellipsis to what fits,
// on a large chart and a small one, and each is drawn.
TEST(Chart, LongNamesAreShortenedToWhatFits) {
    const std::string e = ellipsis;
    const std::string long_name = std::string(3000, 'x');
    for (const int w : {1024, 320}) {
        SCOPED_TRACE(w);
        Chart chart(w, 200);
        ChartText text;
        text.names = {long_name, "b"};
        text.units = {"V", "V"};
        text.value_title = "[" + long_name + "]";
        text.time_title = long_name + " (s)";
        chart.set_text(text);
        chart.set_data(snapshot_of({0, 2, 4}, {1, 3, 2}, {2, 1, 3}));
        chart.draw();
        const std::vector<Box>& texts = chart.text_boxes();
        ASSERT_GE(texts.size(), 3u);
        const Box legend = texts[0], time_title = texts[1], value_title = texts[2];
        for (const Box& b : {legend, time_title, value_title}) {
            EXPECT_FALSE(b.empty());
            EXPECT_LE(b.w, longest_text(w));
            EXPECT_GE(b.x, 0);
            EXPECT_LE(b.x + b.w, w);
        }
        // Line a, the upper half of the legend, written from its start to
        // its last quarter (its letters blend a's colour into black).
        int quarters[4] = {};
        for (int y = legend.y + legend.h / 2; y < legend.y + legend.h; ++y)
            for (int x = legend.x; x < legend.x + legend.w; ++x)
                quarters[(x - legend.x) * 4 / legend.w] += pixel_at(chart.get_surface(), x, y) != 0;
        for (const int q : quarters) EXPECT_GT(q, 20);
        EXPECT_EQ(chart.get_time_axis().get_label(), long_name + " (s)"); // kept whole

        const std::string readout = chart.readout(0);
        EXPECT_EQ(readout.find(long_name), std::string::npos);
        EXPECT_NE(readout.find(e + " = 1"), std::string::npos) << readout;
        EXPECT_NE(readout.find("b = 2"), std::string::npos) << readout;
        EXPECT_LE(
            Fonts::width_of(readout.substr(readout.find("   ") + 3,
                                           readout.find(e) + e.size() - readout.find("   ") - 3),
                            Geometry::readout_points),
            longest_name(w));
        const std::vector<std::string> lines = chart.measurement(true);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_LT(lines[1].size(), 200u) << lines[1];
        EXPECT_NE(lines[1].find(e + " [V]:"), std::string::npos) << lines[1];
    }
}

// Dates and clock times put the value axis at the left edge, wherever their
// time 0 lies; numbers keep it at time 0, kept on the chart.
TEST(Chart, TheValueAxisOfDatesStandsAtTheLeftEdge) {
    const struct {
        const char* name;
        bool dates, clock;
        std::vector<double> times;
        int line; // the value axis's line, in this column
    } cases[] = {
        {"dates before 1970", true, false, {-3e8, -2e8}, 0},
        {"dates across 1970", true, false, {-1e5, 2e5}, 0},
        {"clock times across 0", true, true, {-600, 3000}, 0},
        {"numbers before 0",
         false,
         false,
         {-20, -10},
         1024 - Geometry::value_axis_width + Geometry::axis_line},
        {"numbers across 0", false, false, {-1, 3}, 255},
    };
    for (const auto& c : cases) {
        ChartText text;
        text.dates = c.dates;
        text.clock = c.clock;
        Chart chart(1024, 640);
        chart.set_text(text);
        chart.set_data(snapshot_of(c.times, {1, 2}, {2, 1}));
        chart.draw();
        EXPECT_EQ(chart.get_value_axis().get_rect().x + Geometry::axis_line, c.line) << c.name;
        int white = 0;
        for (int y = 0; y < 640; ++y)
            white += pixel_at(chart.get_surface(), c.line, y) == Palette::axis;
        EXPECT_GT(white, 600) << c.name;
    }
}

} // namespace

namespace {

// Work beside the chart whose wake-ups a test waits for.
class WokenWork {
public:
    WokenWork()
        : beside([this] {
              std::lock_guard<std::mutex> lock(m);
              ++wakes;
              woken.notify_all();
          }) {}
    BackgroundWork& work() { return beside; }
    // Until `chart` is drawn with the work beside; false when it hangs.
    bool until_drawn(Chart& chart) {
        for (int round = 0; round < 100; ++round) {
            int before;
            {
                std::lock_guard<std::mutex> lock(m);
                before = wakes; // a wake-up from here on is one for this call
            }
            if (chart.draw_with(beside)) return true;
            std::unique_lock<std::mutex> lock(m);
            woken.wait_for(lock, std::chrono::seconds(30), [&] { return wakes > before; });
        }
        return false;
    }

private:
    std::mutex m;
    std::condition_variable woken;
    int wakes = 0;
    BackgroundWork beside; // last: its thread wakes the rest, and is joined first
};

// A chart too large to compose at screen rate: its series are drawn on the
// BackgroundWork's thread into one picture, which is the picture composed here, to
// the pixel; a newer view stops the older drawing.
TEST(Chart, ALargeChartIsDrawnBesideAndTheSame) {
    std::vector<double> t;
    std::vector<float> a, b;
    for (int i = 0; i < 30000; ++i) {
        const int row = i % 2 ? 29999 - i / 2 : i / 2; // times back and forth
        t.push_back(row);
        a.push_back(float(std::sin(row * 0.01)));
        b.push_back(float(std::cos(row * 0.013) * 0.5));
    }
    const Snapshot data = snapshot_of(t, a, b);
    const int w = 4200, h = 2200; // beyond quick_area
    ASSERT_GT(std::size_t(w) * h, quick_area);
    WokenWork woken;
    BackgroundWork& work = woken.work();
    Chart beside(w, h), here(w, h);
    for (Chart* c : {&beside, &here}) c->set_data(data);
    EXPECT_FALSE(beside.draw_with(work)) << "drawn beside, not here";
    beside.navigator().zoom(Dimension::time, w / 3, 0.5); // a newer view while it draws
    here.navigator().zoom(Dimension::time, w / 3, 0.5);
    ASSERT_TRUE(woken.until_drawn(beside));
    here.draw();
    const SDL_Surface* x = beside.get_surface();
    const SDL_Surface* y = here.get_surface();
    ASSERT_EQ(x->pitch, y->pitch);
    int rows_that_differ = 0;
    for (int row = 0; row < h; ++row)
        rows_that_differ += std::memcmp(static_cast<const Uint8*>(x->pixels) + row * x->pitch,
                                        static_cast<const Uint8*>(y->pixels) + row * y->pitch,
                                        std::size_t(w) * 4) != 0;
    EXPECT_EQ(rows_that_differ, 0);
    EXPECT_EQ(beside.picture_view().time().span(), beside.view().time().span());
    beside.stop_drawing();
}

} // namespace

namespace {

// What a chart has drawn so far: its own counts and its series' drawings.
struct Drawn {
    std::uint64_t pictures, axes, legends, notices, a, b;
    bool operator==(const Drawn& o) const {
        return pictures == o.pictures && axes == o.axes && legends == o.legends &&
               notices == o.notices && a == o.a && b == o.b;
    }
};
std::ostream& operator<<(std::ostream& out, const Drawn& d) {
    return out << "pictures " << d.pictures << ", axes " << d.axes << ", legends " << d.legends
               << ", notices " << d.notices << ", series a " << d.a << ", b " << d.b;
}
Drawn drawn(const Chart& chart) {
    const Chart::DrawCounts& c = chart.draw_counts();
    return {c.pictures,
            c.axes,
            c.legends,
            c.notices,
            chart.get_plot_a().drawings(),
            chart.get_plot_b().drawings()};
}
Drawn operator-(const Drawn& x, const Drawn& y) {
    return {x.pictures - y.pictures, x.axes - y.axes, x.legends - y.legends,
            x.notices - y.notices,   x.a - y.a,       x.b - y.b};
}

// The same chart as `chart` shows, drawn from nothing: the same picture, to the byte.
void expect_as_drawn_anew(const Chart& chart, const std::function<void(Chart&)>& make) {
    Chart anew(chart.width(), chart.height());
    make(anew);
    anew.draw();
    const SDL_Surface* x = chart.get_surface();
    const SDL_Surface* y = anew.get_surface();
    ASSERT_EQ(x->h, y->h);
    int rows_that_differ = 0;
    for (int row = 0; row < y->h; ++row)
        rows_that_differ += std::memcmp(static_cast<const Uint8*>(x->pixels) + row * x->pitch,
                                        static_cast<const Uint8*>(y->pixels) + row * y->pitch,
                                        std::size_t(y->w) * 4) != 0;
    EXPECT_EQ(rows_that_differ, 0);
}

// Nothing is drawn twice without a cause: each change draws again what it
// concerns (one series, both, the axes, the legend, the notice) and nothing
// else, and what is not drawn again is what the chart would draw anew.
TEST(Chart, DrawsOnlyWhatAChangeConcerns) {
    const Snapshot first = snapshot_of({0, 1, 2, 3}, {1, 3, 2, 4}, {2, 1, 3, 0});
    // Other samples over the same spans: a new generation, the same view.
    const Snapshot again = snapshot_of({0, 1, 2, 3}, {1, 2, 3, 4}, {4, 3, 1, 0});
    ChartText other;
    other.names = {"A", "B"};
    // What each change must draw: pictures, axes, legends, notices, series a, b.
    const struct {
        const char* name;
        std::function<void(Chart&)> change;
        Drawn expected;
    } cases[] = {
        {"nothing: an intact picture stays", [](Chart&) {}, {0, 0, 0, 0, 0, 0}},
        {"a hidden", [](Chart& c) { c.get_plot_a().toggle_visible(); }, {1, 0, 0, 0, 0, 0}},
        {"a shown again, its drawing kept",
         [](Chart& c) { c.get_plot_a().toggle_visible(); },
         {1, 0, 0, 0, 0, 0}},
        {"a zoom",
         [](Chart& c) { c.navigator().zoom(Dimension::time, 300, 0.5); },
         {1, 1, 0, 0, 1, 1}},
        {"the whole file", [](Chart& c) { c.navigator().show_whole_file(); }, {1, 1, 0, 0, 1, 1}},
        {"a notice",
         [](Chart& c) { c.set_notice("Stopped reading x at line 3"); },
         {1, 1, 0, 1, 0, 0}},
        {"the same notice",
         [](Chart& c) { c.set_notice("Stopped reading x at line 3"); },
         {0, 0, 0, 0, 0, 0}},
        {"other names", [&](Chart& c) { c.set_text(other); }, {1, 1, 1, 0, 0, 0}},
        {"the same samples", [&](Chart& c) { c.set_data(first); }, {0, 0, 0, 0, 0, 0}},
        {"other samples in the same view",
         [&](Chart& c) { c.set_data(again); },
         {1, 0, 0, 0, 1, 1}},
        {"another size", [](Chart& c) { c.resize(900, 500); }, {1, 1, 0, 0, 1, 1}},
        {"b hidden", [](Chart& c) { c.get_plot_b().toggle_visible(); }, {1, 0, 0, 0, 0, 0}},
        {"a zoom with b hidden",
         [](Chart& c) { c.navigator().zoom(Dimension::value, 100, 0.5); },
         {1, 1, 0, 0, 1, 0}},
        {"a cursor", [](Chart& c) { c.set_cursor(Cursor::one, 1.5); }, {1, 0, 0, 0, 0, 0}},
        {"the same cursor", [](Chart& c) { c.set_cursor(Cursor::one, 1.5); }, {0, 0, 0, 0, 0, 0}},
        {"cursors hidden", [](Chart& c) { c.toggle_cursors(); }, {1, 0, 0, 0, 0, 0}},
        {"hidden cursors removed", [](Chart& c) { c.clear_cursors(); }, {0, 0, 0, 0, 0, 0}},
        {"no cursors shown", [](Chart& c) { c.toggle_cursors(); }, {0, 0, 0, 0, 0, 0}},
        {"cursor 2", [](Chart& c) { c.set_cursor(Cursor::two, 2.5); }, {1, 0, 0, 0, 0, 0}},
    };
    Chart chart(1024, 640);
    chart.set_data(first);
    chart.draw();
    std::vector<std::function<void(Chart&)>> done = {[&](Chart& c) { c.set_data(first); }};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn before = drawn(chart);
        c.change(chart);
        done.push_back(c.change);
        chart.draw();
        EXPECT_EQ(drawn(chart) - before, c.expected);
        // Drawing again draws nothing.
        const Drawn after = drawn(chart);
        chart.draw();
        EXPECT_EQ(drawn(chart), after);
        expect_as_drawn_anew(chart, [&](Chart& anew) {
            for (const auto& step : done) step(anew);
        });
    }
}

// Cursors stand at their times over the series, each in its colour with its
// number at the top, and under the texts: the legend covers a line that
// runs through it. They follow a zoom, and hidden or removed they leave the
// picture as it is without them.
TEST(Chart, CursorsStandAtTheirTimesOverTheSeriesAndUnderTheTexts) {
    std::vector<double> t;
    std::vector<float> a, b;
    for (int i = 0; i <= 300; ++i) {
        t.push_back(i / 100.0);
        a.push_back(0.5f);
        b.push_back(-0.5f);
    }
    Chart chart(1024, 640);
    chart.set_data(snapshot_of(t, a, b));
    chart.draw();
    const Box legend = chart.text_boxes().at(0);
    ASSERT_FALSE(legend.empty());
    const double under_legend = chart.view().time().at(legend.x + legend.w / 2);
    chart.set_cursor(Cursor::one, 1.0);
    chart.set_cursor(Cursor::two, under_legend);
    chart.draw();
    SDL_Surface* s = chart.get_surface();
    auto column_has = [&](int x, Uint32 ink, int from_row, int to_row) {
        int n = 0;
        for (int y = from_row; y < to_row; ++y) n += pixel_at(s, x, y) == ink;
        return n;
    };
    const int x1 = chart.view().time().pixel_of(1.0);
    const int series_row = chart.view().value().pixel_of(0.5);
    EXPECT_EQ(pixel_at(s, x1, series_row), Palette::cursor_one) << "over series a";
    EXPECT_EQ(pixel_at(s, x1, series_row - 40), Palette::cursor_one);
    const int x2 = chart.view().time().pixel_of(under_legend);
    EXPECT_EQ(column_has(x2, Palette::cursor_two, legend.y, legend.y + legend.h), 0)
        << "the legend is over it";
    EXPECT_GT(column_has(x2, Palette::cursor_two, 0, legend.y), legend.y / 2);
    // Cursor 1's number: letters right of the line at the top, where the
    // chart without cursors is black.
    auto lit_beside = [&](SDL_Surface* picture) {
        int n = 0;
        for (int x = x1 + 1; x < x1 + 20; ++x)
            for (int y = 600; y < 639; ++y) n += pixel_at(picture, x, y) != 0; // a is on row 639
        return n;
    };
    EXPECT_GT(lit_beside(s), 5);
    EXPECT_GT(column_has(x1 + Geometry::cursor_label_gap + 2, Palette::cursor_one, 600, 640) +
                  column_has(x1 + Geometry::cursor_label_gap + 3, Palette::cursor_one, 600, 640),
              0);
    Chart bare(1024, 640);
    bare.set_data(chart.data());
    bare.draw();
    EXPECT_EQ(lit_beside(bare.get_surface()), 0);

    chart.navigator().zoom(Dimension::time, 0, 0.5);
    chart.draw();
    const int zoomed = chart.view().time().pixel_of(1.0);
    EXPECT_NE(zoomed, x1);
    EXPECT_EQ(pixel_at(chart.get_surface(), zoomed, series_row - 40), Palette::cursor_one);

    const auto same = [&](Chart& anew) {
        anew.set_data(chart.data());
        anew.navigator().zoom(Dimension::time, 0, 0.5);
    };
    chart.toggle_cursors();
    chart.draw();
    expect_as_drawn_anew(chart, same);
    chart.toggle_cursors();
    chart.clear_cursors();
    chart.draw();
    expect_as_drawn_anew(chart, same);
}

// With a range for each graph, b is drawn through its own: a channel of
// small values beside one of large ones spans the height, and b's value axis
// stands at the right edge with its own title; back to one shared range, the
// picture is the one it was.
TEST(Chart, EachGraphThroughARangeOfItsOwn) {
    std::vector<double> t;
    std::vector<float> a, b;
    for (int i = 0; i <= 400; ++i) {
        t.push_back(i);
        a.push_back(float(7000 + 1800 * std::sin(i / 40.0)));
        b.push_back(float(130 + 20 * std::sin(i / 13.0)));
    }
    Chart chart(1024, 640);
    ChartText text;
    text.names = {"altitude", "airspeed"};
    text.units = {"ft", "kt"};
    chart.set_text(text);
    chart.set_data(snapshot_of(t, a, b));
    chart.draw();
    // Rows where b is drawn, in the middle of the chart.
    auto b_rows = [&](Chart& c) {
        int low = 640, high = -1;
        for (int y = 0; y < 640; ++y)
            for (int x = 200; x < 800; ++x)
                if (pixel_at(c.get_surface(), x, y) == Palette::plot_b) {
                    low = std::min(low, y);
                    high = std::max(high, y);
                }
        return std::pair{low, high};
    };
    const auto [low_shared, high_shared] = b_rows(chart);
    EXPECT_LT(high_shared - low_shared, 30) << "flattened under a's range";

    chart.set_own_scales(true);
    chart.draw();
    const auto [low_own, high_own] = b_rows(chart);
    EXPECT_LT(low_own, 20);
    EXPECT_GT(high_own, 620);
    const int line = 1024 - 1 - Geometry::axis_line;
    int white = 0;
    for (int y = 100; y < 540; ++y)
        white += pixel_at(chart.get_surface(), line, y) == Palette::axis;
    EXPECT_EQ(white, 440) << "b's axis line at the right edge";
    EXPECT_EQ(chart.get_value_axis_b().get_label(), "airspeed [kt]");
    EXPECT_EQ(chart.get_value_axis().get_label(), "altitude [ft]");
    // b's title, last of what the readout keeps clear of, clear of the legend, first.
    ASSERT_EQ(chart.readout_keep_clear().size(), 4u);
    EXPECT_FALSE(chart.readout_keep_clear()[3].empty());
    EXPECT_FALSE(chart.readout_keep_clear()[3].overlaps(chart.readout_keep_clear()[0]));

    chart.set_own_scales(false);
    chart.draw();
    SCOPED_TRACE("one shared range again");
    expect_as_drawn_anew(chart, [&](Chart& anew) {
        anew.set_text(text);
        anew.set_data(chart.data());
    });

    text.second_channel = false;
    chart.set_text(text);
    chart.set_own_scales(true);
    EXPECT_FALSE(chart.own_scales()) << "one channel, one range";
}

// On a logarithmic axis a graph of 10^(t/100) is a straight line from 1 to
// 10000; a value below 0 is left out, counted, and the line to it runs off
// the bottom edge; back to a linear axis, the picture is the one it was.
TEST(Chart, ALogarithmicAxisDrawsDecadesEvenly) {
    std::vector<double> t;
    std::vector<float> a, b;
    for (int i = 0; i <= 400; ++i) {
        t.push_back(i);
        a.push_back(i == 200 ? -1.0f : std::pow(10.0f, static_cast<float>(i) / 100.0f));
        b.push_back(5);
    }
    Chart chart(1024, 640);
    chart.set_data(snapshot_of(t, a, b));
    chart.get_plot_b().set_visible(false);
    chart.draw();
    EXPECT_EQ(chart.left_out_by_scale(), 0u);
    chart.set_logarithmic(true);
    chart.draw();
    EXPECT_EQ(chart.left_out_by_scale(), 1u) << "a's -1";
    const View& v = chart.view();
    EXPECT_NEAR(v.value().span().low, 0, 1e-6);
    EXPECT_NEAR(v.value().span().high, 4, 1e-6);
    auto drawn = [&](int x, int row) {
        return pixel_at(chart.get_surface(), x, row) == Palette::plot_a; // rows from the bottom
    };
    for (int i = 20; i <= 340; i += 40) { // left of the legend
        if (i == 200) continue;
        // Every sample on the straight line from the first to the last.
        const int x = v.time().pixel_of(t[i]);
        const double line = (chart.height() - 1) * (i / 400.0);
        const int row = v.value().pixel_of(a[i]);
        EXPECT_NEAR(row, line, 1.0) << i;
        EXPECT_TRUE(drawn(x, row)) << i;
    }
    // Down from 10^1.99 towards the bottom edge (where the time axis lies),
    // in the columns from t = 199 on.
    const int from = v.time().pixel_of(199);
    for (int row = 60; row < v.value().pixel_of(a[199]) - 2; ++row)
        EXPECT_TRUE(drawn(from, row) || drawn(from + 1, row)) << row;

    chart.set_logarithmic(false);
    chart.draw();
    EXPECT_EQ(chart.left_out_by_scale(), 0u);
    expect_as_drawn_anew(chart, [&](Chart& anew) {
        anew.set_data(chart.data());
        anew.get_plot_b().set_visible(false);
    });
}

// Beside the window the same: a chart whose series are ready composes
// nothing when asked again (as for an expose, or a wake-up for something
// else); series drawn beside are composed once they come, and once only.
TEST(Chart, DrawingWithBackgroundWorkComposesOnlyWhatChanged) {
    std::vector<double> t;
    std::vector<float> a, b;
    for (int i = 0; i < 30000; ++i) {
        const int row = i % 2 ? 29999 - i / 2 : i / 2; // times back and forth: drawn beside
        t.push_back(row);
        a.push_back(float(std::sin(row * 0.01)));
        b.push_back(float(std::cos(row * 0.013)));
    }
    WokenWork woken;
    BackgroundWork& work = woken.work();
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "too large to compose here" : "composed here");
        Chart chart(large ? 4200 : 1024, large ? 2200 : 640);
        chart.set_data(snapshot_of(t, a, b));
        ASSERT_TRUE(woken.until_drawn(chart));
        const Drawn first = drawn(chart);
        EXPECT_EQ(first.pictures, 1u);
        for (int expose = 0; expose < 3; ++expose) EXPECT_TRUE(chart.draw_with(work));
        EXPECT_EQ(drawn(chart), first) << "an intact picture stays";

        chart.navigator().zoom(Dimension::time, 100, 0.5);
        EXPECT_FALSE(chart.draw_with(work)) << "drawn beside";
        EXPECT_EQ(drawn(chart), first) << "the last picture stays meanwhile";
        ASSERT_TRUE(woken.until_drawn(chart));
        const Drawn zoomed = drawn(chart) - first;
        EXPECT_EQ(zoomed.pictures, 1u);
        EXPECT_EQ(zoomed.axes, 1u);
        const Drawn after = drawn(chart);
        EXPECT_TRUE(chart.draw_with(work));
        EXPECT_EQ(drawn(chart), after);
    }
}

} // namespace
