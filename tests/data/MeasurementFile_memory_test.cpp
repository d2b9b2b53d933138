#include "data/MeasurementFile.h"

#include "data/ReservedMemory.h"

#include "files.h"
#include "support/sanitizers.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

// Reading and following under memory limits (ulimit -d and -v): no
// allocation that fails ends the program, and what the text holds never
// makes the reading need more than a few longest lines.

namespace {

using namespace test_files;
using Reason = ReadStop::Reason;

// A figure of /proc/self/status in bytes ("VmData:", "VmSize:").
std::size_t status_bytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string name;
    std::size_t kib = 0;
    while (status >> name) {
        if (name == field && status >> kib) return kib * 1024;
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

// Runs `body` in a child process whose `resource` (RLIMIT_DATA or RLIMIT_AS)
// is limited to what it uses now and `headroom` bytes more; the child's exit
// code, or 128 and the signal that ended it.
int limited(int resource, std::size_t headroom, const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        const std::size_t used = status_bytes(resource == RLIMIT_AS ? "VmSize:" : "VmData:");
        const rlimit limit{used + headroom, used + headroom};
        if (used == 0 || setrlimit(resource, &limit) != 0) _exit(100);
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Exit codes of the children: what went wrong.
enum Outcome { as_expected = 0, not_read = 1, wrong_samples = 2, wrong_stop = 3 };

struct Limit {
    const char* name;
    int resource;
    std::size_t headroom;
    bool parallel;
};

#define SKIP_UNDER_SANITIZERS()                                                                    \
    do {                                                                                           \
        if (sanitized) GTEST_SKIP() << "a sanitizer's own memory does not fit a limit";            \
    } while (false)

#if defined(TAVO_ADDRESS_SANITIZER) || defined(TAVO_THREAD_SANITIZER)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// The text of a line is gathered in memory before it is handed on, up to
// the longest line: where that memory is refused, reading stops with
// out_of_memory at that line, and the samples before it stay. On two
// threads the other one may be refused first, at a line before. (The line
// is 60 MiB of white space: read whole, it would add nothing.)
TEST(MemoryLimits, AnAllocationThatFailsStopsReadingAtItsLine) {
    SKIP_UNDER_SANITIZERS();
    TempFolder folder;
    const std::string path = folder.file("TAVO.DAT");
    std::string text = "t a b\n";
    for (int i = 0; i < 2000; ++i) text += std::to_string(i) + " 1 2\n";
    write_file(path, text + std::string(std::size_t{60} << 20, ' ') + "\n5 5 5\n");
    // The 2000 samples need a few MiB, the line 60 MiB and more.
    constexpr std::size_t headroom = std::size_t{32} << 20;
    const Limit limits[] = {{"data, one thread", RLIMIT_DATA, headroom, false},
                            {"data, two threads", RLIMIT_DATA, headroom, true},
                            {"address space, one thread", RLIMIT_AS, headroom, false},
                            {"address space, two threads", RLIMIT_AS, headroom, true}};
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(limited(l.resource, l.headroom,
                          [&] {
                              ReadOptions o;
                              o.max_samples = 100000;
                              o.block_bytes = 64 << 10;
                              o.longest_line = std::size_t{64} << 20;
                              o.parallel_from = l.parallel ? 0 : UINT64_MAX;
                              MeasurementFile f(path, o);
                              if (!f.open() || !f.read()) return not_read;
                              const std::vector<Sample> got = samples_of(f);
                              const long long line = f.stop().line;
                              // On two threads the other may be refused first, at a block before.
                              if (f.stop().reason != Reason::out_of_memory || line > 2002 ||
                                  (!l.parallel && line != 2002) || line < 2)
                                  return wrong_stop;
                              if (got.size() != static_cast<std::size_t>(line - 2))
                                  return wrong_samples;
                              for (std::size_t i = 0; i < got.size(); ++i)
                                  if (got[i] != Sample{static_cast<double>(i), 1, 2})
                                      return wrong_samples;
                              return as_expected;
                          }),
                  as_expected);
    }
}

// A number of 64 MiB of digits is scanned a piece at a time: reading it
// needs a few longest lines of memory (under 128 MiB on two threads, where
// the number carried whole needs twice that), not the number's size or more.
TEST(MemoryLimits, ANumberOfManyMegabytesNeedsBoundedMemory) {
    SKIP_UNDER_SANITIZERS();
    TempFolder folder;
    const std::string path = folder.file("TAVO.DAT");
    {
        std::ofstream out(path, std::ios::binary);
        out << "t a b\n0 1 2\n1 ";
        const std::string digits(1 << 20, '1');
        for (int i = 0; i < 64; ++i) out << digits;
        out << " 3\n4 5 6\n";
    }
    for (const bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "two threads" : "one thread");
        EXPECT_EQ(limited(RLIMIT_DATA, std::size_t{128} << 20,
                          [&] {
                              ReadOptions o;
                              o.max_samples = 16;
                              o.parallel_from = parallel ? 0 : UINT64_MAX;
                              MeasurementFile f(path, o);
                              if (!f.open() || !f.read()) return not_read;
                              if (samples_of(f) != std::vector<Sample>{{0, 1, 2}})
                                  return wrong_samples;
                              if (f.stop().reason != Reason::out_of_range || f.stop().line != 3)
                                  return wrong_stop;
                              return as_expected;
                          }),
                  as_expected);
    }
}

// Following reads at most one longest line past the last line end, however
// far the unfinished line runs: 2 TB of holes or 20 MiB of digits stop it
// with line_too_long within a limit of 48 MiB.
TEST(MemoryLimits, FollowingALineWithoutEndNeedsBoundedMemory) {
    SKIP_UNDER_SANITIZERS();
    TempFolder folder;
    const std::string path = folder.file("TAVO.DAT");
    const struct {
        const char* name;
        std::function<void()> grow;
    } cases[] = {{"2 TB of holes",
                  [&] { [[maybe_unused]] int r = truncate(path.c_str(), 2'000'000'000'000); }},
                 {"20 MiB of digits", [&] { append_file(path, std::string(20 << 20, '1')); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(path, "t a b\n0 0 0\n1 1 1\n");
        MeasurementFile f(path);
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.read());
        c.grow();
        EXPECT_EQ(limited(RLIMIT_AS, std::size_t{48} << 20,
                          [&] {
                              if (f.follow() != MeasurementFile::Change::grown) return not_read;
                              if (samples_of(f).size() != 2) return wrong_samples;
                              if (f.stop().reason != Reason::line_too_long || f.stop().line != 4)
                                  return wrong_stop;
                              return as_expected;
                          }),
                  as_expected);
    }
}

// Under a data limit (ulimit -d) the sample arrays get a share of the room
// left: all but a margin for the window where it is large, half of it where
// it is small, a quarter where it is smaller still, never nothing.
TEST(MemoryLimits, TheBudgetIsAShareOfTheRoomUnderALimit) {
    SKIP_UNDER_SANITIZERS();
    constexpr std::size_t MiB = std::size_t{1} << 20;
    const struct {
        std::size_t room;
        std::size_t least, most; // of the budget
    } cases[] = {
        {64 * MiB, 12 * MiB, 16 * MiB},   {120 * MiB, 26 * MiB, 30 * MiB},
        {160 * MiB, 60 * MiB, 64 * MiB}, // less the least margin, 96 MiB
        {200 * MiB, 96 * MiB, 100 * MiB}, {1024 * MiB, 760 * MiB, 768 * MiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room / MiB);
        EXPECT_EQ(limited(RLIMIT_DATA, c.room,
                          [&] {
                              const std::size_t budget = memory_budget();
                              return budget >= c.least && budget <= c.most ? as_expected
                                                                           : wrong_samples;
                          }),
                  as_expected);
    }
}

// A file whose samples fit a small data limit is read whole: its samples
// take some 3 MB of the 150 MiB left, less than the window's margin.
TEST(MemoryLimits, TheSamplesThatFitASmallLimitAreRead) {
    SKIP_UNDER_SANITIZERS();
    TempFolder folder;
    const std::string path = folder.file("TAVO.DAT");
    {
        std::ofstream out(path, std::ios::binary);
        out << "t a b\n";
        for (int i = 0; i < 200'000; ++i) out << i << ' ' << i % 7 << ' ' << -i % 5 << '\n';
    }
    EXPECT_EQ(limited(RLIMIT_DATA, std::size_t{150} << 20,
                      [&] {
                          MeasurementFile f(path);
                          if (!f.open() || !f.read()) return not_read;
                          if (f.stop().reason != Reason::none) return wrong_stop;
                          return samples_of(f).size() == 200'000 ? as_expected : wrong_samples;
                      }),
              as_expected);
}

// The memory available is budgeted by what a sample costs: times on a grid
// take none, so that twice the samples fit, and a file whose times leave the
// grid where they no longer fit written out stops there, short of memory,
// with every sample before kept. (20 MiB for the samples: 2.4M of them on
// the grid, 1.2M with their times.)
TEST(MemoryLimits, TimesOnAGridLeaveRoomForTwiceTheSamples) {
    SKIP_UNDER_SANITIZERS();
    TempFolder folder;
    const std::string path = folder.file("TAVO.DAT");
    constexpr std::size_t rows = 1'800'000;
    // A room below the window's least margin: the samples get a quarter, 20 MiB.
    constexpr std::size_t room = std::size_t{80} << 20;
    const struct {
        const char* name;
        std::size_t leaves_at; // the first row off the grid; rows: none
        bool all_read;
    } cases[] = {{"on the grid", rows, true},
                 {"off it from the start", 1, false},
                 {"off it beyond what fits written out", 1'500'000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "t a b\n";
        text.reserve(rows * 16);
        const auto time_of = [&](std::size_t k) {
            return static_cast<double>(k) + (k >= c.leaves_at && k % 2 == 1 ? 0.25 : 0.0);
        };
        for (std::size_t k = 0; k < rows; ++k) {
            char line[48];
            std::snprintf(line, sizeof line, "%.2f 1 2\n", time_of(k));
            text += line;
        }
        write_file(path, text);
        for (const bool parallel : {false, true}) {
            SCOPED_TRACE(parallel ? "in blocks" : "one thread");
            EXPECT_EQ(limited(RLIMIT_DATA, room,
                              [&] {
                                  ReadOptions o;
                                  o.parallel_from = parallel ? 0 : UINT64_MAX;
                                  o.block_bytes = 256 << 10; // blocks in flight fit beside
                                  MeasurementFile f(path, o);
                                  if (!f.open() || !f.read()) return not_read;
                                  const Samples& s = *f.samples();
                                  const bool stopped = f.stop().reason == Reason::out_of_memory;
                                  if (stopped == c.all_read) return wrong_stop;
                                  if ((s.size() == rows) != c.all_read) return wrong_samples;
                                  // Those read: 1.2M written out, or up to where the
                                  // grid was left.
                                  const std::size_t least =
                                      c.leaves_at < 1'000'000 ? 1'000'000 : c.leaves_at - 300'000;
                                  if (s.size() < std::min(rows, least) ||
                                      s.size() > std::max(c.leaves_at, std::size_t{1'300'000}))
                                      return wrong_samples;
                                  for (std::size_t k = 0; k < s.size(); ++k)
                                      if (s.times()[k] != time_of(k) || s.first()[k] != 1.0f)
                                          return wrong_samples;
                                  return as_expected;
                              }),
                      as_expected);
        }
    }
}

} // namespace
