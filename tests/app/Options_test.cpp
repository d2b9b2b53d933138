/*
 * Feeds argument lists to the command-line parser and compares the Options it returns, or the
 * error line, with what a table expects. The helper parse() turns a list of strings into an argv,
 * and describe() turns the same list into a label for failures. Further tests carry the parsed
 * options on into start_view, and check the version, usage and help texts. The usage is held
 * against the Geometry limits and the help against key_help and mouse_help, so texts and tables
 * cannot drift apart unnoticed.
 */
#include "app/Options.h"

#include "window/key_table.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Action = Options::Action;

// Runs the parser on "tavo" followed by `args`, on writable copies as a real
// argv is (getopt may reorder it).
Options parse(const std::vector<std::string>& args) {
    // The first element stands for the program name, so the arguments under test begin at argv[1].
    std::vector<std::string> storage = {"tavo"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken once storage is complete; growing the vector afterwards could move
    // the strings and leave them dangling.
    for (std::string& s : storage) argv.push_back(s.data());
    // As in main, argv[argc] is a null pointer that argc does not count: one argument gives argc 2
    // and three pointers.
    argv.push_back(nullptr);
    // The copies die on return, so the tests can read file, png and error afterwards only if
    // Options owns its strings.
    return parse_options(static_cast<int>(storage.size()), argv.data());
}

// Command lines that parse; each field as the caller receives it.
struct Accepted {
    // The arguments without the program name, which parse() puts in front.
    std::vector<std::string> args;
    Action action;
    // The default name where the command line gives no file, and also for help and version, even
    // if a file was named before them.
    std::string file;
    int width, height;
    // Empty when no PNG was asked for, which differs from a name that is an empty string.
    std::optional<std::string> png;
};

// These constants stand before the table that copies them, since objects at namespace scope are
// initialized in the order of their definitions within a file.
const std::string def = "TAVO.DAT";
const std::nullopt_t no_png = std::nullopt;

// A lone "-" counts as a file name, and after "--" so does a word that looks like an option.
// Numbers in a size are decimal even with leading zeros, so 0640x0480 is 640 by 480, and of two
// sizes the last one counts. In {"-h", "--frob"} the help is decided before the unknown option is
// reached; the refused table has the same two words the other way round.
const std::vector<Accepted> accepted = {
    {{}, Action::show, def, 1024, 640, no_png},
    {{"data.dat"}, Action::show, "data.dat", 1024, 640, no_png},
    {{"my data/run 1.dat"}, Action::show, "my data/run 1.dat", 1024, 640, no_png},
    {{"/abs/TAVO.DAT"}, Action::show, "/abs/TAVO.DAT", 1024, 640, no_png},
    {{"-"}, Action::show, "-", 1024, 640, no_png},
    {{"--"}, Action::show, def, 1024, 640, no_png},
    {{"--", "-h"}, Action::show, "-h", 1024, 640, no_png},
    {{"--", "--size=1x1"}, Action::show, "--size=1x1", 1024, 640, no_png},
    {{"--size", "800x600", "--", "-data.dat"}, Action::show, "-data.dat", 800, 600, no_png},

    // Sizes.
    {{"--size=1024x640"}, Action::show, def, 1024, 640, no_png},
    {{"--size", "320x200"}, Action::show, def, 320, 200, no_png},
    {{"--size", "16383x16383"}, Action::show, def, 16383, 16383, no_png}, // the largest
    {{"--size", "16383x200"}, Action::show, def, 16383, 200, no_png},
    {{"--size", "320x16383"}, Action::show, def, 320, 16383, no_png},
    {{"--size", "0640x0480"}, Action::show, def, 640, 480, no_png},
    {{"--size", "800x600", "--size", "1920x1080"}, Action::show, def, 1920, 1080, no_png},
    {{"--si", "400x300"}, Action::show, def, 400, 300, no_png}, // a unique prefix

    // PNG output; the word after --png is its argument, whatever it looks like.
    {{"--png", "out.png"}, Action::show, def, 1024, 640, "out.png"},
    {{"--png=chart 1.png", "run.dat"}, Action::show, "run.dat", 1024, 640, "chart 1.png"},
    {{"--png", "-x.png"}, Action::show, def, 1024, 640, "-x.png"},

    // Options after the file.
    {{"run.dat", "--png", "o.png", "--size=640x480"}, Action::show, "run.dat", 640, 480, "o.png"},
    {{"run.dat", "--size", "800x600"}, Action::show, "run.dat", 800, 600, no_png},

    // Help and version decide at once and carry nothing else.
    {{"-h"}, Action::help, def, 1024, 640, no_png},
    {{"--help"}, Action::help, def, 1024, 640, no_png},
    {{"run.dat", "-h"}, Action::help, def, 1024, 640, no_png},
    {{"-h", "--frob"}, Action::help, def, 1024, 640, no_png},
    {{"--version"}, Action::version, def, 1024, 640, no_png},
    {{"--vers"}, Action::version, def, 1024, 640, no_png},
    {{"--size", "800x600", "--version", "a", "b"}, Action::version, def, 1024, 640, no_png},
};

// Command lines that are refused, with the one line that says why.
struct Rejected {
    std::vector<std::string> args;
    std::string error;
};

// Begins with the quote that closes the refused argument, so a row ends its own part right after
// that argument: '1024x plus this text gives the whole message.
const std::string expected_wxh = "': expected WxH, such as 1024x640";

// Begins with the colon instead of a quote, because the option's name stands between the refused
// time and this text.
const std::string expected_time =
    ": expected a number or a date-time, such as 12.5 or 2024-01-05T10:00:00";
const std::string expected_values = ": expected LO:HI, LO: or :HI, such as -1.5:2";

// Several rows fix which complaint wins when more than one applies. 99999999999x1 is too wide and
// too low, and the upper limit is reported. With two files and the size 1x1 the size is reported,
// so the file count is judged after the options. An empty argument is a bad value for --size,
// --from, --to and --values, but a missing argument for --png and --csv. A time span or value
// range whose ends are equal is refused like a reversed one.
const std::vector<Rejected> rejected = {
    {{"--size", "319x200"}, "tavo: bad size '319x200': at least 320x200"},
    {{"--size", "320x199"}, "tavo: bad size '320x199': at least 320x200"},
    {{"--size", "10x10"}, "tavo: bad size '10x10': at least 320x200"},
    {{"--size", "0x0"}, "tavo: bad size '0x0': at least 320x200"},
    // SDL 1.2 shows no row of 16384 pixels: the largest side is 16383.
    {{"--size", "16384x600"}, "tavo: bad size '16384x600': at most 16383x16383"},
    {{"--size", "600x16384"}, "tavo: bad size '600x16384': at most 16383x16383"},
    {{"--size", "16384x16384"}, "tavo: bad size '16384x16384': at most 16383x16383"},
    {{"--size", "99999999999x1"}, "tavo: bad size '99999999999x1': at most 16383x16383"},
    {{"--size", "400x99999999999999999999999"},
     "tavo: bad size '400x99999999999999999999999': at most 16383x16383"},
    {{"--size", "1024x"}, "tavo: bad size '1024x" + expected_wxh},
    {{"--size", "x640"}, "tavo: bad size 'x640" + expected_wxh},
    {{"--size", "abc"}, "tavo: bad size 'abc" + expected_wxh},
    {{"--size="}, "tavo: bad size '" + expected_wxh},
    {{"--size", "1024"}, "tavo: bad size '1024" + expected_wxh},
    {{"--size", "1024X640"}, "tavo: bad size '1024X640" + expected_wxh},
    {{"--size", "+1024x640"}, "tavo: bad size '+1024x640" + expected_wxh},
    {{"--size", "1024x-640"}, "tavo: bad size '1024x-640" + expected_wxh},
    {{"--size", " 1024x640"}, "tavo: bad size ' 1024x640" + expected_wxh},
    {{"--size", "1024 x640"}, "tavo: bad size '1024 x640" + expected_wxh},
    {{"--size", "1024x640 "}, "tavo: bad size '1024x640 " + expected_wxh},
    {{"--size", "1024x640x2"}, "tavo: bad size '1024x640x2" + expected_wxh},
    {{"--size", "1024.0x640"}, "tavo: bad size '1024.0x640" + expected_wxh},

    {{"--frob"}, "tavo: unknown option '--frob'"},
    {{"--frob", "-h"}, "tavo: unknown option '--frob'"},
    {{"a.dat", "--frob=1"}, "tavo: unknown option '--frob=1'"},
    {{"-x"}, "tavo: unknown option '-x'"},
    {{"-V"}, "tavo: unknown option '-V'"},
    {{"--size"}, "tavo: option '--size' needs an argument"},
    {{"a.dat", "--png"}, "tavo: option '--png' needs an argument"},
    {{"--png="}, "tavo: option '--png' needs an argument"},
    {{"--png", ""}, "tavo: option '--png' needs an argument"},
    {{"--version=2"}, "tavo: option '--version' takes no argument"},
    {{"--help=me"}, "tavo: option '--help' takes no argument"},

    {{"a.dat", "b.dat"}, "tavo: more than one file: 'a.dat' 'b.dat'"},
    {{"a.dat", "--size", "800x600", "b c.dat", "--", "-d"},
     "tavo: more than one file: 'a.dat' 'b c.dat' '-d'"},
    {{"a.dat", "b.dat", "--size", "1x1"}, "tavo: bad size '1x1': at least 320x200"},

    {{"--from", "x"}, "tavo: bad time 'x' for '--from'" + expected_time},
    {{"--to", ""}, "tavo: bad time '' for '--to'" + expected_time},
    {{"--from", "1,5"}, "tavo: bad time '1,5' for '--from'" + expected_time},
    {{"--from", "inf"}, "tavo: bad time 'inf' for '--from'" + expected_time},
    {{"--from", "nan"}, "tavo: bad time 'nan' for '--from'" + expected_time},
    {{"--from", "0x10"}, "tavo: bad time '0x10' for '--from'" + expected_time},
    {{"--from", "1e999"}, "tavo: bad time '1e999' for '--from'" + expected_time},
    {{"--from", "+-5"}, "tavo: bad time '+-5' for '--from'" + expected_time},
    {{"--from", "5 "}, "tavo: bad time '5 ' for '--from'" + expected_time},
    {{"--to", "2024-02-30 10:00:00"},
     "tavo: bad time '2024-02-30 10:00:00' for '--to'" + expected_time},
    {{"--to", "25:00"}, "tavo: bad time '25:00' for '--to'" + expected_time},
    {{"--to", "[17]"}, "tavo: bad time '[17]' for '--to'" + expected_time},
    {{"--from"}, "tavo: option '--from' needs an argument"},
    {{"--from", "5", "--to", "2"}, "tavo: empty time span: '--from 5' is not before '--to 2'"},
    {{"--to", "5", "--from", "5"}, "tavo: empty time span: '--from 5' is not before '--to 5'"},
    {{"--from", "2024-01-05 10:00", "--to", "2024-01-05T09:00:00Z"},
     "tavo: empty time span: '--from 2024-01-05 10:00' is not before '--to 2024-01-05T09:00:00Z'"},
    {{"--values", "1"}, "tavo: bad values '1'" + expected_values},
    {{"--values", ":"}, "tavo: bad values ':'" + expected_values},
    {{"--values", ""}, "tavo: bad values ''" + expected_values},
    {{"--scales", "both"}, "tavo: bad scales 'both': expected shared or own"},
    {{"--scales"}, "tavo: option '--scales' needs an argument"},
    {{"--values", "1:x"}, "tavo: bad values '1:x'" + expected_values},
    {{"--values", "1:2:3"}, "tavo: bad values '1:2:3'" + expected_values},
    {{"--values", "2:1"}, "tavo: bad values '2:1': the low end must be below the high end"},
    {{"--values", "1:1"}, "tavo: bad values '1:1': the low end must be below the high end"},
    {{"--csv="}, "tavo: option '--csv' needs an argument"},
    {{"--csv"}, "tavo: option '--csv' needs an argument"},
    {{"--csv", "a.csv", "--png", "a.png"}, "tavo: options '--png' and '--csv' exclude each other"},
};

// The brackets make the borders of arguments visible: {"--from", "5 "} becomes "tavo [--from] [5
// ]", and an empty argument shows as [].
std::string describe(const std::vector<std::string>& args) {
    std::string s = "tavo";
    for (const std::string& a : args) s += " [" + a + "]";
    return s;
}

TEST(Options, AcceptedCommandLines) {
    for (const Accepted& c : accepted) {
        // Adds the command line to any failure reported before the end of this round; the checks
        // themselves would not say which row they belong to.
        SCOPED_TRACE(describe(c.args));
        const Options o = parse(c.args);
        EXPECT_EQ(o.action, c.action);
        // A command line that parses leaves the error empty, so a stray message fails here even if
        // the action is right.
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.file, c.file);
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
        EXPECT_EQ(o.png, c.png);
    }
}

