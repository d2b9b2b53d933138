#include "data/MeasurementFile.h"

#include "files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

// Following never gives up while the file can come back: stops, files that
// go missing, turn into folders, pipes or devices, or are rewritten.

namespace {

using namespace test_files;
using Change = MeasurementFile::Change;
using Reason = ReadStop::Reason;

struct Step {
    const char* name;
    std::function<void(const std::string& path)> act;
    Change change;
    std::vector<Sample> samples; // all of them afterwards
    Reason reason = Reason::none;
    long long line = 0;
    int column = 0; // of a stop in a table
    std::size_t skipped = 0;
    TableLayout::Format format = TableLayout::Format::original;
};

void append(const std::string& text, const std::string& path) {
    append_file(path, text);
}
// Written anew in another file and renamed over it: a new inode.
void replace(const std::string& text, const std::string& path) {
    write_file(path + ".new", text);
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
}

// Reads `text` as the file at `path` and takes the steps, checking each.
void follow_steps(const std::string& path, const std::string& text, const std::vector<Step>& steps,
                  ReadOptions options = {}) {
    write_file(path, text);
    MeasurementFile f(path, options);
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.read());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.act) s.act(path);
        EXPECT_EQ(f.follow(), s.change);
        EXPECT_TRUE(same_samples(samples_of(f), s.samples));
        EXPECT_EQ(f.stop().reason, s.reason);
        EXPECT_EQ(f.stop().line, s.line);
        EXPECT_EQ(f.stop().column, s.column);
        EXPECT_EQ(f.skipped_rows(), s.skipped);
        EXPECT_EQ(f.layout().format, s.format);
        EXPECT_TRUE(f.followable()) << "the path is watched for good";
    }
}

using namespace std::placeholders;
auto appending(const std::string& text) {
    return std::bind(append, text, _1);
}
auto replacing(const std::string& text) {
    return std::bind(replace, text, _1);
}
auto cutting_to(off_t size) {
    return [size](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), size), 0); };
}

const std::string two = "t a b\n0 0 0\n1 1 1\n"; // 18 bytes
const std::vector<Sample> two_samples = {{0, 0, 0}, {1, 1, 1}};

// An unfinished line may grow up to the longest line; one byte more stops
// following, once, and nothing after it is read until the file is read again.
TEST(MeasurementFileFollowing, ALineLongerThanTheLongestStopsUntilTheFileIsReadAgain) {
    TempFolder folder;
    ReadOptions o;
    o.longest_line = 1000;
    const std::vector<Sample> three = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    follow_steps(
        folder.file("f.dat"), two,
        {
            {"1000 bytes without a line feed may still end", appending(std::string(1000, '1')),
             Change::none, two_samples},
            {"one more is too long", appending("1"), Change::grown, two_samples,
             Reason::line_too_long, 4},
            {"what follows is not read", appending("\n2 2 2\n"), Change::none, two_samples,
             Reason::line_too_long, 4},
            {"nothing changed", nullptr, Change::none, two_samples, Reason::line_too_long, 4},
            {"cut short: read again", cutting_to(18), Change::restarted, two_samples},
            {"a line of the longest is taken", appending("2 2 2" + std::string(995, ' ') + "\n"),
             Change::grown, three},
        },
        o);
}

// The first read takes a line longer than the longest in pieces; following
// stops at it once something is appended.
TEST(MeasurementFileFollowing, ALongLineThatTheFirstReadTookInPieces) {
    TempFolder folder;
    ReadOptions o;
    o.longest_line = 1000;
    // Lines of three numbers first, so that the look-ahead keeps the
    // original format.
    std::string text = "t a b\n";
    std::vector<Sample> samples;
    for (int i = 0; i < layout_prefix_lines; ++i) {
        text += "-1 0 0\n";
        samples.push_back({-1, 0, 0});
    }
    for (int i = 0; i < 300; ++i) {
        text += std::to_string(i) + " 2 3 ";
        samples.push_back({static_cast<double>(i), 2, 3});
    }
    follow_steps(folder.file("f.dat"), text,
                 {
                     {"nothing appended: nothing said", nullptr, Change::none, samples},
                     {"appended to", appending("4 5 6\n"), Change::grown, samples,
                      Reason::line_too_long, layout_prefix_lines + 2},
                 },
                 o);
}

