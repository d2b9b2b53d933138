#include "chart/chart_text.h"

namespace {

std::string field(const std::vector<std::string>& fields, int column) {
    if (column < 0 || static_cast<std::size_t>(column) >= fields.size()) return "";
    return fields[static_cast<std::size_t>(column)];
}

// "2 (CH1)", or "2" for a column without a name.
std::string column_text(const TableLayout& layout, int column) {
    const std::string name = field(layout.names, column);
    return std::to_string(column + 1) + (name.empty() ? "" : " (" + name + ")");
}

} // namespace

ChartText chart_text(const TableLayout& layout, bool epoch) {
    ChartText text;
    const bool dates = epoch || layout.time_format != TimeFormat::number;
    if (dates) {
        text.dates = true;
        text.utc = layout.time_format == TimeFormat::date_time_zoned;
        text.time_title = "tid";
        text.time_unit.clear();
    }
    if (layout.format == TableLayout::Format::original) return text;
    if (layout.format == TableLayout::Format::table) text.round_ticks = true;

    const int channels[] = {layout.first_column, layout.second_column};
    for (int c = 0; c < 2; ++c) {
        const std::string name = field(layout.names, channels[c]);
        if (!name.empty()) text.names[static_cast<std::size_t>(c)] = name;
    }
    text.second_channel = layout.second_column >= 0;
    const std::string first_unit = field(layout.units, layout.first_column);
    const std::string second_unit =
        text.second_channel ? field(layout.units, layout.second_column) : "";
    if (!first_unit.empty() || !second_unit.empty()) {
        if (first_unit == second_unit || second_unit.empty())
            text.value_title = "[" + first_unit + "]";
        else if (first_unit.empty())
            text.value_title = "[" + second_unit + "]";
        else
            text.value_title = "[" + first_unit + ", " + second_unit + "]";
    }
    if (!dates) {
        const std::string unit = field(layout.units, layout.time_column);
        if (!unit.empty()) {
            text.time_title = "tid (" + unit + ")";
            text.time_unit = unit;
        }
    }
    return text;
}

std::string layout_note(const TableLayout& layout, std::size_t skipped_rows) {
    std::string note;
    const int shown = 1 + (layout.first_column >= 0) + (layout.second_column >= 0);
    if (layout.format == TableLayout::Format::table && layout.columns > shown) {
        note = "Columns " + column_text(layout, layout.first_column);
        if (layout.second_column >= 0) note += " and " + column_text(layout, layout.second_column);
        note += " of " + std::to_string(layout.columns) + " shown";
        // The time is told where it is not the first column (a date-time column later on).
        if (layout.time_column != 0) note += " against " + column_text(layout, layout.time_column);
        note += "; --columns chooses others";
    }
    if (skipped_rows > 0) {
        if (!note.empty()) note += "; ";
        note += std::to_string(skipped_rows) + (skipped_rows == 1 ? " row" : " rows") +
                " without a time passed over";
    }
    return note;
}