TEST(Options, RejectedCommandLines) {
    for (const Rejected& c : rejected) {
        SCOPED_TRACE(describe(c.args));
        const Options o = parse(c.args);
        EXPECT_EQ(o.action, Action::error);
        EXPECT_EQ(o.error, c.error);
        // The message carries no line break of its own, not even at its end.
        EXPECT_EQ(o.error.find('\n'), std::string::npos);
    }
}

// POSIXLY_CORRECT would make getopt stop at the first file; options after
// the file must still count.
TEST(Options, OptionsAfterTheFileEvenWhenPosixlyCorrect) {
    // The environment belongs to the whole process, so the variable is set just around the two
    // parses and removed before the checks; otherwise later tests in the same run would see it.
    setenv("POSIXLY_CORRECT", "1", 1);
    const Options after = parse({"run.dat", "--size", "800x600", "--png", "o.png"});
    // Here "--" ends the options but does not start a new count of files, so b.dat is still a
    // second file and the result is an error.
    const Options two = parse({"a.dat", "--", "b.dat"});
    unsetenv("POSIXLY_CORRECT");
    EXPECT_EQ(after.action, Action::show);
    EXPECT_EQ(after.file, "run.dat");
    EXPECT_EQ(after.width, 800);
    EXPECT_EQ(after.png, "o.png");
    EXPECT_EQ(two.error, "tavo: more than one file: 'a.dat' 'b.dat'");
}

