#include "chart_picture.h"
#include "x_session.h"

#include <gtest/gtest.h>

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
    const std::vector<int> at = tick_columns(round, 15);
    ASSERT_EQ(at.size(), 12u) << "1780 is under the value axis's numbers; 1800 to 2020";
    for (std::size_t k = 0; k < at.size(); ++k) {
        const double year = 1800 + 20.0 * k;
        EXPECT_NEAR(at[k], (year - 1770) / 250 * 899, 1.0) << year;
    }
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
