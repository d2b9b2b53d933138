#include "chart_picture.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

// The start view of --from, --to and --values, and the samples of a span
// written as CSV: by --csv, and by the window's e key.

namespace {

constexpr double seconds = 60;

// Times 0 to 10 every half second, both graphs flat but for bumps from 4 to
// 5, so that a span from 2 to 6 starts and ends on flat lines: the lines
// that come in from outside it set the same pixels as its own ends.
std::string measurement(double from, double to) {
    std::string text = "t V1 V2\n";
    for (int i = 0; i <= 20; ++i) {
        const double t = i * 0.5;
        if (t < from || t > to) continue;
        const double a = t == 4 ? 3 : t == 4.5 ? 0 : 1;
        const double b = t == 5 ? 2 : -1;
        text += std::to_string(t) + " " + std::to_string(a) + " " + std::to_string(b) + "\n";
    }
    return text;
}

// The picture that --png draws of `file` with `args`.
Screenshot png_of(XServer& x, const std::string& file, std::vector<std::string> args) {
    args.insert(args.end(), {"--png", "out.png"});
    TavoRun tavo(x, file, {.args = args, .display = false});
    EXPECT_EQ(tavo.wait_exit(seconds), 0);
    EXPECT_EQ(tavo.out(), "Saved out.png\n");
    return png_pixels(tavo.folder() + "/out.png");
}

// --png at a span draws the chart of the file cut to that span: the same
// axes, ticks, legend and lines, and another picture than the whole file's.
TEST(ViewExport, PngOfASpanIsThePictureOfTheFileCutToIt) {
    XServer x;
    const std::string whole = measurement(0, 10), cut = measurement(2, 6);
    const Screenshot all = png_of(x, whole, {});
    const Screenshot span = png_of(x, whole, {"--from", "2", "--to", "6", "--values", "-2:4"});
    const Screenshot reference = png_of(x, cut, {"--values", "-2:4"});
    ASSERT_EQ(span.w, 1024);
    ASSERT_EQ(span.h, 640);
    ASSERT_EQ(reference.w, span.w);
    EXPECT_GT(graph_pixels(span, color_a), 500);
    EXPECT_GT(graph_pixels(span, color_b), 500);
    EXPECT_TRUE(span.rows == reference.rows) << "saved as " << picture_path("span.png");
    if (span.rows != reference.rows) {
        span.save_png(picture_path("span.png"));
        reference.save_png(picture_path("cut.png"));
    }
    EXPECT_TRUE(span.rows != all.rows);

    // One end alone: the other is the file's own.
    const Screenshot later = png_of(x, whole, {"--from", "2", "--values", "-2:4"});
    const Screenshot to_end = png_of(x, measurement(2, 10), {"--values", "-2:4"});
    EXPECT_TRUE(later.rows == to_end.rows);
    // A span beyond the file's times is not shown: the whole file is.
    EXPECT_TRUE(png_of(x, whole, {"--from", "20"}).rows == all.rows);
}

// --scales own draws b through a range of its own, with its axis at the
// right edge; shared, the picture of the file's own choice for this file.
TEST(ViewExport, ScalesChooseOneRangeOrOneForEach) {
    XServer x;
    const std::string file = measurement(0, 10);
    const int line = 1024 - 1 - 15; // b's axis line
    const Screenshot usual = png_of(x, file, {});
    const Screenshot own = png_of(x, file, {"--scales", "own"});
    EXPECT_LT(count_in(usual, line, 100, line, 540, white), 3) << "the time axis crosses it";
    EXPECT_EQ(count_in(own, line, 100, line, 540, white), 441);
    EXPECT_TRUE(png_of(x, file, {"--scales", "shared"}).rows == usual.rows);
}

TEST(ViewExport, BadTimesAreUsageErrors) {
    XServer x;
    TavoRun tavo(x, measurement(0, 10), {.args = {"--from", "tomorrow"}, .display = false});
    EXPECT_EQ(tavo.wait_exit(seconds), 2);
    EXPECT_EQ(tavo.out(), "");
    EXPECT_EQ(tavo.err().rfind("tavo: bad time 'tomorrow' for '--from': expected a number or a "
                               "date-time, such as 12.5 or 2024-01-05T10:00:00\nUsage: tavo",
                               0),
              0u)
        << tavo.err();
}

// --csv writes the samples of the span, date-times as the file has them.
TEST(ViewExport, CsvWritesTheSpan) {
    XServer x;
    const std::string table = "time,CH1,CH2\n"
                              "2024-01-05 10:00:00,1.5,2\n"
                              "2024-01-05 10:00:00.125,,3\n"
                              "2024-01-05 10:00:01,2.25,4\n"
                              "2024-01-05 10:00:02,3,5\n";
    TavoRun tavo(x, table,
                 {.args = {"--csv", "out.csv", "--from", "2024-01-05 10:00:00.1", "--to",
                           "2024-01-05 10:00:01"},
                  .display = false});
    EXPECT_EQ(tavo.wait_exit(seconds), 0);
    EXPECT_EQ(tavo.out(), "Saved out.csv\n");
    EXPECT_EQ(read_file(tavo.folder() + "/out.csv"),
              "time,CH1,CH2\n,,\n2024-01-05T10:00:00.125,,3\n2024-01-05T10:00:01,2.25,4\n");
    EXPECT_EQ(std::filesystem::exists(tavo.folder() + "/out.png"), false);

    TavoRun self(x, table, {.args = {"--csv", "TAVO.DAT"}, .display = false});
    EXPECT_EQ(self.wait_exit(seconds), 1);
    EXPECT_EQ(self.out(), "Failed to save TAVO.DAT: it is the measurement file\n");
    EXPECT_EQ(read_file(self.folder() + "/TAVO.DAT"), table);
}

// e in the window writes the samples in view as TAVO-1.csv, and says so;
// started at a span, that is the span's.
TEST(ViewExport, EKeyWritesTheSamplesInView) {
    XServer x;
    TavoRun tavo(x, measurement(0, 10), {.args = {"--from", "2", "--to", "3"}});
    ASSERT_NE(tavo.wait_for_window(), 0u);
    tavo.wait_for_picture([](const Screenshot& s) { return graph_pixels(s, color_a) > 100; });
    const std::string saved = tavo.folder() + "/TAVO-1.csv";
    tavo.key("e");
    for (int i = 0; i < 200 && !std::filesystem::exists(saved); ++i)
        tavo.wait_for_picture([](const Screenshot&) { return false; }, 0.05);
    tavo.key("q");
    EXPECT_EQ(tavo.wait_exit(seconds), 0);
    EXPECT_EQ(tavo.out(), banner + "Saved TAVO-1.csv\nGoodbye!\n");
    EXPECT_EQ(read_file(saved), "t,V1,V2\ns,V,V\n2,1,-1\n2.5,1,-1\n3,1,-1\n");
}

} // namespace
