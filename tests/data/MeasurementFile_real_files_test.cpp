#include "data/MeasurementFile.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// Files that real tools wrote (sysstat, R, Octave, numpy, pandas, gnuplot,
// Kst, libsndfile's test files), kept small, and what reading each must
// give: its times as they are meant, its names and units, no sample lost.
// Times were worked out apart from the code (`date -u -d ... +%s`).

namespace {

constexpr double gap = std::numeric_limits<double>::quiet_NaN(); // a missing value
constexpr double any = 1e300;                                    // not looked at
using Format = Description::Format;
using Reason = ReadStop::Reason;

struct Expected {
    std::size_t index;
    double time, first, second;
};

bool same(double got, double want) {
    return (std::isnan(got) && std::isnan(want)) || got == want;
}

TEST(MeasurementFile, ReadsTheFilesOfRealTools) {
    const struct Case {
        const char* file;
        Format format;
        TimeFormat times;
        std::vector<std::string> names, units; // of the channels shown ("" for none)
        std::size_t samples;
        std::vector<Expected> some;
        Reason stop = Reason::none;
        long long stop_line = 0;
        std::size_t skipped = 0, infinite = 0;
    } cases[] = {
        // sar in an English locale: 12-hour clock times, the day from the
        // first line, the CPU column of "all" passed over, "Average:" a row
        // without a time.
        {"real_sar_u_ampm.txt",
         Format::table,
         TimeFormat::date_time,
         {"%user", "%nice"},
         {"", ""},
         29,
         {{0, 1798895392, 6.81, 0}, {28, 1798895392 + 28, 5.74, 0}},
         Reason::none,
         0,
         1},
        // sadf -d: the zone word inside the field.
        {"real_sadf_zone_word.csv",
         Format::table,
         TimeFormat::date_time_zoned,
         {"interval", "CPU"},
         {"", ""},
         29,
         {{0, 1798895392, 1, -1}}},
        // Octave's datestr: times of day alone, on past midnight.
        {"real_octave_clock_past_midnight.txt",
         Format::table,
         TimeFormat::clock,
         {"x", "y"},
         {"", ""},
         60,
         {{0, 86370, 0, 0}, {30, 86400, 30, any}, {59, 86429, 59, -0.397}}},
        // US dates and a 12-hour clock, across noon.
        {"real_octave_us_ampm.csv",
         Format::table,
         TimeFormat::date_time,
         {"Voltage", "Current"},
         {"", ""},
         36,
         {{0, 1704455940, 12, 1.6}, {35, 1704455940 + 175, any, any}}},
        {"real_r_us_dates.csv",
         Format::table,
         TimeFormat::date_time,
         {"temp", "rain"},
         {"", ""},
         30,
         {{0, 1703030400, 24.21, 1.62}, {1, 1703030400 + 86400, 24.55, 1.25}}},
        // Day-first (a first field above 12 settles it); "Time" beside the
        // date is no channel.
        {"real_gnuplot_timedat.dat",
         Format::table,
         TimeFormat::date_time,
         {"Val1", "Val2"},
         {"", ""},
         5,
         {{0, 738892800, 0.2, 0.175}}},
        // pandas' to_string: the index named on a line of its own.
        {"real_pandas_index_named.txt",
         Format::table,
         TimeFormat::date_time,
         {"temperature_C", "humidity_pct"},
         {"C", ""},
         23,
         {{0, 1704448800, 20, 50}}},
        // Headers one field short: the row names have no name.
        {"real_pandas_to_string.txt",
         Format::table,
         TimeFormat::number,
         {"a", "b"},
         {"", ""},
         50,
         {{0, 0, 0, 0}, {1, 1, 0.5, 1}}},
        {"real_r_write_table.txt",
         Format::table,
         TimeFormat::number,
         {"Ozone", "Solar.R"},
         {"", ""},
         20,
         {{0, 1, 41, 190}, {4, 5, gap, gap}}},
        // numpy's savetxt: names in a comment line; infinities are gaps.
        {"real_numpy_savetxt_inf_nan.txt",
         Format::table,
         TimeFormat::number,
         {"log(t)", "1/t"},
         {"", ""},
         50,
         {{0, 0, gap, gap}, {1, 0.01, -4.605170185988091, 100}},
         Reason::none,
         0,
         0,
         2},
        // No time column: the rows are numbered.
        {"real_numpy_one_column.txt",
         Format::table,
         TimeFormat::row,
         {"", ""},
         {"", ""},
         30,
         {{0, 1, 2.04091907, gap}, {29, 30, any, gap}}},
        {"real_kst_no_time.dat",
         Format::table,
         TimeFormat::row,
         {"", ""},
         {"", ""},
         60,
         {{0, 1, 0, 1}, {1, 2, 0.0314107575, 0.999506533}}},
        // Data sets with headers of their own: the first is read, and the
        // next begins another table.
        {"real_gnuplot_ctg_blocks.dat",
         Format::table,
         TimeFormat::row,
         {"precipitation 1992-2000", ""},
         {"", ""},
         12,
         {{0, 1, 61, gap}},
         Reason::new_table,
         16},
        // Three numbers a line (after a comment): the original format, blank
        // lines and all.
        {"real_veusz_blocks.dat",
         Format::original,
         TimeFormat::number,
         {"", ""},
         {"", ""},
         22,
         {{0, 1, 0.1, 0.04}}},
        // A sound file: 8-bit unsigned stereo at 8 kHz, in full scale.
        {"sound_u8_stereo.wav",
         Format::sound,
         TimeFormat::number,
         {"left", "right"},
         {"", ""},
         800,
         {{1, 1.0 / 8000, any, any}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        MeasurementFile file(fixture(c.file));
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.read());
        ASSERT_FALSE(file.refusal());
        const TableLayout& l = file.layout();
        EXPECT_EQ(l.format, c.format);
        EXPECT_EQ(l.time_format, c.times);
        EXPECT_EQ(l.name_of(l.first_column), c.names[0]);
        EXPECT_EQ(l.name_of(l.second_column), c.names[1]);
        EXPECT_EQ(l.unit_of(l.first_column), c.units[0]);
        EXPECT_EQ(l.unit_of(l.second_column), c.units[1]);
        const Samples& s = *file.samples();
        ASSERT_EQ(s.size(), c.samples);
        for (const Expected& e : c.some) {
            SCOPED_TRACE("sample " + std::to_string(e.index));
            EXPECT_EQ(s.times()[e.index], e.time);
            // The values as the tools wrote them, read as floats.
            if (e.first != any) {
                EXPECT_TRUE(same(s.first()[e.index], static_cast<float>(e.first)))
                    << s.first()[e.index];
            }
            if (e.second != any) {
                EXPECT_TRUE(same(s.second()[e.index], static_cast<float>(e.second)))
                    << s.second()[e.index];
            }
        }
        EXPECT_EQ(file.stop().reason, c.stop);
        EXPECT_EQ(file.stop().line, c.stop_line);
        EXPECT_EQ(file.skipped_rows(), c.skipped);
        EXPECT_EQ(file.infinite_values(), c.infinite);
    }
}

} // namespace
