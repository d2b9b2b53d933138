#include "x_session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr std::uint32_t color_a = 0x7C48E8;
constexpr std::uint32_t color_b = 0x197900;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Pixels of a graph's colour outside the legend in the top-right corner.
bool graph_shown(const Screenshot& s, std::uint32_t color) {
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            if (s.at(x, y) == color && !(x >= 850 && y >= 570)) return true;
    return false;
}

// One whole session of the real program under memcheck: load the sample
// file, a, b, a, q. Any invalid access, use of an uninitialised value or
// definite leak (outside what valgrind.supp lists) makes valgrind exit 99.
TEST(Valgrind, WholeSessionHasNoMemoryErrorsOrLeaks) {
    if (run("command -v valgrind >/dev/null") != 0) GTEST_SKIP() << "valgrind is not installed";
    XServer x;
    const std::string source = TAVO_SOURCE_DIR;
    TavoRun tavo(x, read_file(source + "/examples/TAVO.DAT"),
                 {.wrapper = {"valgrind", "--error-exitcode=99", "--leak-check=full",
                              "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite",
                              "--suppressions=" + source + "/tests/e2e/valgrind.supp",
                              "--log-file=valgrind.log"}});
    constexpr double slow = 180; // seconds: memcheck runs the program many times slower
    ASSERT_NE(tavo.wait_for_window(slow), 0u);
    struct Step {
        const char* key;
        bool a, b;
    };
    const Step steps[] = {{nullptr, true, true}, {"a", false, true}, {"b", false, false},
                          {"a", true, false}};
    for (const auto& step : steps) {
        if (step.key) tavo.key(step.key);
        const Screenshot s = tavo.wait_for_picture(
            [&](const Screenshot& s) {
                return graph_shown(s, color_a) == step.a && graph_shown(s, color_b) == step.b;
            },
            slow);
        EXPECT_EQ(graph_shown(s, color_a), step.a) << (step.key ? step.key : "start");
        EXPECT_EQ(graph_shown(s, color_b), step.b) << (step.key ? step.key : "start");
    }
    tavo.key("q");
    const auto code = tavo.wait_exit(slow);
    const std::string log = read_file(tavo.folder() + "/valgrind.log");
    EXPECT_EQ(code, 0) << log;
    EXPECT_NE(log.find("ERROR SUMMARY: 0 errors"), std::string::npos) << log;
    EXPECT_NE(tavo.out().find("Goodbye!"), std::string::npos);
}

} // namespace
