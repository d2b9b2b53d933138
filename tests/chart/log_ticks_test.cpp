#include "chart/log_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

int seven_per_character(const std::string& text) {
    return 7 * static_cast<int>(text.size());
}

// Labels stacked 13 rows high up the value axis, 7 pixels a character; the
// plain form up to 84 pixels (12 characters).
const LabelRoom up{seven_per_character, 13, true, 0, 84};

std::vector<std::string> labels(const std::vector<Tick>& ticks) {
    std::vector<std::string> out;
    for (const Tick& t : ticks) out.push_back(t.label);
    return out;
}

using Labels = std::vector<std::string>;

// Which ticks a logarithmic axis takes: 1, 2 and 5 of each decade where
// their labels fit, fewer decades where they do not, round steps of the
// values where less than a decade is shown.
TEST(LogTicks, OneTwoAndFiveOfEachDecadeOrFewer) {
    const struct {
        const char* name;
        Span decades;
        int length;
        Labels want;
    } cases[] = {
        {"1 to 1000", {0, 3}, 600, {"1", "2", "5", "10", "20", "50", "100", "200", "500", "1000"}},
        {"below 1",
         {-3, 0},
         600,
         {"0.001", "0.002", "0.005", "0.01", "0.02", "0.05", "0.1", "0.2", "0.5", "1"}},
        // 2 and 5 of a decade only 13 rows apart are too close on 100 rows.
        {"decades only", {0, 3}, 100, {"1", "10", "100", "1000"}},
        // Too wide as plain numbers (1e+12 would take 13 characters): all
        // in exponent form.
        {"every other decade",
         {0, 12},
         100,
         {"1e+00", "1e+02", "1e+04", "1e+06", "1e+08", "1e+10", "1e+12"}},
        {"exponents",
         {10, 13},
         600,
         {"1e+10", "2e+10", "5e+10", "1e+11", "2e+11", "5e+11", "1e+12", "2e+12", "5e+12",
          "1e+13"}},
        // Airspeed, 107 to 154: no decade tick inside, round steps instead.
        {"within a decade",
         {std::log10(107.0), std::log10(154.0)},
         400,
         {"110", "115", "120", "125", "130", "135", "140", "145", "150"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AxisScale axis(c.decades, c.length, true);
        const std::vector<Tick> ticks = log_ticks(axis, up);
        EXPECT_EQ(labels(ticks), c.want);
        for (std::size_t k = 0; k < ticks.size(); ++k) {
            // Each where a sample of its value is drawn, in order, labels apart.
            EXPECT_EQ(ticks[k].position, axis.pixel_of(ticks[k].value));
            EXPECT_EQ(static_cast<float>(ticks[k].value), std::stof(ticks[k].label));
            if (k > 0) {
                EXPECT_GE(ticks[k].position, ticks[k - 1].position + up.height);
            }
        }
    }
}

// The decades themselves lie evenly apart; a value of 0 or below lies below
// every pixel, and nothing can be ticked on an axis too short.
TEST(LogTicks, DecadesEvenlyApart) {
    const AxisScale axis({-2, 2}, 401, true);
    EXPECT_EQ(axis.pixel_of(0.01), 0);
    EXPECT_EQ(axis.pixel_of(1.0), 200);
    EXPECT_EQ(axis.pixel_of(100.0), 400);
    EXPECT_EQ(axis.pixel_of(0.0), -pixel_limit);
    EXPECT_EQ(axis.pixel_of(-5.0), -pixel_limit);
    EXPECT_TRUE(log_ticks(AxisScale({0, 3}, 10, true), up).empty());
}

} // namespace
