#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A measurement file: a header line, then numbers separated by white space,
// taken three at a time as one sample (time in seconds, first channel, second
// channel), whatever the line ends between them.
struct Measurement {
    std::vector<float> times, first, second; // every added sample, in file order (same lengths)
    enum class Stop {
        end_of_data,      // the data ran to its end after a whole sample
        not_a_number,     // no number where one was due
        out_of_range,     // a number beyond the range of a float
        incomplete_sample // the data ended after one or two numbers of a sample
    } stop;
    // File line of the stop, 1 being the header: the line where the offending
    // text starts, or where the first number of an incomplete sample stands.
    // 0 when stop is end_of_data.
    long long stop_line;
};

// Reads the file at `path`; std::nullopt when it cannot be opened or cannot
// be read as a file (a directory, a read error).
[[nodiscard]] std::optional<Measurement> read_measurement(const char* path);

// The same, reading the file `block_bytes` (> 0) at a time.
[[nodiscard]] std::optional<Measurement> read_measurement(const char* path,
                                                          std::size_t block_bytes);

// The same on text already in memory. The text may contain NUL bytes.
[[nodiscard]] Measurement parse_measurement(std::string_view text);

// "Stopped reading " + filename + " at line " + N + ": " + reason, or "" when
// the data ran to its end.
[[nodiscard]] std::string stop_message(const Measurement& m, const std::string& filename);
