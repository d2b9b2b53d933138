#pragma once

#include "chart/Chart.h"
#include "data/Description.h"

#include <cstddef>
#include <string>

// What the chart writes of a file, from what its format says it holds: apart
// from any window, so that the window and the PNG export say the same.

// The original format: "V1", "V2", "[V]" and "tid (s)". A table: the legend
// "Plot a: NAME" ("column N" for a channel without a name, "none" for a
// table without one), the value axis
// "[UNIT]" where both channels share one unit ("[U1, U2]" where they differ)
// and no title where none is written, the time axis the time column's name
// and unit, "row" where the rows are numbered. A recording: its signals'
// labels and units ("full scale" for sound), "tid (s)". Times of date-times,
// or seconds since 1970 (where `epoch` says so, or a column is named so),
// read as dates; those written with a zone in UTC; times of day alone as
// times of day.
[[nodiscard]] ChartText chart_text(const Description& file, bool epoch);

// What the notice says of the file beside a stop: which columns are shown of
// a file of more (and how to choose others), that the rows are numbered,
// that times with a zone and without are mixed, how
// many rows without a time were passed over, how many infinite values are
// shown as gaps and how many values a logarithmic axis leaves out; "" when
// there is nothing to say. `no_values`: samples were read, and every value
// of them is missing (or the table has no channel): "no values" instead of
// the columns shown.
[[nodiscard]] std::string layout_note(const Description& file, std::size_t skipped_rows,
                                      std::size_t infinite_values = 0,
                                      std::size_t left_out_by_log = 0, bool no_values = false);
