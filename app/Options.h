#pragma once

#include "chart/StartView.h"
#include "chart/geometry.h"
#include "data/TableLayout.h"

#include <optional>
#include <string>

// The program's name, and the build that it names itself at start-up.
inline constexpr const char* program_name = "Tavo";
inline constexpr const char* program_version = "2-build-unknown";
// The command as users type it; error lines start with it.
inline constexpr const char* command_name = "tavo";

// "Tavo 2-build-unknown": the start-up banner's first line, and the window
// caption before the file's name.
[[nodiscard]] std::string version_line();

// "Tavo 2.0.0", what --version prints: the release that the Debian package
// and the manual page carry, CMake's PROJECT_VERSION.
[[nodiscard]] std::string package_version_line();

// The usage that errors print on standard error after their one line: the
// command and its options. Ends with a line feed.
[[nodiscard]] const char* usage_text();
// What -h prints on standard output: the usage, then the window's keys and
// mouse actions from its table (window/key_table.h). Ends with a line feed.
[[nodiscard]] std::string help_text();

// What the command line asks for: `tavo [OPTIONS] [FILE]`.
struct Options {
    enum class Action {
        show,    // show FILE: in a window, or as the PNG file `png` when that is set
        help,    // print the usage on standard output, exit 0
        version, // print package_version_line() on standard output, exit 0
        error,   // print `error` and the usage on standard error, exit 2
    };
    Action action = Action::show;
    std::string file = "TAVO.DAT";       // as given: relative to the current folder unless absolute
    int width = Geometry::default_width; // pixels, window or picture
    int height = Geometry::default_height; // pixels
    std::optional<std::string> png; // --png OUT, never empty: the whole-file chart goes there
    // --columns T,A[,B]: the time column and the channels of a table, each by
    // 1-based number or by name; empty for the file's own.
    ColumnChoice columns;
    bool epoch = false; // --epoch: numeric times are seconds since 1970
    // --from T1, --to T2: the time span to start at, in the file's seconds
    // (date-times as seconds since 1970); an end not given is the file's.
    std::optional<double> from;
    std::optional<double> to;
    // --values LO:HI: the value range to start at; an end not given is the file's.
    std::optional<double> values_low;
    std::optional<double> values_high;
    std::optional<std::string> csv; // --csv OUT, never empty: the span's samples go there
    // --scales shared|own: one value range for both graphs (false) or one for
    // each (true); none for the file's own choice.
    std::optional<bool> own_scales;
    bool log = false;  // --log: a logarithmic value axis
    std::string error; // one line without a line feed, when action is error
};

// The view that --from, --to and --values ask for.
[[nodiscard]] StartView start_view(const Options& options);

// A time as --from and --to take it: a decimal number ("12.5", "-3e2"), or a
// date-time in a form that the file reader reads (data/time_text.h:
// "2024-01-05 10:00:00", "2024-01-05T10:00:00.125Z", "05.01.2024 10:00"), as
// seconds since 1970 (without a zone as written, as the reader takes it); a
// clock time alone ("10:00") as seconds since midnight. None otherwise.
[[nodiscard]] std::optional<double> option_time(const std::string& text);

// Parses argv[1 .. argc) with getopt_long; prints nothing. Options and files
// may come in any order, "--" ends the options. -h, --version and the first
// bad option decide at once; more than one file is an error found at the end.
// Resets getopt's global state, so it can be called again; not thread-safe.
[[nodiscard]] Options parse_options(int argc, char** argv);
