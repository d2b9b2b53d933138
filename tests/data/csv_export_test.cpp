/*
 * Checks the export of measurements to CSV, first the text itself and then the way it reaches the
 * disk. Each case is read with MeasurementFile, exported into a temporary stream and compared
 * character for character; the CSV is then read again and its samples compared with those inside
 * the span. The last test hands an export to write_whole_file as a callback and makes it fail
 * through links to the input, a lowered file size limit and a full device. Errors travel as text,
 * and an empty string means success.
 */
#include "data/csv_export.h"

#include "data/MeasurementFile.h"
#include "data/PendingFile.h"
#include "files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

using test_files::Sample;
using test_files::TempFolder;

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The CSV of `path`'s samples in `span`, as write_csv writes it.
std::string csv_of(const MeasurementFile& f, Span span) {
    std::FILE* out = std::tmpfile();
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(write_csv(out, f.layout(), Snapshot::of(f.samples()), span), "");
    // The stream stands at its end after the writing, and C asks for a repositioning between a
    // write and a read.
    std::rewind(out);
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
        text.append(buffer, n);
    std::fclose(out);
    return text;
}

// The samples an export of `span` must give back, in file order and with both ends included: {1,
// 3} keeps the times 1, 2 and 3.
std::vector<Sample> within(const std::vector<Sample>& all, Span span, bool second) {
    std::vector<Sample> in;
    for (Sample s : all)
        if (s[0] >= span.low && s[0] <= span.high) {
            // A file with one channel exports no second column, so its second value is expected as
            // missing. NaN is unequal to itself, so plain == cannot compare such samples.
            if (!second) s[2] = std::numeric_limits<double>::quiet_NaN();
            in.push_back(s);
        }
    return in;
}

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr Span whole{-inf, inf};

struct Case {
    const char* what;
    std::string file;
    Span span;
    std::string csv; // exactly as written
};

// The second line of the CSV holds the units and is there even when none are known, as ",," for
// three columns. A missing value is an empty field. Times keep the digits that tell them apart:
// 0.30000000000000004 must not shrink to 0.3, which is another double.
const Case cases[] = {
    {"the original format, a missing value", "t V1 V2\n0 0.5 -1.25\n0.5 0.75 nan\n1 1e-3 2\n",
     whole, "t,V1,V2\ns,V,V\n0,0.5,-1.25\n0.5,0.75,\n1,0.001,2\n"},
    {"numbers with every digit, missing values in both channels",
     "time,CH1,CH2\ns,mV,A\n0.1,0.1,3\n0.30000000000000004,,2\n1234567.123456789,1.5,\n", whole,
     "time,CH1,CH2\ns,mV,A\n0.1,0.1,3\n0.30000000000000004,,2\n1234567.123456789,1.5,\n"},
    {"a span of the file, both ends included",
     "t,a,b\n0,1,2\n1,3,4\n2,5,6\n3,7,8\n4,9,10\n",
     {1, 3},
     "t,a,b\n,,\n1,3,4\n2,5,6\n3,7,8\n"},
    {"an empty span: the names and units alone",
     "t,a,b\ns,V,V\n0,1,2\n1,3,4\n",
     {10, 20},
     "t,a,b\ns,V,V\n"},
    {"date-times without a zone, one channel",
     "Date,Temp (°C)\n2024-01-05 10:00:00,1.5\n2024-01-05 10:00:00.125,\n"
     "2024-01-05 10:00:01.3,2\n1969-12-31 23:59:59.75,3\n",
     whole,
     "Date,Temp (°C)\n,°C\n2024-01-05T10:00:00,1.5\n2024-01-05T10:00:00.125,\n"
     "2024-01-05T10:00:01.3,2\n1969-12-31T23:59:59.75,3\n"},
    {"date-times with a zone, shown in UTC",
     "time,a,b\n2024-01-05T10:00:00Z,1,2\n2024-01-05T10:00:00.5+01:00,3,\n", whole,
     "time,a,b\n,,\n2024-01-05T10:00:00Z,1,2\n2024-01-05T09:00:00.5Z,3,\n"},
    {"a span of date-times that go back",
     "time,a,b\n2024-02-29 10:00:02,1,2\n2024-02-29 10:00:00,3,4\n2024-02-29 10:00:01,5,6\n",
     {1709200800.0, 1709200801.0},
     "time,a,b\n,,\n2024-02-29T10:00:00,3,4\n2024-02-29T10:00:01,5,6\n"},
    {"times of day past midnight", "time,v\n23:59:59.5,1\n00:00:00.25,2\n", whole,
     "time,v\n,\n23:59:59.5,1\n00:00:00.25,2\n"},
    {"seconds since 1970 stay numbers", "epoch,v\n1704448800.25,1\n1704448801,2\n", whole,
     "epoch,v\n,\n1704448800.25,1\n1704448801,2\n"},
};

