/*
 * Checks the words a chart puts around its data: channel names, the titles of both axes, the time
 * unit, and the note on what is shown or passed over. Some layouts come from fixture files by way
 * of detect_layout, so those tests depend on detection as well; others are filled in by hand to
 * reach a single rule. Either kind goes to chart_text for names and titles, or to layout_note
 * together with counts of what was left out.
 */
#include "chart/chart_text.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Reads the whole fixture as bytes and returns the layout detected in it. A failed detection is
// reported with EXPECT, since ASSERT can't be used in a function that returns a value; the caller
// then goes on with whatever layout came back.
TableLayout layout_of(const std::string& name, const ColumnChoice& choice = {}) {
    std::ifstream in(fixture(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const DetectedLayout d = detect_layout(text.str(), true, choice);
    EXPECT_FALSE(d.error.has_value()) << name;
    return d.layout;
}

// What the chart writes of each kind of file people have.
TEST(ChartText, NamesUnitsAndTimesFromTheHeader) {
    const struct {
        const char* file;
        // Passed to chart_text to have plain numbers read as seconds since 1970. The first two
        // rows are the same file both ways: as dates, the time axis loses its unit and "tid (s)"
        // becomes "tid".
        bool epoch;
        const char* a;
        const char* b; // "" for no second channel
        const char* value_title;
        const char* time_title;
        const char* time_unit;
        // Dates alone don't imply UTC: the file read as epoch times has dates without it, while
        // table_datetimes.tsv has both.
        bool dates, utc;
    } cases[] = {
        {"table_original.txt", false, "V1", "V2", "[V]", "tid (s)", "s", false, false},
        {"table_original.txt", true, "V1", "V2", "[V]", "tid", "", true, false},
        // Tables: their own names and units, and none made up.
        {"table_oscilloscope.csv", false, "CH1", "CH2", "[V]", "time (s)", "s", false, false},
        {"table_semicolon_decimal_comma.csv", false, "Kanal A", "Kanal B", "[V]", "Zeit (ms)", "ms",
         false, false},
        {"table_commented_two_columns.txt", false, "voltage", "", "", "time", "", false, false},
        {"table_headerless.txt", false, "column 2", "", "", "tid", "", false, false},
        {"table_datetimes.tsv", false, "temperature", "humidity", "", "timestamp", "", true, true},
        {"table_pandas.csv", false, "ch_a", "ch_b", "", "time", "", false, false},
        {"table_r_write_csv.csv", false, "Ozone", "Solar.R", "", "tid", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ChartText t = chart_text(layout_of(c.file), c.epoch);
        EXPECT_EQ(t.names[0], c.a);
        EXPECT_EQ(t.second_channel, *c.b != '\0');
        // The second name is compared only where a second channel is expected, so an empty b says
        // nothing about names[1].
        if (*c.b) {
            EXPECT_EQ(t.names[1], c.b);
        }
        EXPECT_EQ(t.value_title, c.value_title);
        EXPECT_EQ(t.time_title, c.time_title);
        EXPECT_EQ(t.time_unit, c.time_unit);
        EXPECT_EQ(t.dates, c.dates);
        EXPECT_EQ(t.utc, c.utc);
    }
}

// Units belong to columns, not channels, so the "s" of column 0 must stay out of the title. A unit
// shared by both channels is written once, differing ones are both written, and a missing one
// becomes a dash. With no units at all the title is empty.
TEST(ChartText, ValueTitleFromBothChannelsUnits) {
    TableLayout l;
    l.format = TableLayout::Format::table;
    l.columns = 3;
    l.time_column = 0;
    l.first_column = 1;
    l.second_column = 2;
    const struct {
        // The degree sign and the C after it are separate literals in the last row because C is a
        // hexadecimal digit: joined, "\xB0C" would be read as one escape too large for a char.
        std::vector<std::string> units;
        const char* title;
    } cases[] = {
        {{"s", "V", "V"}, "[V]"},
        {{"s", "V", "A"}, "[V, A]"},
        // A channel without a unit is not shown in the other's.
        {{"s", "", "A"}, "[\xE2\x80\x93, A]"},
        {{"s", "V", ""}, "[V, \xE2\x80\x93]"},
        {{}, ""},
        {{"s",
          "\xC2\xB0"
          "C",
          "\xC2\xB0"
          "C"},
         "[\xC2\xB0"
         "C]"},
    };
    for (const auto& c : cases) {
        l.units = c.units;
        EXPECT_EQ(chart_text(l, false).value_title, c.title);
    }
}

// Times without a column, of day alone, units in the names, and recordings.
TEST(ChartText, TimesAndRecordings) {
    // A table with one column and no times: time_column is -1 and the row number stands in for the
    // time.
    Description rows;
    rows.format = Description::Format::table;
    rows.columns = 1;
    rows.time_column = -1;
    rows.first_column = 0;
    rows.time_format = TimeFormat::row;
    rows.names = {"ecg_mV"};
    rows.units = {"mV"};
    ChartText t = chart_text(rows, false);
    EXPECT_EQ(t.time_title, "row");
    EXPECT_EQ(t.time_unit, "");
    EXPECT_EQ(t.names[0], "ecg_mV");
    EXPECT_EQ(t.value_title, "[mV]");
    EXPECT_TRUE(t.round_ticks);
    // The numbers after the layout count rows without a time, infinite values, and values not
    // drawn because they are zero or less. A count of zero adds nothing, and the parts are joined
    // with semicolons.
    EXPECT_EQ(layout_note(rows, 0, 3),
              "no time column: the rows are numbered; 3 infinite values shown as gaps");
    EXPECT_EQ(layout_note(rows, 0, 0, 1),
              "no time column: the rows are numbered; 1 value \u2264 0 not drawn");

    // Built from rows, with a time column put in front, so the value moves to column 1. The time
    // column's name is empty, which is why the title falls back to "tid".
    Description clock = rows;
    clock.columns = 2;
    clock.time_column = 0;
    clock.first_column = 1;
    clock.time_format = TimeFormat::clock;
    clock.names = {"", "v"};
    t = chart_text(clock, false);
    // Clock times set both flags, so dates alone doesn't tell them from calendar dates.
    EXPECT_TRUE(t.dates);
    EXPECT_TRUE(t.clock);
    EXPECT_EQ(t.time_title, "tid");

    Description seconds = clock;
    seconds.time_format = TimeFormat::number;
    seconds.names = {"time_s", "v"};
    seconds.units = {"s", ""};
    // The title is not "time_s (s)", yet time_unit is still filled in.
    t = chart_text(seconds, false);
    EXPECT_EQ(t.time_title, "time_s"); // the unit is in the name already
    EXPECT_EQ(t.time_unit, "s");
    EXPECT_EQ(t.value_title, "");

    // A recording has no time column either, but its time is in seconds where a table's would be
    // "row". Channels without a unit are titled as parts of full scale.
    Description sound;
    sound.format = Description::Format::sound;
    sound.columns = 4;
    sound.time_column = -1;
    sound.first_column = 0;
    sound.second_column = 1;
    sound.names = {"1", "2", "3", "4"};
    sound.units = {"", "", "", ""};
    t = chart_text(sound, false);
    EXPECT_EQ(t.names[0], "1");
    EXPECT_EQ(t.value_title, "[full scale]");
    EXPECT_EQ(t.time_title, "tid (s)");
    EXPECT_EQ(t.time_unit, "s");
    // The note counts signals from 1 while the layout counts from 0; the names follow in
    // parentheses, here digits too.
    EXPECT_EQ(layout_note(sound, 0),
              "Signals 1 (1) and 2 (2) of 4 shown; --columns chooses others");

    // Keeps the sound's missing time column but has units of its own, which replace "[full
    // scale]". Both of its two signals are shown, so there is nothing to note.
    Description edf = sound;
    edf.format = Description::Format::biosignal;
    edf.columns = 2;
    edf.names = {"EEG Fpz-Cz", "EOG"};
    edf.units = {"uV", "uV"};
    t = chart_text(edf, false);
    EXPECT_EQ(t.names[1], "EOG");
    EXPECT_EQ(t.value_title, "[uV]");
    EXPECT_EQ(layout_note(edf, 0), "");
}

// The note is empty when nothing was left out. Otherwise it names the shown columns, counted from
// 1, and adds the rows passed over, with "row" or "rows" to suit the count.
TEST(ChartText, TheNoteSaysWhichColumnsAreShownAndWhatWasPassedOver) {
    EXPECT_EQ(layout_note(layout_of("table_oscilloscope.csv"), 0), "");
    EXPECT_EQ(layout_note(layout_of("table_r_write_csv.csv"), 0),
              "Columns 2 (Ozone) and 3 (Solar.R) of 7 shown; --columns chooses others");
    EXPECT_EQ(layout_note(layout_of("table_four_columns.txt"), 2),
              "Columns 2 (a) and 3 (b) of 4 shown; --columns chooses others; 2 rows without a "
              "time passed over");
    EXPECT_EQ(layout_note(layout_of("table_original.txt"), 1), "1 row without a time passed over");
    // vmstat -t puts its date-times last.
    EXPECT_EQ(layout_note(layout_of("table_vmstat.txt"), 0),
              "Columns 1 (r) and 2 (b) of 18 shown against 18 (UTC); --columns chooses others");
    // Times with a zone and without: said, with how those without are read.
    EXPECT_EQ(layout_note(layout_of("table_mixed_zones.csv"), 0),
              "times with and without a zone: those without taken as UTC");
    EXPECT_EQ(layout_note(layout_of("table_datetimes.tsv"), 0), "");
    // Every value missing: said so, not which columns.
    EXPECT_EQ(layout_note(layout_of("table_no_values.csv"), 0, 0, 0, true), "no values");
    // The last argument says that no value was found. That replaces the list of shown columns, but
    // the hint at --columns stays, as this file has others to choose.
    EXPECT_EQ(layout_note(layout_of("table_r_write_csv.csv"), 0, 0, 0, true),
              "no values; --columns chooses others");
    // A table without a column of numbers has no values either.
    TableLayout words;
    // No value column is set here, so the note must say "no values" without being told so by the
    // last argument.
    words.format = Description::Format::table;
    words.columns = 3;
    words.time_column = 0;
    words.time_format = TimeFormat::number;
    EXPECT_EQ(layout_note(words, 0), "no values; --columns chooses others");
}

} // namespace