TEST(Options, NoArgumentsAtAll) {
    // argc 0 happens when a program is started with an empty argv.
    char* argv[] = {nullptr};
    // Not even a program name is present: argv[0] is already the terminating null pointer. The
    // outcome must equal that of a command line without arguments.
    const Options o = parse_options(0, argv);
    EXPECT_EQ(o.action, Action::show);
    EXPECT_EQ(o.file, "TAVO.DAT");
}

TEST(Options, VersionAndUsageTexts) {
    // The start-up banner and the caption name the build; --version names the
    // release, as the Debian package's version does: major.minor.patch.
    EXPECT_EQ(version_line(), "Tavo 2-build-unknown");
    // regex_match has to match the whole string, so a suffix or a line break after the third
    // number fails.
    EXPECT_TRUE(
        std::regex_match(package_version_line(), std::regex(R"(Tavo [0-9]+\.[0-9]+\.[0-9]+)")))
        << package_version_line();
    const std::string usage = usage_text();
    // Searching backwards from position 0 can match at 0 alone, which makes this a test for a
    // prefix. The help test below uses the same idiom.
    EXPECT_EQ(usage.rfind("Usage: tavo [OPTIONS] [FILE]\n", 0), 0u);
    EXPECT_EQ(usage.back(), '\n');
    for (const char* option : {"-h, --help", "--version", "--size WxH", "--png OUT"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    // The limits --size keeps to, as the parser has them.
    const std::string least =
        std::to_string(Geometry::min_width) + "x" + std::to_string(Geometry::min_height);
    const std::string most =
        std::to_string(Geometry::max_side) + "x" + std::to_string(Geometry::max_side);
    // The expected text is put together from the Geometry constants, so a limit changed there
    // without the usage following it fails here.
    EXPECT_NE(usage.find("at least " + least + ", at most " + most), std::string::npos) << usage;
}

// --help is the usage, then the keys and the mouse from the window's table,
// one line each in two columns: names and what they do, aligned with the
// options' descriptions.
TEST(Options, HelpListsTheKeysAndTheMouseFromTheTable) {
    const std::string help = help_text();
    const std::string usage = usage_text();
    // An assertion that ends the test, since the next step cuts off usage.size() characters and
    // would cut in the wrong place if the help did not start with the usage.
    ASSERT_EQ(help.rfind(usage, 0), 0u) << "the usage first";
    std::istringstream rest(help.substr(usage.size()));
    std::string line;
    std::vector<HelpLine> keys, mouse;
    // Null until a heading has been read; an entry before the first heading ends the test instead
    // of being stored through a null pointer.
    std::vector<HelpLine>* section = nullptr;
    // 0 stands for not known yet. A real column cannot be 0, as two spaces of indent and at least
    // two more come before the description.
    std::size_t column = 0;
    while (std::getline(rest, line)) {
        if (line.empty()) continue;
        if (line == "Keys:" || line == "Mouse:") {
            section = line == "Keys:" ? &keys : &mouse;
            continue;
        }
        ASSERT_NE(section, nullptr) << line;
        ASSERT_EQ(line.rfind("  ", 0), 0u) << line;
        // Two spaces at least between the columns, the same column throughout.
        const std::size_t gap = line.find("  ", 2);
        // Names may hold single spaces, so the search is for two in a row. In "  r, Home" followed
        // by padding, the space after the comma is passed over and the gap starts behind Home,
        // which leaves "r, Home" as the names.
        ASSERT_NE(gap, std::string::npos) << line;
        const std::size_t at = line.find_first_not_of(' ', gap);
        // The first entry sets the column and later ones, under either heading, are compared with
        // it.
        if (column == 0) column = at;
        EXPECT_EQ(at, column) << line;
        section->push_back({line.substr(2, gap - 2), line.substr(at)});
    }
    // The offset of the first option description within its line of the usage: its position minus
    // that of the line break before it, minus 1. With the break at 40 and the text at 60 the
    // column is 19.
    EXPECT_EQ(column,
              usage.find("show this help") - usage.rfind('\n', usage.find("show this help")) - 1)
        << "aligned with the options";
    auto same = [](const std::vector<HelpLine>& a, const std::vector<HelpLine>& b) {
        // Sizes are compared first, so the loop can index both lists with i; the order of the
        // entries counts too.
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].names != b[i].names || a[i].description != b[i].description) return false;
        return true;
    };
    EXPECT_TRUE(same(keys, key_help())) << help;
    EXPECT_TRUE(same(mouse, mouse_help())) << help;
    // One line is spelled out in full, because the comparisons above would still pass if the entry
    // vanished from the table and the help together.
    EXPECT_NE(help.find("  r, Home          show the whole file again\n"), std::string::npos)
        << help;
}