// A bad number in appended data stops taking appends, and only then: the
// file replaced is read again.
TEST(MeasurementFileFollowing, AfterABadLineAReplacedFileIsReadAgain) {
    TempFolder folder;
    const struct {
        const char* name;
        std::string line;
        Reason reason;
    } cases[] = {{"a word", "10 5 oops\n", Reason::not_a_number},
                 {"NUL bytes", std::string("10 5 \0\0\0\n", 9), Reason::not_a_number},
                 {"beyond a float", "10 1e39 1\n", Reason::out_of_range}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        follow_steps(
            folder.file("f.dat"), two,
            {
                {"the bad line", appending(c.line), Change::grown, two_samples, c.reason, 4},
                {"good lines after it", appending("11 1 1\n"), Change::none, two_samples, c.reason,
                 4},
                {"replaced", replacing("t a b\n7 7 7\n"), Change::restarted, {{7, 7, 7}}},
                {"appended again", appending("8 8 8\n"), Change::grown, {{7, 7, 7}, {8, 8, 8}}},
            });
    }
}

// A read again that fails keeps what was read before, and is tried again at
// the next call until it succeeds.
TEST(MeasurementFileFollowing, RetriesWhileTheFileIsMissingAFolderOrUnreadable) {
    TempFolder folder;
    const auto becoming_a_folder = [](const std::string& path) {
        ASSERT_EQ(unlink(path.c_str()), 0);
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    };
    const auto a_file_again = [](const std::string& path) {
        ASSERT_EQ(rmdir(path.c_str()), 0);
        write_file(path, "t a b\n5 5 5\n");
    };
    const auto removed = [](const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); };
    std::vector<Step> steps = {
        {"a folder", becoming_a_folder, Change::none, two_samples},
        {"still a folder", nullptr, Change::none, two_samples},
        {"a file again", a_file_again, Change::restarted, {{5, 5, 5}}},
        {"removed", removed, Change::none, {{5, 5, 5}}},
        {"back", replacing("t a b\n6 6 6\n"), Change::restarted, {{6, 6, 6}}},
    };
    // Whoever may read every file (root) opens one without read permission.
    if (geteuid() != 0) {
        steps.push_back({"unreadable",
                         [](const std::string& path) {
                             replace("t a b\n7 7 7\n", path);
                             ASSERT_EQ(chmod(path.c_str(), 0), 0);
                         },
                         Change::none,
                         {{6, 6, 6}}});
        steps.push_back({"readable",
                         [](const std::string& path) { ASSERT_EQ(chmod(path.c_str(), 0644), 0); },
                         Change::restarted,
                         {{7, 7, 7}}});
    }
    follow_steps(folder.file("f.dat"), two, steps);
}

