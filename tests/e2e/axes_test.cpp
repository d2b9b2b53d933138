#include "chart_picture.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

// Where the real program puts the ticks and the value axis of tables, in
// the pictures --png writes.

namespace {

constexpr double seconds = 60;

// The picture --png draws of `file` at 900 × 560.
Screenshot picture_of(XServer& x, const std::string& file) {
    TavoRun png(x, file, {.args = {"--png", "chart.png", "--size", "900x560"}, .display = false});
    EXPECT_EQ(png.wait_exit(seconds), 0) << png.out() << png.err();
    return png_pixels(png.folder() + "/chart.png");
}

// Columns of the time axis's ticks: white on the row `above` rows over the
// line, right of the value axis's ticks.
std::vector<int> tick_columns(const Screenshot& s, int line_row) {
    std::vector<int> columns;
    for (int x = 40; x < s.w; ++x)
        if (s.at(x, line_row + 3) == white) columns.push_back(x);
    return columns;
}

// Years 1770 to 2020 against values: a table ticks every 20 years, on the
// round years; the original format keeps a tick every twentieth of the span.
TEST(Axes, TablesTickOnRoundNumbers) {
    std::string table = "year,population,index\n", original = "t V1 V2\n";
    for (int year = 1770; year <= 2020; year += 10) {
        const std::string values = std::to_string(1.8 + (year - 1770) * 0.0024) + "," +
                                   std::to_string(2.4 - (year - 1770) * 0.0024);
        table += std::to_string(year) + "," + values + "\n";
        original += std::to_string(year) + " " + values.substr(0, values.find(',')) + " " +
                    values.substr(values.find(',') + 1) + "\n";
    }
    XServer x;
    // Value 0 below the chart: the time axis's line on row 15.
    const Screenshot round = picture_of(x, table);
    ASSERT_EQ(round.w, 900);
    // The table leaves room around its years: 1770 and 2020 are where
    // graph b begins and ends (graph a ends by the legend), and 1780 is
    // clear of the value axis at the left edge.
    int first = round.w, last = -1;
    for (int x = 0; x < round.w; ++x)
        for (int y = 0; y < round.h; ++y)
            if (round.at(x, y) == color_b) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    ASSERT_LT(last, round.w - 1) << "2020 clear of the right edge";
    const std::vector<int> at = tick_columns(round, 15);
    ASSERT_EQ(at.size(), 13u) << "1780 to 2020";
    const double step = (at.back() - at.front()) / 12.0; // 20 years
    EXPECT_NEAR(at.back(), last, 1.5) << "2020 where graph b ends";
    for (std::size_t k = 0; k < at.size(); ++k)
        EXPECT_NEAR(at[k], at.front() + step * k, 1.0) << 1780 + 20 * k;
    const double at_1770 = at.front() - step / 2;
    EXPECT_GT(at_1770, 15) << "1770 clear of the value axis";
    EXPECT_GE(first, at_1770 - 1) << "graph b from 1770";
    const Screenshot twentieths = picture_of(x, original);
    const std::vector<int> every = tick_columns(twentieths, 15);
    EXPECT_EQ(every.size(), 19u) << "12.5 years apart: 1787.5 to 2012.5";
    if (HasFailure()) {
        round.save_png(picture_path("round_ticks.png"));
        twentieths.save_png(picture_path("twentieth_ticks.png"));
    }
}

// Dates before 1970 put the value axis at the left edge, not at the right
// one (where 1970 would have it), over the data.
TEST(Axes, DatesBefore1970KeepTheValueAxisAtTheLeft) {
    std::string table = "date,temp,rain\n";
    for (int month = 1; month <= 12; ++month)
        table += "1965-" + std::string(month < 10 ? "0" : "") + std::to_string(month) +
                 "-01T00:00:00," + std::to_string(10 + month) + "," + std::to_string(month % 4) +
                 "\n";
    XServer x;
    const Screenshot s = picture_of(x, table);
    ASSERT_EQ(s.w, 900);
    int left = 0, right = 0;
    for (int y = 0; y < s.h; ++y) {
        left += s.at(0, y) == white;
        right += s.at(900 - 100 + 15, y) == white;
    }
    EXPECT_EQ(left, s.h) << "the line in the leftmost column, from bottom to top";
    EXPECT_LT(right, s.h / 2);
    if (HasFailure()) s.save_png(picture_path("dates_before_1970.png"));
}

} // namespace
