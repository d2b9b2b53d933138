/*
 * Checks the exact text Console prints, down to the line break. A table pairs a lambda that calls
 * one method with the output expected from it, and a single loop runs the rows against one shared
 * Console. Standard output is compared for each row, standard error for the window row.
 */
#include "app/Console.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Every line the program says, word for word.
TEST(Console, SaysEachLineInTheProgramsWords) {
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
         "hide a graph, q quits.\n"},
    };
    for (const auto& c : cases) {
        // Capture has to start before the call and be taken back in the same round, since gtest
        // allows one capture per stream at a time.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        c.say();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.name;
        // The name is a plain char pointer, so it is wrapped in a string to compare the text and
        // not the addresses. This row's SDL detail goes to standard error, apart from the message.
        if (std::string(c.name) == "window") {
            EXPECT_EQ(err, "SDL: no mode\n");
        }
    }
}

} // namespace
