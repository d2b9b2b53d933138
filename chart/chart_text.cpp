/*
 * Words the texts around a chart from the description of its file. chart_text sets names, units
 * and axis titles, starting from the defaults of ChartText and returning as soon as a format or
 * time format needs nothing further, so the order of its steps decides which fields keep their
 * defaults. layout_note separately joins remarks on what was chosen, skipped or left undrawn into
 * one line. Both work only from their arguments and number columns from 1 for the reader, though
 * the description counts them from 0.
 */
#include "chart/chart_text.h"

#include "data/column_names.h"

namespace {

// "2 (CH1)", or "2" for a column without a name.
std::string column_text(const Description& file, int column) {
    const std::string name = file.name_of(column);
    return std::to_string(column + 1) + (name.empty() ? "" : " (" + name + ")");
}

// "[U]" where both channels (or the only one) have unit U, "[U1, U2]" where
// they differ, "[U1, –]" where one has none, and "" where neither has one.
std::string value_title(const std::string& first, const std::string& second, bool second_channel) {
    if (first.empty() && second.empty()) return "";
    // `second_channel` tells an absent channel from one without a unit, as both arrive with an
    // empty second unit: "V" alone gives "[V]", but beside a unitless channel "[V, –]".
    if (first == second || !second_channel) return "[" + first + "]";
    const auto shown = [](const std::string& unit) { return unit.empty() ? "\u2013" : unit; };
    return "[" + std::string(shown(first)) + ", " + shown(second) + "]";
}

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

ChartText chart_text(const Description& file, bool epoch) {
    ChartText text;
    using Format = Description::Format;
    const TimeFormat times = file.time_format;
    // `epoch` makes the axis one of dates whatever the file's own time format says. Clock times
    // count as dates here too and are told apart by text.clock.
    const bool dates = epoch || times == TimeFormat::epoch || times == TimeFormat::date_time ||
                       times == TimeFormat::date_time_zoned || times == TimeFormat::clock;
    if (dates) {
        text.dates = true;
        text.utc = times == TimeFormat::date_time_zoned;
        text.clock = times == TimeFormat::clock;
        text.time_title = "tid";
        text.time_unit.clear();
    }
    // Must come after the date settings, which these formats also take, and before round_ticks and
    // the names, which they leave at their defaults.
    if (file.format == Format::original || file.format == Format::binary) return text;
    text.round_ticks = true;

    const int channels[] = {file.first_column, file.second_column};
    for (int c = 0; c < 2; ++c) {
        const std::string name = file.name_of(channels[c]);
        // The negative index is tested first, so an unused channel reads "none" and not "column
        // 0"; an unnamed column at index 2 reads "column 3".
        text.names[static_cast<std::size_t>(c)] = channels[c] < 0 ? "none"
                                                  : !name.empty()
                                                      ? name
                                                      : "column " + std::to_string(channels[c] + 1);
    }
    text.second_channel = file.second_column >= 0;
    text.units = {file.unit_of(file.first_column),
                  text.second_channel ? file.unit_of(file.second_column) : ""};
    const std::string second_unit = text.second_channel ? file.unit_of(file.second_column) : "";
    text.value_title =
        value_title(file.unit_of(file.first_column), second_unit, text.second_channel);
    // Replaces the title built from the units just above, so it has to follow it; text.units keeps
    // what the file gave.
    if (file.format == Format::sound) text.value_title = "[full scale]";
    if (file.format == Format::sound || file.format == Format::biosignal) return text; // "tid (s)"

    if (times == TimeFormat::row) {
        text.time_title = "row";
        text.time_unit.clear();
        return text;
    }
    // The time column's own name, with its unit where the name lacks it.
    const std::string name = file.name_of(file.time_column);
    // Dates have no unit to show, and the empty string also keeps the title below from gaining a
    // bracket.
    const std::string unit = dates ? "" : file.unit_of(file.time_column);
    if (!name.empty()) text.time_title = name;
    // A name in which unit_in_name finds the same unit stays as it is, so the unit is not written
    // twice. Otherwise name "t" with unit "ms" gives "t (ms)", and a missing name gives "tid
    // (ms)".
    if (!unit.empty() && unit_in_name(name) != unit)
        text.time_title = (name.empty() ? "tid" : name) + " (" + unit + ")";
    if (!dates) {
        // With neither name nor unit known, the default title is replaced by a bare "tid" and
        // time_unit becomes empty, so the axis claims no unit.
        if (name.empty() && unit.empty()) text.time_title = "tid";
        text.time_unit = unit;
    }
    return text;
}

// Each remark is added only when it applies, in a fixed order and parted by "; ", so a file with
// nothing to remark on gives an empty note.
std::string layout_note(const Description& file, std::size_t skipped_rows,
                        std::size_t infinite_values, std::size_t left_out_by_log, bool no_values) {
    using Format = Description::Format;
    std::string note;
    const auto add = [&note](const std::string& part) {
        note += (note.empty() ? "" : "; ") + part;
    };
    const bool recording = file.format == Format::sound || file.format == Format::biosignal;
    // Each comparison adds 1 for a column in use; a negative index means none. A larger
    // file.columns therefore means that some columns are not shown.
    const int shown = (file.time_column >= 0) + (file.first_column >= 0) +
                      (file.second_column >= 0) + (file.clock_column >= 0);
    if (no_values || (file.format == Format::table && file.first_column < 0)) {
        // Lack of values is tested first, so the list of shown columns is not written when there
        // is nothing to see in them.
        add(file.columns > shown ? "no values; --columns chooses others" : "no values");
    } else if ((file.format == Format::table || recording) && file.columns > shown) {
        // With 5 columns, time at index 0 and channels at 1 and 2, three are in use and the remark
        // reads "Columns 2 (CH1) and 3 (CH2) of 5 shown; --columns chooses others".
        std::string part =
            std::string(recording ? "Signals " : "Columns ") + column_text(file, file.first_column);
        if (file.second_column >= 0) part += " and " + column_text(file, file.second_column);
        part += " of " + std::to_string(file.columns) + " shown";
        // The time is told where it is not the first column (a date-time column later on).
        if (file.time_column > 0) part += " against " + column_text(file, file.time_column);
        add(part + "; --columns chooses others");
    }
    if (file.format == Format::table && file.time_format == TimeFormat::row)
        add("no time column: the rows are numbered");
    if (file.mixed_zones) add("times with and without a zone: those without taken as UTC");
    if (skipped_rows > 0) add(counted(skipped_rows, "row", "rows") + " without a time passed over");
    if (infinite_values > 0)
        add(counted(infinite_values, "infinite value", "infinite values") + " shown as gaps");
    if (left_out_by_log > 0)
        add(counted(left_out_by_log, "value", "values") + " \u2264 0 not drawn");
    return note;
}
