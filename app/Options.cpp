#include "app/Options.h"

#include "data/time_text.h"
#include "window/key_table.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// getopt_long values of the long-only options, beyond any character.
enum : int {
    opt_version = 256,
    opt_size,
    opt_png,
    opt_columns,
    opt_epoch,
    opt_from,
    opt_to,
    opt_values,
    opt_csv,
    opt_scales,
    opt_log
};

const option long_options[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, opt_version},
    {"size", required_argument, nullptr, opt_size},
    {"png", required_argument, nullptr, opt_png},
    {"columns", required_argument, nullptr, opt_columns},
    {"epoch", no_argument, nullptr, opt_epoch},
    {"from", required_argument, nullptr, opt_from},
    {"to", required_argument, nullptr, opt_to},
    {"values", required_argument, nullptr, opt_values},
    {"csv", required_argument, nullptr, opt_csv},
    {"scales", required_argument, nullptr, opt_scales},
    {"log", no_argument, nullptr, opt_log},
    {nullptr, 0, nullptr, 0},
};

std::string prefixed(const std::string& message) {
    return std::string(command_name) + ": " + message;
}

std::string long_name(int value) {
    for (const option* o = long_options; o->name; ++o)
        if (o->val == value) return std::string("--") + o->name;
    return std::string("-") + static_cast<char>(value);
}

// Reads the digits of text[pos ..) up to the first non-digit; at least one.
// Values beyond `cap` are kept as cap + 1, so no digit string overflows.
bool read_side(const std::string& text, size_t& pos, int cap, int& value) {
    const size_t start = pos;
    long v = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
        v = v > cap ? cap + 1 : v * 10 + (text[pos] - '0');
    value = static_cast<int>(v > cap ? cap + 1 : v);
    return pos > start;
}

// "WxH", digits only, within [min_width, max_side] × [min_height, max_side].
// "" on success, else the error line.
std::string parse_size(const std::string& text, int& width, int& height) {
    const std::string bad = "bad size '" + text + "': ";
    size_t pos = 0;
    int w = 0, h = 0;
    if (!read_side(text, pos, Geometry::max_side, w) || pos >= text.size() || text[pos] != 'x' ||
        !read_side(text, ++pos, Geometry::max_side, h) || pos != text.size())
        return prefixed(bad + "expected WxH, such as 1024x640");
    if (w > Geometry::max_side || h > Geometry::max_side)
        return prefixed(bad + "at most " + std::to_string(Geometry::max_side) + "x" +
                        std::to_string(Geometry::max_side));
    if (w < Geometry::min_width || h < Geometry::min_height)
        return prefixed(bad + "at least " + std::to_string(Geometry::min_width) + "x" +
                        std::to_string(Geometry::min_height));
    width = w;
    height = h;
    return "";
}

