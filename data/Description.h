#pragma once

#include <string>
#include <vector>

// How the times of a file read.
enum class TimeFormat {
    number,          // numbers, in the time column's own unit (seconds unless it says otherwise)
    epoch,           // numbers of seconds since 1970 (a column named as an epoch): dates
    date_time,       // date-times written without a zone: read as if they were UTC
    date_time_zoned, // date-times written with a zone: converted to UTC (to be labelled so)
    clock,           // times of day without a date: seconds from midnight of the first day
    row              // no time at all: the rows numbered from 1
};

// What a file holds, as its format tells: the columns (signals) there are,
// their names and units, which are shown, and how times read. The same for
// every format, so that the chart and the console need not know them.
struct Description {
    enum class Format {
        original,  // the original measurement format: a header, then three numbers a sample
        table,     // a table of text (data/TableLayout.h)
        sound,     // a sound file (data/SoundFile.h)
        biosignal, // an EDF or BDF recording (data/Biosignal.h)
        binary     // any other file that is no text: nothing is read
    } format = Format::original;
    int columns = 0;
    // One per column ("" where a column has none), or none at all. A unit
    // that a column's name holds ("ecg_mV", "Temp (°C)") is its unit too.
    std::vector<std::string> names;
    std::vector<std::string> units;
    // 0-based columns; -1 for a channel that the file lacks, and for a time
    // that is no column (row numbers, a recording's sample rate).
    int time_column = 0;
    // A column of times of day right after a time column of days: the two
    // make one time. -1 for none.
    int clock_column = -1;
    int first_column = -1;
    int second_column = -1;
    TimeFormat time_format = TimeFormat::number;
    // Date-times with a zone and without one in the time column: those
    // without are read as if they were UTC, which the chart says.
    bool mixed_zones = false;

    // "N name" for every column, 1-based ("N" alone where it has no name):
    // for telling the user which columns there are.
    [[nodiscard]] std::vector<std::string> column_labels() const;
    // The name and the unit of column c; "" for none (c = -1 included).
    [[nodiscard]] std::string name_of(int c) const;
    [[nodiscard]] std::string unit_of(int c) const;
};
