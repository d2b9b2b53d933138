/*
 * Compares the program's console messages with their exact wording. One test calls the message
 * methods of a single Console, built with a data file's name, while stdout and stderr are
 * captured, so what counts is the text that reaches the streams. The other calls stop_line, which
 * needs no Console object and returns the text without a newline. Both walk a table, so a new
 * message is a new row.
 */
#include "app/Console.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Every line the program says, word for word.
TEST(Console, SaysEachLineInTheProgramsWords) {
    // The lambdas below hold this object by reference, so it has to outlive the table.
    Console console("data/run 1.dat");
    const struct {
        const char* name;
        std::function<void()> say;
        const char* out;
    } cases[] = {
        {"goodbye", [&] { console.goodbye(); }, "Goodbye!\n"},
        {"read failed", [&] { console.read_failed(); }, "Failed to read: data/run 1.dat!\n"},
        {"stop",
         [&] {
             console.stopped({ReadStop::Reason::out_of_range, 12});
         },
         "Stopped reading data/run 1.dat at line 12: number out of range\n"},
        {"no stop", [&] { console.stopped({}); }, ""},
        {"no samples", [&] { console.no_samples(); }, "No samples in data/run 1.dat\n"},
        {"saved",
         [&] {
             // An empty second member means the save worked; the next case puts an error text
             // there and gets the failure line.
             console.saved({"run 1-1.png", ""});
         },
         "Saved run 1-1.png\n"},
        {"not saved",
         [&] {
             console.saved({"run 1-1.png", "No space left on device"});
         },
         "Failed to save run 1-1.png: No space left on device\n"},
        {"font", [&] { console.font_failed("Verdana"); }, "Failed to open font: Verdana!\n"},
        {"window", [&] { console.setup_failed(Console::Setup::window, "no mode"); },
         "Failed to setup SDL window!\n"},
        {"banner", [&] { console.banner(); },
         "Tavo 2-build-unknown\nPlots a two-channel measurement file. Keys: a and b show or "
         "hide a graph, h lists every key, q quits.\n"},
    };
    for (const auto& c : cases) {
        // Both captures must be fetched again within the same round, because googletest allows one
        // capturer per stream at a time.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        c.say();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.name;
        // The detail given to setup_failed goes to stderr, apart from the general line on stdout.
        if (std::string(c.name) == "window") {
            EXPECT_EQ(err, "SDL: no mode\n");
        }
    }
}

TEST(Console, StopLinesNameTheFileAndLine) {
    using Reason = ReadStop::Reason;
    // A column and the offending text, when given, add the parenthesis. The last row passes length
    // 11 so that the string keeps its embedded NUL; CR, NUL, ESC and DEL each come out as a
    // question mark, while the two UTF-8 bytes C3 A9 pass unchanged.
    const struct {
        ReadStop stop;
        const char* text;
    } cases[] = {
        {{Reason::none, 0}, ""},
        {{Reason::not_a_number, 22}, "Stopped reading data/run 1.dat at line 22: not a number"},
        {{Reason::out_of_range, 3},
         "Stopped reading data/run 1.dat at line 3: number out of range"},
        {{Reason::incomplete_sample, 4},
         "Stopped reading data/run 1.dat at line 4: incomplete sample"},
        {{Reason::out_of_memory, 9}, "Stopped reading data/run 1.dat at line 9: out of memory"},
        {{Reason::not_a_number, 4, 1, "3x"},
         "Stopped reading data/run 1.dat at line 4: not a number (column 1: \"3x\")"},
        {{Reason::out_of_range, 12, 3, "1e39"},
         "Stopped reading data/run 1.dat at line 12: number out of range (column 3: \"1e39\")"},
        {{Reason::not_a_number, 7, 2, std::string("a\rb\0\x1B[2J\x7F\xC3\xA9", 11)},
         "Stopped reading data/run 1.dat at line 7: not a number (column 2: "
         "\"a?b??[2J?\xC3\xA9\")"},
    };
    for (const auto& c : cases) EXPECT_EQ(Console::stop_line(c.stop, "data/run 1.dat"), c.text);
}

} // namespace
