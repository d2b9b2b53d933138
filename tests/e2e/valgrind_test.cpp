#include "chart_picture.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// One whole session of the real program under memcheck: load the sample
// file, a, b, a, q. Any invalid access, use of an uninitialised value or
// definite leak (outside what valgrind.supp lists) makes valgrind exit 99.
// Libraries that SDL unloads again (SDL 2 under the compatibility layer,
// Mesa's driver) keep their names in the stacks, so that the suppressions can
// name them. A system library's child process, forked only to run another
// program, is not the session: it stays out of the log.
TEST(Valgrind, WholeSessionHasNoMemoryErrorsOrLeaks) {
    if (run("command -v valgrind >/dev/null") != 0) GTEST_SKIP() << "valgrind is not installed";
    XServer x;
    const std::string source = TAVO_SOURCE_DIR;
    TavoRun tavo(x, read_source_file("examples/TAVO.DAT"),
                 {.wrapper = {"valgrind", "--error-exitcode=99", "--leak-check=full",
                              "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite",
                              "--keep-debuginfo=yes", "--child-silent-after-fork=yes",
                              "--suppressions=" + source + "/tests/e2e/valgrind.supp",
                              "--log-file=valgrind.log"}});
    constexpr double slow = 180; // seconds: memcheck runs the program many times slower
    ASSERT_NE(tavo.wait_for_window(slow), 0u);
    struct Step {
        const char* key;
        bool a, b;
    };
    const Step steps[] = {
        {nullptr, true, true}, {"a", false, true}, {"b", false, false}, {"a", true, false}};
    for (const auto& step : steps) {
        if (step.key) tavo.key(step.key);
        const Screenshot s = tavo.wait_for_picture(
            [&](const Screenshot& s) {
                return (graph_pixels(s, color_a) > 0) == step.a &&
                       (graph_pixels(s, color_b) > 0) == step.b;
            },
            slow);
        EXPECT_EQ(graph_pixels(s, color_a) > 0, step.a) << (step.key ? step.key : "start");
        EXPECT_EQ(graph_pixels(s, color_b) > 0, step.b) << (step.key ? step.key : "start");
    }
    tavo.key("q");
    const auto code = tavo.wait_exit(slow);
    const std::string log = read_file(tavo.folder() + "/valgrind.log");
    EXPECT_EQ(code, 0) << log;
    EXPECT_NE(log.find("ERROR SUMMARY: 0 errors"), std::string::npos) << log;
    EXPECT_NE(tavo.out().find("Goodbye!"), std::string::npos);
}

} // namespace