// Write, read back with the program's own reader: the same samples, and
// times of the same kind.
TEST(CsvExport, RoundTrip) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string in = folder.file("in.txt"), out = folder.file("out.csv");
        test_files::write_file(in, c.file);
        MeasurementFile original(in);
        ASSERT_TRUE(original.open() && original.read());
        const std::string csv = csv_of(original, c.span);
        EXPECT_EQ(csv, c.csv);

        test_files::write_file(out, csv);
        MeasurementFile back(out);
        ASSERT_TRUE(back.open() && back.read());
        EXPECT_EQ(back.stop().reason, ReadStop::Reason::none);
        // The original format counts as having two channels whatever second_column says.
        const bool second = original.layout().second_column >= 0 ||
                            original.layout().format == Description::Format::original;
        const std::vector<Sample> expected =
            within(test_files::samples_of(original), c.span, second);
        EXPECT_TRUE(test_files::same_samples(test_files::samples_of(back), expected)) << csv;
        // An empty span leaves names and units alone, with no time from which the reader could
        // tell the format.
        if (!expected.empty()) {
            EXPECT_EQ(back.layout().time_format, original.layout().time_format);
            EXPECT_EQ(back.layout().second_column >= 0, second);
        }
    }
}

// The file size limit stands for a disk that fills up half-way: EFBIG where
// it would be ENOSPC.
struct FileSizeLimit {
    rlimit saved{};
    void (*handler)(int) = SIG_DFL;
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        // Ignored before the limit drops, since the signal's default action ends the process.
        handler = std::signal(SIGXFSZ, SIG_IGN); // EFBIG instead of the signal
        rlimit small = saved;
        // Lowers the soft limit only. The hard one stays, so the destructor may raise the limit
        // again without privileges.
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);
    }
};

// Sorted, because directory_iterator gives no fixed order and the lists are compared whole.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// As --csv writes: whole or not at all, never over the measurement file.
TEST(CsvExport, WrittenWholeOrNotAtAllAndNeverOverTheMeasurementFile) {
    TempFolder folder;
    const std::string in = folder.file("in.dat"), out = folder.file("out.csv");
    std::string text = "t V1 V2\n";
    // Each exported row takes at least 13 bytes, as "0,0.125,-7.5" and its line feed do, so 20000
    // rows come to 260000 or more, well past the limit of 100000 set below.
    for (int i = 0; i < 20000; ++i) text += std::to_string(i) + " 0.125 -7.5\n";
    test_files::write_file(in, text);
    MeasurementFile f(in);
    ASSERT_TRUE(f.open() && f.read());
    const Snapshot data = Snapshot::of(f.samples());
    // Holds f and data by reference, so both must outlive it. Each call writes the whole CSV anew.
    const FileWriter csv = [&](std::FILE* o) { return write_csv(o, f.layout(), data, whole); };

    // The measurement file, by its path, another path, a symbolic and a hard link.
    ASSERT_EQ(symlink(in.c_str(), folder.file("soft.csv").c_str()), 0);
    // A hard link is a second name for the same file, which comparing resolved paths would not
    // show.
    ASSERT_EQ(link(in.c_str(), folder.file("hard.csv").c_str()), 0);
    for (const std::string& to :
         {in, folder.path + "/./in.dat", folder.file("soft.csv"), folder.file("hard.csv")}) {
        SCOPED_TRACE(to);
        EXPECT_EQ(check_output_path(to, in), is_measurement_file);
        EXPECT_EQ(write_whole_file(to, in, csv), is_measurement_file);
        EXPECT_EQ(read_all(in), text);
    }

    // Stopped half-way: the old file stays as it was, and nothing else.
    test_files::write_file(out, "old\n");
    // Taken once the links and the old out.csv exist, so that a temporary file left behind shows
    // up as an extra name.
    const std::vector<std::string> before = names_in(folder.path);
    {
        // The limit holds for the whole process, so it lives in this block alone and is lifted
        // before the next files are written.
        const FileSizeLimit limit(100000);
        EXPECT_EQ(write_whole_file(out, in, csv), std::strerror(EFBIG));
    }
    EXPECT_EQ(read_all(out), "old\n");
    EXPECT_EQ(names_in(folder.path), before);
    // Linux fails writes to this device with ENOSPC, which gives the real error of a full disk.
    EXPECT_EQ(write_whole_file("/dev/full", in, csv), std::strerror(ENOSPC));

    // Complete: the whole file, read back as it was.
    EXPECT_EQ(write_whole_file(out, in, csv), "");
    EXPECT_EQ(names_in(folder.path), before);
    MeasurementFile back(out);
    ASSERT_TRUE(back.open() && back.read());
    EXPECT_TRUE(test_files::same_samples(test_files::samples_of(back), test_files::samples_of(f)));
}

} // namespace
