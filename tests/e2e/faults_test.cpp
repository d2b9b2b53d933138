#include "chart_picture.h"
#include "sdl_layer.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

bool shows(const Screenshot& s, bool a, bool b) {
    return (s.at(800, 479) == color_a) == a && (s.at(800, 239) == color_b) == b;
}
bool shows_both(const Screenshot& s) {
    return shows(s, true, true);
}

int occurrences(const std::string& text, const std::string& word) {
    int n = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

// Generous: the machine is slow and shared.
constexpr double seconds = 120;

struct Closing {
    const char* name;
    long samples;       // 0: the small predictable file, else a generated one
    bool after_picture; // close once the chart is on screen, else at once
    const char* keys;   // each letter typed as one key just before closing
};

// However far the program has got, closing the window ends it cleanly:
// "Goodbye!" once, exit code 0.
TEST(Faults, ClosingTheWindowAtAnyMoment) {
    const Closing cases[] = {
        {"right after a", 0, true, "a"},
        {"while redraws of a big chart are queued", 2'000'000, true, "aba"},
        {"while a big file is still loading", 10'000'000, false, ""},
    };
    XServer x;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TavoRun::Options options;
        if (c.samples > 0) {
            const std::string samples = std::to_string(c.samples);
            options.prepare = [samples](const std::string& folder) {
                ASSERT_EQ(
                    run(make_measurement_binary() + " " + samples + " " + folder + "/TAVO.DAT"), 0);
            };
        }
        TavoRun tavo(x, c.samples > 0 ? std::nullopt : std::optional<std::string>(predictable),
                     options);
        ASSERT_NE(tavo.wait_for_window(seconds), 0u);
        if (c.after_picture) {
            ASSERT_TRUE(legend_drawn(tavo.wait_for_picture(legend_drawn, seconds)));
        }
        for (const char* k = c.keys; *k; ++k) tavo.key(std::string(1, *k));
        tavo.close_window();
        EXPECT_EQ(tavo.wait_exit(seconds), 0);
        EXPECT_EQ(tavo.out(), banner + "Goodbye!\n");
        EXPECT_EQ(tavo.err().find("ERROR"), std::string::npos) << tavo.err();
    }
}

// The CPU time that all threads of a process have used so far, in clock ticks.
long cpu_ticks(pid_t pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    // After the name in parentheses (which may hold spaces): state is field 3,
    // utime and stime fields 14 and 15.
    const auto after_name = stat.rfind(')');
    if (after_name == std::string::npos) return -1;
    std::istringstream fields(stat.substr(after_name + 2));
    std::string field;
    long ticks = 0;
    for (int n = 3; n <= 15 && fields >> field; ++n)
        if (n >= 14) ticks += std::stol(field);
    return ticks;
}

// Whether the process uses no CPU for a whole second within `seconds`.
bool becomes_idle(pid_t pid, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long before = cpu_ticks(pid);
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long now = cpu_ticks(pid);
        if (now == before) return true;
        before = now;
    }
    return false;
}

