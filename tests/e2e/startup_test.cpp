/*
 * Each test runs the program on its own X server and checks its ending: exit code 1 with a failure
 * line, or 0 with "Goodbye!", after the banner. Keys and closing wait for the window, which must
 * exist to receive them.
 */
#include "chart_picture.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string small_file = "t V1 V2\n0 0.5 -1.25\n0.5 0.75 -1\n1 1.5 -0.5\n";

TEST(Startup, MissingFileFailsAfterTheBannerWithCode1) {
    XServer x;
    TavoRun tavo(x, std::nullopt);
    EXPECT_EQ(tavo.wait_exit(), 1);
    EXPECT_EQ(tavo.out(), banner + "Failed to read: TAVO.DAT!\n");
}

TEST(Startup, NoDisplayFailsAfterTheBannerWithCode1) {
    XServer x;
    // Naming x11 keeps SDL from falling back on another video driver that could start without this
    // display.
    TavoRun tavo(x, small_file, {.env = {"DISPLAY=:9999", "SDL_VIDEODRIVER=x11"}});
    EXPECT_EQ(tavo.wait_exit(), 1);
    EXPECT_EQ(tavo.out(), banner + "Failed to setup SDL!\n");
    // Searching back from position 0 matches only a prefix, so the reason after it may vary.
    EXPECT_EQ(tavo.err().rfind("SDL: ", 0), 0u) << tavo.err(); // with SDL's reason
}

TEST(Startup, WindowHasItsCaptionAndQuitsOnQ) {
    XServer x;
    TavoRun tavo(x, small_file);
    ASSERT_NE(tavo.wait_for_window(), 0u);
    EXPECT_EQ(tavo.caption(), "Tavo 2-build-unknown: TAVO.DAT");
    const Screenshot shot = tavo.screenshot();
    EXPECT_EQ(shot.w, 1024);
    EXPECT_EQ(shot.h, 640);
    tavo.key("q");
    EXPECT_EQ(tavo.wait_exit(), 0);
    EXPECT_EQ(tavo.out(), banner + "Goodbye!\n");
}

TEST(Startup, ClosingTheWindowSaysGoodbye) {
    XServer x;
    TavoRun tavo(x, small_file);
    ASSERT_NE(tavo.wait_for_window(), 0u);
    tavo.close_window();
    EXPECT_EQ(tavo.wait_exit(), 0);
    EXPECT_EQ(tavo.out(), banner + "Goodbye!\n");
}

TEST(Startup, OtherKeysChangeNothing) {
    XServer x;
    TavoRun tavo(x, small_file);
    ASSERT_NE(tavo.wait_for_window(), 0u);
    // Only output and exit code are checked, not the picture, which a and b may change.
    for (const char* k : {"x", "Return", "a", "b", "shift+a", "a", "b"}) tavo.key(k);
    tavo.key("q");
    EXPECT_EQ(tavo.wait_exit(), 0);
    EXPECT_EQ(tavo.out(), banner + "Goodbye!\n");
}

} // namespace