// A pipe or a device that takes the file's place is read once and not
// followed; a file in its place is followed again.
TEST(MeasurementFileFollowing, APipeOrADeviceInTheFilesPlaceIsReadOnce) {
    TempFolder folder;
    ReadOptions o;

    std::thread writer;
    const auto a_pipe = [&writer](const std::string& path) {
        ASSERT_EQ(mkfifo((path + ".fifo").c_str(), 0600), 0);
        ASSERT_EQ(std::rename((path + ".fifo").c_str(), path.c_str()), 0);
        writer = std::thread([path] {
            const int w = ::open(path.c_str(), O_WRONLY); // until the reader opens it
            [[maybe_unused]] const ssize_t n = write(w, "t a b\n7 7 7\n", 12);
            close(w);
        });
    };
    const auto a_device = [](const std::string& path) {
        ASSERT_EQ(unlink(path.c_str()), 0);
        ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
    };
    const auto a_file = [](const std::string& path) {
        ASSERT_EQ(unlink(path.c_str()), 0);
        write_file(path, "t a b\n8 8 8\n");
    };
    // A pipe whose writer never writes: once it is being read, a file takes
    // its place, which ends the read of the pipe.
    std::thread replacer;
    std::atomic<bool> release{false};
    const auto a_quiet_pipe = [&replacer, &release](const std::string& path) {
        ASSERT_EQ(mkfifo((path + ".fifo").c_str(), 0600), 0);
        ASSERT_EQ(std::rename((path + ".fifo").c_str(), path.c_str()), 0);
        replacer = std::thread([path, &release] {
            int w;
            while ((w = ::open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO)
                std::this_thread::sleep_for(std::chrono::milliseconds(1)); // no reader yet
            replace("t a b\n6 6 6\n", path);
            // The writer stays: the pipe does not end by itself.
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (w >= 0) close(w);
        });
    };
    follow_steps(folder.file("f.dat"), two,
                 {
                     {"a pipe", a_pipe, Change::restarted, {{7, 7, 7}}},
                     {"the same pipe", nullptr, Change::none, {{7, 7, 7}}},
                     // A device of NULs is no text: nothing is read from it.
                     {"a device",
                      a_device,
                      Change::restarted,
                      {},
                      Reason::none,
                      0,
                      0,
                      0,
                      TableLayout::Format::binary},
                     {"a file", a_file, Change::restarted, {{8, 8, 8}}},
                     {"appended to", appending("9 9 9\n"), Change::grown, {{8, 8, 8}, {9, 9, 9}}},
                     {"a pipe that stays quiet", a_quiet_pipe, Change::restarted, {}},
                     {"the file that took its place", nullptr, Change::restarted, {{6, 6, 6}}},
                 },
                 o);
    writer.join();
    release = true;
    replacer.join();
}

// Written over in place (the same inode, never seen shorter): the bytes
// before the last line end differ, and the file is read again rather than
// its new end taken as appended.
TEST(MeasurementFileFollowing, AFileRewrittenInPlaceIsReadAgain) {
    TempFolder folder;
    const auto rewritten = [](const std::string& path) {
        write_file(path, "t a b\n5 5 5\n6 6 6\n7 7 7\n");
    };
    follow_steps(
        folder.file("f.dat"), two,
        {{"rewritten, longer", rewritten, Change::restarted, {{5, 5, 5}, {6, 6, 6}, {7, 7, 7}}},
         {"appended to",
          appending("8 8 8\n"),
          Change::grown,
          {{5, 5, 5}, {6, 6, 6}, {7, 7, 7}, {8, 8, 8}}}});
}

constexpr auto table = TableLayout::Format::table;
constexpr double gap = std::numeric_limits<double>::quiet_NaN();

// A table followed: complete rows join in its layout, rows without a time
// are counted, a row that read() took before its line ended is kept when it
// ends as read, and a bad field stops taking appends, naming its column.
TEST(MeasurementFileFollowing, FollowsATableInItsLayout) {
    TempFolder folder;
    const std::vector<Sample> three = {{0, 0, 0}, {1, 1, 1}, {2, 2, gap}};
    const std::vector<Sample> five = {{0, 0, 0}, {1, 1, 1}, {2, 2, gap}, {3, 3, 3}, {4, 4, gap}};
    follow_steps(folder.file("f.csv"), "time,a,b\n0,0,0\n1,1,1\n2,2",
                 {
                     {"the last row ends as read", appending("\n"), Change::none, three,
                      Reason::none, 0, 0, 0, table},
                     {"a row without a time, a row, half a row",
                      appending(",9,9\n3,3,3\n4,4"),
                      Change::grown,
                      {{0, 0, 0}, {1, 1, 1}, {2, 2, gap}, {3, 3, 3}},
                      Reason::none,
                      0,
                      0,
                      1,
                      table},
                     {"the half row ends", appending("\n"), Change::grown, five, Reason::none, 0, 0,
                      1, table},
                     {"a bad field", appending("5,x,5\n6,6,6\n"), Change::grown, five,
                      Reason::not_a_number, 8, 2, 1, table},
                     {"nothing after it is taken", appending("7,7,7\n"), Change::none, five,
                      Reason::not_a_number, 8, 2, 1, table},
                     {"replaced by the original format: detected again",
                      replacing("t a b\n7 7 7\n"),
                      Change::restarted,
                      {{7, 7, 7}}},
                 });
    follow_steps(folder.file("g.csv"), "time,a,b\n0,0,0\n1,1",
                 {
                     {"the last row goes on",
                      appending("5\n"),
                      Change::restarted,
                      {{0, 0, 0}, {1, 15, gap}},
                      Reason::none,
                      0,
                      0,
                      0,
                      table},
                 });
}

// A logger writes the names of its columns first: a header alone reads as
// the original format, and the first rows show that the file is a table.
// Cut short to its header, it is read again as what that says.
TEST(MeasurementFileFollowing, AHeaderAloneIsDetectedAgainWhenRowsCome) {
    TempFolder folder;
    follow_steps(folder.file("f.csv"), "time,a,b\n",
                 {
                     {"nothing yet", nullptr, Change::none, {}},
                     {"the first rows",
                      appending("0,1,2\n1,2,3\n"),
                      Change::restarted,
                      {{0, 1, 2}, {1, 2, 3}},
                      Reason::none,
                      0,
                      0,
                      0,
                      table},
                     {"more rows",
                      appending("2,3,4\n"),
                      Change::grown,
                      {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}},
                      Reason::none,
                      0,
                      0,
                      0,
                      table},
                     {"cut short to the header", cutting_to(9), Change::restarted, {}},
                     {"rows apart by semicolons",
                      appending("5;6;7\n"),
                      Change::restarted,
                      {{5, 6, 7}},
                      Reason::none,
                      0,
                      0,
                      0,
                      table},
                 });
}