// q and SIGTERM end the program at once on the largest window, idle or while
// a drawing that would take minutes runs beside it, whatever the order of
// the times: where they jump back and forth at every sample, every join
// crosses 16383 pixels. The window goes with the program.
//
// The time to the end is a benchmark's to measure (bench/quit_latency: some
// 20 ms on two cores, xdotool's start included, where closing the window and
// giving its memory back took 200 to 320 ms before). The bound is what a user
// may wait, 100 ms, with 50 ms more for xdotool's start and the harness's
// 10 ms look at the process: six times what it takes, less than the old
// teardown alone.
TEST(Faults, QuitAtOnceOnTheLargestWindowIdleOrDrawing) {
    const struct {
        const char* name;
        std::function<void(TavoRun&)> quit;
    } ways[] = {
        {"q", [](TavoRun& t) { t.key("q"); }},
        {"SIGTERM", [](TavoRun& t) { t.signal(SIGTERM); }},
    };
    const struct {
        const char* name;
        const char* options; // of the generator; nullptr: the small predictable file
    } states[] = {
        {"drawing, times back and forth", " 1 back-and-forth"},
        {"drawing, times in order", ""},
        {"idle", nullptr},
    };
    XServer x;
    for (const auto& state : states) {
        for (const auto& c : ways) {
            SCOPED_TRACE(std::string(c.name) + ", " + state.name);
            const bool idle = state.options == nullptr;
            const std::string generator_options = idle ? "" : state.options;
            // A machine busy with other work may hold one attempt up; the
            // teardown of before fails every one.
            for (int attempt = 0; attempt < 2; ++attempt) {
                TavoRun::Options options{.args = {"--size", "16383x16383"}};
                if (!idle)
                    options.prepare = [&](const std::string& folder) {
                        ASSERT_EQ(run(make_measurement_binary() + " 2000000 " + folder +
                                      "/TAVO.DAT" + generator_options),
                                  0);
                    };
                TavoRun tavo(x, idle ? std::optional<std::string>(predictable) : std::nullopt,
                             options);
                const XWindow window = tavo.wait_for_window(seconds);
                ASSERT_NE(window, 0u);
                if (idle)
                    ASSERT_TRUE(becomes_idle(tavo.pid(), seconds))
                        << "the first drawing never ends";
                else
                    // Read in a fraction of that: the drawing is on its way.
                    std::this_thread::sleep_for(std::chrono::seconds(3));
                const auto asked = std::chrono::steady_clock::now();
                c.quit(tavo);
                EXPECT_EQ(tavo.wait_exit(15), 0);
                const std::chrono::duration<double, std::milli> took =
                    std::chrono::steady_clock::now() - asked;
                // The compatibility layer shows a screen this large through SDL
                // 2's renderer, which holds the program up for about half a
                // second at a time, idle too: a second there.
                const double bound = on_compatibility_layer() ? 1000 : 150;
                if (took.count() >= bound && attempt == 0) continue; // once more
                EXPECT_LT(took.count(), bound) << "milliseconds from the ask to the end";
                EXPECT_EQ(tavo.out(), banner + "Goodbye!\n");
                EXPECT_EQ(tavo.err().find("ERROR"), std::string::npos) << tavo.err();
                // The X server closes what the program left to it.
                const std::string exists =
                    "getwindowname " + std::to_string(window) + " >/dev/null 2>&1";
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (tavo.xdotool(exists) == 0 && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                EXPECT_NE(tavo.xdotool(exists), 0) << "the window stays on the display";
                break;
            }
        }
    }
}

// s pressed while the first chart is read and drawn saves that chart once it
// is there, not a picture of nothing.
TEST(Faults, SaveDuringTheFirstDrawingSavesTheChart) {
    XServer x;
    TavoRun tavo(x, std::nullopt, {.prepare = [](const std::string& folder) {
                     ASSERT_EQ(run(make_measurement_binary() + " 3000000 " + folder +
                                   "/TAVO.DAT 1 back-and-forth"),
                               0);
                 }});
    ASSERT_NE(tavo.wait_for_window(seconds), 0u);
    tavo.key("s");
    ASSERT_TRUE(legend_drawn(tavo.wait_for_picture(legend_drawn, seconds)));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (tavo.out().find("Saved") == std::string::npos &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    tavo.key("q");
    EXPECT_EQ(tavo.wait_exit(seconds), 0);
    EXPECT_EQ(tavo.out(), banner + "Saved TAVO-1.png\nGoodbye!\n");
    const Screenshot saved = png_pixels(tavo.folder() + "/TAVO-1.png");
    EXPECT_TRUE(legend_drawn(saved));
    EXPECT_GT(graph_pixels(saved, color_a), 10000) << "the graphs, not only the legend";
    EXPECT_GT(graph_pixels(saved, color_b), 10000);
}

// Waits until the window shows `done` and then keeps showing it for
// `stable_seconds`: the storm's states recur, so one matching picture does not
// prove that the last key has been handled.
Screenshot settled_picture(TavoRun& tavo, const std::function<bool(const Screenshot&)>& done,
                           double stable_seconds, double timeout) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(timeout);
    Screenshot s;
    while (Clock::now() < end) {
        const double left = std::chrono::duration<double>(end - Clock::now()).count();
        s = tavo.wait_for_picture(done, left);
        if (!done(s)) return s;
        const auto since = Clock::now();
        while (done(s) && Clock::now() - since < std::chrono::duration<double>(stable_seconds)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            s = tavo.screenshot();
        }
        if (done(s)) return s;
    }
    return s;
}

// Types `pairs` times a and b, then a once more, a press every 8 ms, and
// waits for the picture that the parity predicts: a pressed an odd number of
// times (hidden), b an even number (shown). Every press must count; q then
// ends the program as usual. 125 presses a second is beyond any keyboard's
// repeat. Faster would test SDL, not the program: SDL 1.2 takes a release
// and a press of one key within 2 ms for the key's own repeat (a comes back
// two presses later), and holds at most 127 events between two looks at the
// display.
void key_storm(int pairs) {
    XServer x;
    TavoRun tavo(x, predictable);
    const XWindow window = tavo.wait_for_window(seconds);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(shows_both(tavo.wait_for_picture(shows_both, seconds)));

    std::string keys;
    for (int i = 0; i < pairs; ++i) keys += " a b";
    keys += " a";
    ASSERT_EQ(run("DISPLAY=" + x.name() + " xdotool windowfocus --sync " + std::to_string(window) +
                  " key --clearmodifiers --delay 8" + keys),
              0);

    auto final_state = [](const Screenshot& s) { return shows(s, false, true); };
    const Screenshot s = settled_picture(tavo, final_state, 3, seconds);
    EXPECT_TRUE(final_state(s)) << "shown: a " << (s.at(800, 479) == color_a) << ", b "
                                << (s.at(800, 239) == color_b);
    if (!final_state(s))
        s.save_png(picture_path("faults_key_storm_" + std::to_string(pairs) + ".png"));

    tavo.key("q");
    EXPECT_EQ(tavo.wait_exit(seconds), 0);
    EXPECT_EQ(occurrences(tavo.out(), "Goodbye!"), 1);
    EXPECT_EQ(tavo.out(), banner + "Goodbye!\n");
    EXPECT_EQ(tavo.err().find("ERROR"), std::string::npos) << tavo.err();
}

// 41 presses and their releases: fewer events than the media layer's event
// queue holds (127), however long the redraws take.
TEST(Faults, KeyStormThatFitsTheEventQueue) {
    key_storm(20);
}

// 601 presses: while a redraw runs, more presses and releases arrive than the
// event queue holds, and every one of them must still count.
TEST(Faults, KeyStormOfHundredsOfPresses) {
    key_storm(300);
}

// A temporary folder of the test's own, removed with everything in it.
struct TempFolder {
    std::string path;
    TempFolder() {
        char pattern[] = "/tmp/tavo-e2e-fonts-XXXXXX";
        if (mkdtemp(pattern)) path = pattern;
    }
    ~TempFolder() {
        if (!path.empty()) run("rm -rf '" + path + "'");
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

// Without a font the chart cannot be drawn: one line naming what is missing
// (the family when fontconfig found nothing, else the file), exit code 1.
TEST(Faults, MissingFontEndsWithCode1) {
    // A configuration whose one font folder holds a copy of the system's best
    // match for Verdana, cached with fc-cache and then emptied in place: the
    // folder's time does not change, so fontconfig trusts its cache and still
    // names the file, which cannot be opened as a font any more.
    TempFolder broken;
    ASSERT_FALSE(broken.path.empty());
    const std::string conf = broken.path + "/fonts.conf", font = broken.path + "/fonts/broken.ttf";
    ASSERT_TRUE(std::filesystem::create_directory(broken.path + "/fonts"));
    ASSERT_EQ(run("cp \"$(fc-match -f '%{file}' Verdana)\" '" + font + "'"), 0);
    std::ofstream(conf) << "<fontconfig><dir>" << broken.path << "/fonts</dir><cachedir>"
                        << broken.path << "/cache</cachedir></fontconfig>\n";
    ASSERT_EQ(run("FONTCONFIG_FILE='" + conf + "' fc-cache '" + broken.path + "/fonts'"), 0);
    std::ofstream(font, std::ios::trunc).flush();

    struct Case {
        const char* name;
        std::string config;
        std::string message;
    };
    const Case cases[] = {
        {"fontconfig finds no font",
         std::string(TAVO_SOURCE_DIR) + "/tests/fixtures/text_no_fonts.conf",
         "Failed to open font: Verdana!"},
        {"the font file found cannot be opened", conf, "Failed to open font: " + font + "!"},
    };
    XServer x;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TavoRun tavo(x, predictable, {.env = {"FONTCONFIG_FILE=" + c.config}});
        EXPECT_EQ(tavo.wait_exit(seconds), 1);
        EXPECT_EQ(tavo.out(), banner + c.message + "\n");
        EXPECT_EQ(tavo.err().find("ERROR"), std::string::npos) << tavo.err();
    }
}

// Under a small limit of open files (ulimit -n), each step that needs a
// descriptor (the file, the display, the fonts, the picture) fails as such:
// "Too many open files", never a read that failed, another font or no
// display; and SIGTERM still ends the window, at any limit. A limit that is
// not small lets everything work.
TEST(Faults, TooFewDescriptors) {
    struct Case {
        int limit;
        bool png;
        bool works; // must work: else it may, or must say why not
    };
    std::vector<Case> cases;
    for (int limit = 4; limit <= 13; ++limit) cases.push_back({limit, true, false});
    for (int limit = 5; limit <= 14; ++limit) cases.push_back({limit, false, false});
    cases.push_back({256, true, true});
    cases.push_back({256, false, true});
    XServer x;
    bool said_why[2] = {false, false};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + (c.png ? " --png" : " window"));
        // Descriptors that the test's own runner left open are closed first,
        // as a shell started afresh has none.
        const std::string limit =
            "for fd in $(seq 3 20); do eval \"exec $fd>&-\"; done; ulimit -n " +
            std::to_string(c.limit);
        TavoRun tavo(x, predictable,
                     {.args = c.png ? std::vector<std::string>{"--png", "chart.png"}
                                    : std::vector<std::string>{},
                      .wrapper = {"bash", "-c", limit + " && exec \"$0\" \"$@\""},
                      .display = !c.png});
        if (!c.png) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            tavo.signal(SIGTERM);
        }
        const std::optional<int> code = tavo.wait_exit(seconds);
        ASSERT_TRUE(code.has_value()) << "no end";
        const std::string out = tavo.out();
        const std::string done = c.png ? "Saved chart.png\n" : "Goodbye!\n";
        if (*code == 0) {
            EXPECT_EQ(out.substr(out.size() - std::min(out.size(), done.size())), done) << out;
        } else {
            EXPECT_FALSE(c.works) << out << tavo.err();
            EXPECT_EQ(*code, 1) << out;
            EXPECT_NE((out + tavo.err()).find("Too many open files"), std::string::npos)
                << out << tavo.err();
            EXPECT_EQ(out.find("Failed to read"), std::string::npos) << out;
            EXPECT_EQ(out.find("font: /"), std::string::npos) << out;
            EXPECT_EQ(out.find("Verdana"), std::string::npos) << out;
            said_why[c.png] = true;
        }
    }
    EXPECT_TRUE(said_why[0] && said_why[1]) << "the smallest limits must fail";
}

} // namespace
