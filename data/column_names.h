#pragma once

#include <string>
#include <vector>

// What the names in a table's header say of its columns: their units, and
// whether a column is named as a time. Pure functions on the names as
// written (UTF-8).

// Text of a file as it may be shown, in the chart or on the console: text
// that is not UTF-8 is taken as Latin-1 (as older spreadsheets write "°C"),
// and control characters become '?'.
[[nodiscard]] std::string printable_text(const std::string& text);

// A unit written in a name: "Temp (°C)", "V [mV]", "CH1(V)", "ecg_mV",
// "time_s" and "Leistung [kW]" give "°C", "mV", "V", "mV", "s" and "kW".
// After '_' (or a last word after a space) only a known unit counts, so that
// "cpu_user" has none. "" for none.
[[nodiscard]] std::string unit_in_name(const std::string& name);

// Whether a header row under the names is one of units: every field empty,
// in () or [], or a known unit or unit symbol ("s", "mV", "%", "°C", "kB/s"),
// and at least one not empty.
[[nodiscard]] bool looks_like_units(const std::vector<std::string>& row);

// "(ms)" and "[V]" give "ms" and "V"; other text stays as it is.
[[nodiscard]] std::string unit_written(const std::string& field);

// Whether a name says its column is a time: "t", "time", "Time (s)",
// "time_ms", "timestamp", "date", "x", "sec", "ms", "elapsed", "Zeit", ...
[[nodiscard]] bool names_a_time(const std::string& name);

// Whether a name says its column is a time of day, or some other time, that
// is no channel beside the time ("Time", "time_hhmm", "Date", "clock").
[[nodiscard]] bool names_a_clock(const std::string& name);

// Whether a name says its column counts seconds (or milliseconds) since
// 1970: "epoch", "unix", "timestamp", "time_t", "unix_time_ms", ...
[[nodiscard]] bool names_an_epoch(const std::string& name);