// A file of one channel within the look-ahead is read again when a row of
// another column comes, as a read from its start lays it out: the channel
// that appears is read, its earlier samples missing. A file of two keeps
// its layout.
TEST(MeasurementFileFollowing, AChannelThatAppearsIsRead) {
    TempFolder folder;
    const struct {
        const char* name;
        const char* start;
        const char* rows;
        Change change;
        std::vector<Sample> samples;
    } cases[] = {
        {"no header",
         "0 1\n1 2\n",
         "2 3 4\n",
         Change::restarted,
         {{0, 1, gap}, {1, 2, gap}, {2, 3, 4}}},
        {"names",
         "t a\n0 1\n1 2\n",
         "2 3 4\n",
         Change::restarted,
         {{0, 1, gap}, {1, 2, gap}, {2, 3, 4}}},
        {"commas",
         "t,a\n0,1\n1,2\n",
         "2,3,4\n",
         Change::restarted,
         {{0, 1, gap}, {1, 2, gap}, {2, 3, 4}}},
        {"one channel still",
         "t,a\n0,1\n1,2\n",
         "2,3\n",
         Change::grown,
         {{0, 1, gap}, {1, 2, gap}, {2, 3, gap}}},
        {"two channels and a third",
         "t,a,b\n0,1,5\n",
         "2,3,4,9\n",
         Change::grown,
         {{0, 1, 5}, {2, 3, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(std::string(c.name) + ".txt");
        write_file(path, c.start);
        MeasurementFile f(path);
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.read());
        append_file(path, c.rows);
        EXPECT_EQ(f.follow(), c.change);
        EXPECT_TRUE(same_samples(samples_of(f), c.samples));
        EXPECT_GE(f.layout().second_column, c.change == Change::restarted ? 0 : -1);
    }
}

} // namespace

namespace {

// A file of carriage returns alone, and one after a byte order mark, grow as
// any other: appended lines are taken, not the whole file read again.
TEST(MeasurementFileFollowing, LinesOfCarriageReturnsAreAppended) {
    TempFolder folder;
    const auto table = TableLayout::Format::table;
    for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(mark.size());
        const double gap = std::numeric_limits<double>::quiet_NaN();
        follow_steps(folder.file("cr" + std::to_string(mark.size()) + ".csv"),
                     mark + "t,a\r0,1\r1,2\r",
                     {
                         {"a line",
                          appending("2,3\r"),
                          Change::grown,
                          {{0, 1, gap}, {1, 2, gap}, {2, 3, gap}},
                          Reason::none,
                          0,
                          0,
                          0,
                          table},
                         {"half a line",
                          appending("3,"),
                          Change::none,
                          {{0, 1, gap}, {1, 2, gap}, {2, 3, gap}},
                          Reason::none,
                          0,
                          0,
                          0,
                          table},
                         {"its end",
                          appending("4\r"),
                          Change::grown,
                          {{0, 1, gap}, {1, 2, gap}, {2, 3, gap}, {3, 4, gap}},
                          Reason::none,
                          0,
                          0,
                          0,
                          table},
                     });
    }
}

} // namespace