// The columns of a table and seconds since 1970.
// The start view and --csv: each end as the caller receives it.
TEST(Options, StartViewAndCsv) {
    // 2024-01-05T10:00:00 in seconds since 1970, taken as written.
    const double jan5 = 19727.0 * 86400 + 10 * 3600;
    const std::optional<double> none;
    // An end that was not asked for is an empty optional, so a row can tell --from 0 from no
    // --from at all. The time rows show how forms relate: 11:00 at offset +01:00 is 10:00 and
    // gives jan5, a date alone means its midnight and so jan5 - 36000, and a time without a date
    // counts from 0, making 10:00 equal to 36000. In 05.01.2024 the day comes first.
    struct Case {
        std::vector<std::string> args;
        std::optional<double> from, to, low, high;
        std::optional<std::string> csv;
    } cases[] = {
        {{}, none, none, none, none, std::nullopt},
        {{"--from", "1.5"}, 1.5, none, none, none, std::nullopt},
        {{"--to=-2e3"}, none, -2000.0, none, none, std::nullopt},
        {{"--from", "-10", "--to", "+.5"}, -10.0, 0.5, none, none, std::nullopt},
        {{"--from", "5.", "--from", "1"}, 1.0, none, none, none, std::nullopt}, // the last counts
        {{"--from", "2024-01-05 10:00:00"}, jan5, none, none, none, std::nullopt},
        {{"--from", "2024-01-05T10:00:00.125"}, jan5 + 0.125, none, none, none, std::nullopt},
        {{"--to", "2024-01-05T11:00:00+01:00"}, none, jan5, none, none, std::nullopt},
        {{"--to", "2024-01-05"}, none, jan5 - 36000, none, none, std::nullopt},
        {{"--to", "05.01.2024 10:00"}, none, jan5, none, none, std::nullopt},
        {{"--to", "Jan 5 2024 10:00:00"}, none, jan5, none, none, std::nullopt},
        {{"--from", "10:00", "--to", "10:00:01.5"}, 36000.0, 36001.5, none, none, std::nullopt},
        {{"--values", "-1.5:2"}, none, none, -1.5, 2.0, std::nullopt},
        {{"--values", "-1:"}, none, none, -1.0, none, std::nullopt},
        {{"--values=:1e3"}, none, none, none, 1000.0, std::nullopt},
        {{"--csv", "out.csv", "--from", "0"}, 0.0, none, none, none, "out.csv"},
        {{"run.dat", "--csv=-x.csv"}, none, none, none, none, "-x.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        const Options o = parse(c.args);
        EXPECT_EQ(o.action, Action::show);
        // Exact comparison of doubles works here because the fractions used, such as .5 and .125,
        // have exact binary forms.
        EXPECT_EQ(o.from, c.from);
        EXPECT_EQ(o.to, c.to);
        EXPECT_EQ(o.values_low, c.low);
        EXPECT_EQ(o.values_high, c.high);
        EXPECT_EQ(o.csv, c.csv);
        const StartView view = start_view(o);
        // The optionals are tested for presence and not for value, so --from 0 counts as asked. A
        // row with just --csv expects false: writing a CSV file does not by itself ask for a view.
        EXPECT_EQ(view.asked(), c.from || c.to || c.low || c.high);
    }
    // --scales: one value range for both graphs, or one for each.
    for (const auto& [arg, own] : {std::pair{"--scales=own", true}, {"--scales=shared", false}}) {
        const Options o = parse({arg});
        EXPECT_EQ(o.action, Action::show);
        // Three states are kept apart: own is true, shared is a present false, and without the
        // option there is no value. That is why shared also counts as asked in the next check.
        EXPECT_EQ(o.own_scales, std::optional<bool>(own));
        EXPECT_TRUE(start_view(o).asked());
    }
    EXPECT_EQ(parse({}).own_scales, std::nullopt);
    // --log: a logarithmic value axis at the start.
    EXPECT_TRUE(parse({"--log"}).log && start_view(parse({"--log"})).logarithmic);
    EXPECT_TRUE(start_view(parse({"--log"})).asked());
    // Guards the default: with no arguments the axis is not logarithmic and no start view is asked
    // for.
    EXPECT_FALSE(parse({}).log || start_view(parse({})).asked());
    EXPECT_EQ(parse({"--log=2"}).error, "tavo: option '--log' takes no argument");
}

TEST(Options, ColumnsAndEpoch) {
    // Columns stay strings as typed, whether numbers or header names, and are split at commas
    // alone, so "Kanal A" keeps its space. With two entries there is one channel and second is
    // empty; without --columns all three are empty.
    const struct {
        std::vector<std::string> args;
        std::string time, first, second;
        bool epoch;
    } cases[] = {
        {{"--columns", "1,2,3", "a.csv"}, "1", "2", "3", false},
        {{"--columns=time,CH1"}, "time", "CH1", "", false},
        {{"--columns", "Zeit,Kanal A,Kanal B"}, "Zeit", "Kanal A", "Kanal B", false},
        {{"--epoch"}, "", "", "", true},
        {{"--epoch", "--columns", "2,3"}, "2", "3", "", true},
    };
    for (const auto& c : cases) {
        const Options o = parse(c.args);
        // Ends the test at the first row that does not parse, with the parser's own message as the
        // explanation.
        ASSERT_EQ(o.action, Action::show) << o.error;
        EXPECT_EQ(o.columns.time, c.time);
        EXPECT_EQ(o.columns.first, c.first);
        EXPECT_EQ(o.columns.second, c.second);
        EXPECT_EQ(o.epoch, c.epoch);
    }
    const std::string expected =
        "': expected the time and one or two channels, such as 1,2,3 or time,CH1";
    // Refused are one entry, four entries and an empty entry at any place. "1,2," is not read as a
    // time and one channel: its trailing comma opens an empty third entry.
    for (const std::string bad : {"1", "1,2,3,4", ",2", "1,,3", "1,2,", ""}) {
        const Options o = parse({"--columns", bad});
        EXPECT_EQ(o.action, Action::error) << bad;
        EXPECT_EQ(o.error, "tavo: bad columns '" + bad + expected) << bad;
    }
    EXPECT_EQ(parse({"--epoch=1"}).error, "tavo: option '--epoch' takes no argument");
}

} // namespace
