#include "chart/Chart.h"

#include "chart/geometry.h"
#include "support/surfaces.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

Snapshot samples(const std::vector<double>& t, const std::vector<float>& a,
                 const std::vector<float>& b) {
    auto store = std::make_shared<Samples>(t.size() + 1);
    EXPECT_TRUE(store->append(t.data(), a.data(), b.data(), t.size()));
    return Snapshot::of(store);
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
        {"values from 1: the time axis at the bottom", samples({0, 2, 4}, {1, 3, 2}, {2, 1, 3}),
         1024, 640, long_notice},
        {"values around 0: the time axis in the middle", samples({0, 2, 4}, {-1, 3, 2}, {2, -3, 3}),
         700, 420, long_notice},
        {"the least window", samples({-3, 2, 4}, {1, 3, 2}, {2, 1, 3}), 320, 200,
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
    chart.set_data(samples({0, 2, 4}, {1, 3, 2}, {2, 1, 3}));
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
    chart.set_data(samples({0}, {0}, {0}));
    chart.draw();
    const View& view = chart.view();
    const int x = view.column_of(0.0), y = view.row_of(0.0);
    int seen = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            seen += pixel_at(chart.get_surface(), x + dx, y + dy) == Palette::plot_b;
    EXPECT_GE(seen, 4) << "around the crossing of the axis lines";
}

} // namespace