// "T,A" or "T,A,B", none of them empty: the time column ("0" for none: the
// rows numbered) and the channels, by number or by name (a name may hold
// anything but a comma); only the channels named are shown. "" on success,
// else the error line.
std::string parse_columns(const std::string& text, Options& options) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        parts.push_back(text.substr(from, comma == std::string::npos ? comma : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    const bool empty_part =
        std::any_of(parts.begin(), parts.end(), [](const std::string& p) { return p.empty(); });
    if (parts.size() < 2 || parts.size() > 3 || empty_part)
        return prefixed("bad columns '" + text +
                        "': expected the time and one or two channels, such as 1,2,3 or time,CH1");
    options.columns.time = parts[0];
    options.columns.first = parts[1];
    options.columns.exact = true;
    if (parts.size() == 3) options.columns.second = parts[2];
    return "";
}

// A finite decimal number, all of `text`: an optional sign, digits, a point,
// an exponent (no infinities, NaN or hexadecimal).
std::optional<double> option_number(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+' && ++first != last && *first == '-') return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

// "LO:HI", "LO:" or ":HI", each a number, LO below HI. "" on success, else
// the error line.
std::string parse_values(const std::string& text, Options& options) {
    const std::size_t colon = text.find(':');
    const std::string low = text.substr(0, colon);
    const std::string high = colon == std::string::npos ? "" : text.substr(colon + 1);
    const std::optional<double> lo = option_number(low), hi = option_number(high);
    if (colon == std::string::npos || (low.empty() && high.empty()) || (!low.empty() && !lo) ||
        (!high.empty() && !hi))
        return prefixed("bad values '" + text + "': expected LO:HI, LO: or :HI, such as -1.5:2");
    if (lo && hi && !(*lo < *hi))
        return prefixed("bad values '" + text + "': the low end must be below the high end");
    options.values_low = lo;
    options.values_high = hi;
    return "";
}

// Help, version and errors ignore everything else on the command line.
Options only(Options::Action action, std::string error = "") {
    Options o;
    o.action = action;
    o.error = std::move(error);
    return o;
}

Options failed(std::string message) {
    return only(Options::Action::error, std::move(message));
}

// What the options are; their descriptions start in column `help_column`.
constexpr const char* options_usage =
    "Usage: tavo [OPTIONS] [FILE]\n"
    "Shows the two channels of a measurement file as line graphs.\n"
    "FILE defaults to TAVO.DAT in the current folder.\n"
    "\n"
    "Options:\n"
    "  -h, --help       show this help and exit\n"
    "      --version    show the version and exit\n"
    "      --size WxH   window or picture size in pixels (default 1024x640,\n"
    "                   at least 320x200, at most 16383x16383)\n"
    "      --png OUT    write the chart of the whole file to the PNG file OUT and exit,\n"
    "                   without opening a window\n"
    "      --columns T,A[,B]\n"
    "                   the columns of a table to show: the time (0: the row\n"
    "                   numbers), the first channel and the second, each by\n"
    "                   number (1 is the first) or by name\n"
    "      --epoch      times are seconds since 1970: the time axis shows dates\n"
    "      --from T1    start at the view from time T1 (a number, or a date-time\n"
    "                   as the file writes them, such as 2024-01-05 10:00:00)\n"
    "      --to T2      start at the view up to time T2\n"
    "      --values LO:HI\n"
    "                   start at the value range from LO to HI (LO: or :HI for\n"
    "                   one end, the file's the other)\n"
    "      --csv OUT    write the samples from --from to --to (the whole file\n"
    "                   without them) to the CSV file OUT and exit, without\n"
    "                   opening a window\n"
    "      --scales shared|own\n"
    "                   one value range for both graphs, or one for each (the\n"
    "                   default: one for each where their units differ)\n"
    "      --log        a logarithmic value axis: values of 0 and below are not\n"
    "                   drawn\n";
constexpr std::size_t help_column = 19;

// The lines of a table of the window's bindings, their descriptions from
// column `column` on.
std::string binding_lines(const std::vector<HelpLine>& lines, std::size_t column) {
    std::string text;
    for (const HelpLine& line : lines) {
        std::string names = "  " + line.names;
        names.resize(column, ' ');
        text += names + line.description + "\n";
    }
    return text;
}

} // namespace

std::optional<double> option_time(const std::string& text) {
    if (const std::optional<double> number = option_number(text)) return number;
    const char* first = text.data();
    const char* last = first + text.size();
    const std::optional<TimePattern> pattern = time_pattern_of(first, last, '.');
    if (!pattern || pattern->kind == TimeKind::bracketed_number) return std::nullopt;
    const TimeRead read = read_time(*pattern, first, last);
    if (!read.ok) return std::nullopt;
    return read.seconds;
}

StartView start_view(const Options& options) {
    return {options.from,        options.to,         options.values_low,
            options.values_high, options.own_scales, options.log};
}

std::string version_line() {
    return std::string(program_name) + " " + program_version;
}

std::string package_version_line() {
    // Given by the build (CMakeLists.txt), from project()'s version alone.
    return std::string(program_name) + " " + TAVO_PACKAGE_VERSION;
}

const char* usage_text() {
    return options_usage;
}

std::string help_text() {
    // The keys and the mouse from the window's table, aligned with the
    // options, or two spaces after the longest names where they are longer.
    const std::vector<HelpLine> keys = key_help(), mouse = mouse_help();
    std::size_t column = help_column;
    for (const auto* lines : {&keys, &mouse})
        for (const HelpLine& line : *lines) column = std::max(column, line.names.size() + 4);
    return options_usage + std::string("\nKeys:\n") + binding_lines(keys, column) + "\nMouse:\n" +
           binding_lines(mouse, column);
}

Options parse_options(int argc, char** argv) {
    Options result;
    std::vector<std::string> files;
    std::string from_text, to_text; // as given, for the error of an empty span

    // optind = 0 makes glibc start over (also its internal state); opterr = 0
    // keeps it quiet. A leading '-' returns every FILE in place as option 1,
    // so files and options mix in any order, whatever POSIXLY_CORRECT says;
    // ':' tells a missing argument (':') from an unknown option ('?').
    optind = 0;
    opterr = 0;
    for (;;) {
        const int previous = optind;
        const int c = getopt_long(argc, argv, "-:h", long_options, nullptr);
        if (c == -1) break;
        switch (c) {
        case 1:
            files.emplace_back(optarg);
            break;
        case 'h':
            return only(Options::Action::help);
        case opt_version:
            return only(Options::Action::version);
        case opt_size: {
            std::string error = parse_size(optarg, result.width, result.height);
            if (!error.empty()) return failed(std::move(error));
            break;
        }
        case opt_png:
            // "--png=" names no file that could ever be written.
            if (*optarg == '\0') return failed(prefixed("option '--png' needs an argument"));
            result.png = optarg;
            break;
        case opt_columns: {
            std::string error = parse_columns(optarg, result);
            if (!error.empty()) return failed(std::move(error));
            break;
        }
        case opt_epoch:
            result.epoch = true;
            break;
        case opt_from:
        case opt_to: {
            const std::optional<double> t = option_time(optarg);
            if (!t)
                return failed(prefixed("bad time '" + std::string(optarg) + "' for '" +
                                       long_name(c) +
                                       "': expected a number or a date-time, such as 12.5 or "
                                       "2024-01-05T10:00:00"));
            (c == opt_from ? result.from : result.to) = t;
            (c == opt_from ? from_text : to_text) = optarg;
            break;
        }
        case opt_values: {
            std::string error = parse_values(optarg, result);
            if (!error.empty()) return failed(std::move(error));
            break;
        }
        case opt_csv:
            if (*optarg == '\0') return failed(prefixed("option '--csv' needs an argument"));
            result.csv = optarg;
            break;
        case opt_scales:
            if (std::string(optarg) != "shared" && std::string(optarg) != "own")
                return failed(
                    prefixed("bad scales '" + std::string(optarg) + "': expected shared or own"));
            result.own_scales = std::string(optarg) == "own";
            break;
        case opt_log:
            result.log = true;
            break;
        case ':':
            return failed(prefixed("option '" + long_name(optopt) + "' needs an argument"));
        default: {
            // '?': optopt is the unknown short option, or the value of a
            // known long one given an argument it does not take, or 0 for an
            // unknown long option, which getopt has stepped over.
            if (optopt == 'h' || optopt == opt_version || optopt == opt_epoch || optopt == opt_log)
                return failed(prefixed("option '" + long_name(optopt) + "' takes no argument"));
            if (optopt != 0)
                return failed(prefixed("unknown option '-" + std::string(1, char(optopt)) + "'"));
            const int at = optind > previous ? optind - 1 : previous;
            return failed(prefixed("unknown option '" + std::string(argv[at]) + "'"));
        }
        }
    }
    // After "--" every remaining argument is a file, even one that starts with '-'.
    for (int i = optind; i < argc; ++i) files.emplace_back(argv[i]);

    if (files.size() > 1) {
        std::string list;
        for (const std::string& f : files) list += " '" + f + "'";
        return failed(prefixed("more than one file:" + list));
    }
    if (files.size() == 1) result.file = files[0];
    if (result.from && result.to && !(*result.from < *result.to))
        return failed(prefixed("empty time span: '--from " + from_text + "' is not before '--to " +
                               to_text + "'"));
    if (result.png && result.csv)
        return failed(prefixed("options '--png' and '--csv' exclude each other"));
    return result;
}
