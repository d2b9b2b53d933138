#pragma once

#include "chart/Chart.h"
#include "data/TableLayout.h"

#include <cstddef>
#include <string>

// What the chart writes of a file, from how the file is laid out: apart from
// any window, so that the window and the PNG export say the same.

// The names and units from a table's header lines: the legend "Plot a: NAME",
// the value axis "[UNIT]" where both channels share one unit ("[U1, U2]"
// where they differ), the time axis "tid (UNIT)"; where the header gives
// none, "V1", "V2", "[V]" and "tid (s)" as for the original format. Times of
// date-times, or seconds since 1970 where `epoch` says so, read as dates;
// those written with a zone in UTC.
[[nodiscard]] ChartText chart_text(const TableLayout& layout, bool epoch);

// What the notice says of the file beside a stop: which columns are shown of
// a table of more (and how to choose others), and how many rows without a
// time were passed over; "" when there is nothing to say.
[[nodiscard]] std::string layout_note(const TableLayout& layout, std::size_t skipped_rows);
