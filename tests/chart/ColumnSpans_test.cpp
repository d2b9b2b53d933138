#include "chart/ColumnSpans.h"

#include "chart/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <random>
#include <vector>

namespace {

// begin(c) for c = 0 .. width by a plain scan: the first sample whose column
// is c or more.
std::vector<std::size_t> scanned(const std::vector<double>& t, std::size_t n, const View& v) {
    std::vector<std::size_t> starts;
    std::size_t i = 0;
    for (int c = 0; c <= v.width(); ++c) {
        while (i < n && v.time().pixel_of(t[i]) < c) ++i;
        starts.push_back(i);
    }
    return starts;
}

std::vector<std::size_t> found(const ColumnSpans& spans) {
    std::vector<std::size_t> starts;
    for (int c = 0; c <= spans.width(); ++c) starts.push_back(spans.begin(c));
    return starts;
}

std::mt19937 rng(99);
double real(double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(rng);
}
int integer(int a, int b) {
    return std::uniform_int_distribution<int>(a, b)(rng);
}

// Sorted times starting at `start`: steps of random length, with runs of equal
// times and gaps of many columns.
std::vector<double> sorted_times(std::size_t n, double start, double step) {
    std::vector<double> t(n);
    double now = start;
    for (std::size_t i = 0; i < n; ++i) {
        const int kind = integer(0, 9);
        if (kind == 0)
            now += step * real(100, 5000); // a gap
        else if (kind > 3)
            now += step * real(0, 2); // else the same time again
        t[i] = now;
    }
    return t;
}

// A view of part of the data, all of it, or none of it (left or right).
View some_view(const std::vector<double>& t, int w) {
    const double low = t.front(), high = t.back(), width = high - low;
    double from = 0.0, to = 0.0;
    switch (integer(0, 4)) {
    case 0:
        from = low, to = high;
        break;
    case 1: { // a few samples
        const std::size_t i = static_cast<std::size_t>(integer(0, static_cast<int>(t.size()) - 5));
        from = t[i] - width * 1e-7, to = t[i + 4] + width * 1e-7;
        break;
    }
    case 2: // wholly left or wholly right
        from = integer(0, 1) ? low - width * 0.5 : high + width * 0.01;
        to = from + width * real(0.01, 0.4);
        break;
    default: {
        const double part = width * std::pow(10.0, real(-5, 0));
        from = low + real(-0.2, 1.0) * width;
        to = from + part;
    }
    }
    const Span span = showable(Dimension::value, {from, to}, w) ? Span{from, to} : Span{low, high};
    return View(w, 100, span, {0.0, 1.0});
}

// The first n of these times as a channel's; `generation` names them.
Channel times_of(const std::vector<double>& t, std::size_t n, std::uint64_t generation = 1) {
    Channel c;
    c.times = t.data();
    c.size = n;
    c.generation = generation;
    return c;
}

TEST(ColumnSpans, AgreesWithAPlainScan) {
    for (const auto& [start, step] : {std::pair{0.0, 1e-3}, std::pair{1.7e9, 10.0},
                                      std::pair{-5e6, 0.25}, std::pair{1e30, 1e24}}) {
        const std::vector<double> t = sorted_times(100000, start, step);
        ColumnSpans spans;
        for (int k = 0; k < 300; ++k) {
            const int w = integer(0, 9) == 0 ? integer(2, 8) : integer(2, 2048);
            const View v = some_view(t, w);
            ASSERT_TRUE(v.usable());
            // All of them, or a prefix: as when samples are still arriving.
            const std::size_t n =
                integer(0, 3) ? t.size() : static_cast<std::size_t>(integer(0, 99999));
            spans.update(times_of(t, n), v);
            SCOPED_TRACE(testing::Message() << std::setprecision(17) << v.time().span().low
                                            << " .. " << v.time().span().high << " on " << w << ", "
                                            << n << " samples from " << start);
            ASSERT_EQ(spans.width(), w);
            ASSERT_EQ(found(spans), scanned(t, n, v));
        }
    }
}

TEST(ColumnSpans, EdgeCases) {
    const View v(10, 10, {0.0, 9.0}, {0.0, 1.0}); // time t on column trunc(t)
    const struct {
        const char* name;
        std::vector<double> t;
        std::vector<std::size_t> starts;
    } cases[] = {
        {"no samples", {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"all left", {-5, -3, -1.5}, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
        {"all right", {10, 11, 12}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Less than a column left of the start still lies on column 0.
        {"just left of the start", {-1.0, -0.5, 0.0}, {1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
        {"one column", {4.2, 4.2, 4.9}, {0, 0, 0, 0, 0, 3, 3, 3, 3, 3, 3}},
        {"on both ends", {0, 9, 9.99, 10}, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3}},
    };
    for (const auto& c : cases) {
        ColumnSpans spans;
        spans.update(times_of(c.t, c.t.size()), v);
        EXPECT_EQ(found(spans), c.starts) << c.name;
        EXPECT_EQ(found(spans), scanned(c.t, c.t.size(), v)) << c.name;
    }
}

TEST(ColumnSpans, KeptResultsFollowTheViewBackAndForth) {
    const std::vector<double> t = sorted_times(50000, 1.7e9, 10.0);
    const View a(1024, 640, {t[1000], t[3000]}, {0.0, 1.0});
    View b = a;
    b = b.with(Dimension::time, {t[2000], t[2100]});
    View narrow = a;
    narrow = narrow.resized(61, 47);
    View other_values = a;
    other_values = other_values.with(Dimension::value, {-5.0, 5.0});

    ColumnSpans spans;
    for (int round = 0; round < 3; ++round) {
        for (const View* v : std::vector<const View*>{&a, &b, &a, &narrow, &other_values, &b}) {
            spans.update(times_of(t, t.size()), *v);
            ASSERT_EQ(spans.width(), v->width());
            ASSERT_EQ(found(spans), scanned(t, t.size(), *v)) << "round " << round;
        }
        // Fewer samples, then all again, through the same view.
        spans.update(times_of(t, 2500), a);
        ASSERT_EQ(found(spans), scanned(t, 2500, a));
        spans.update(times_of(t, t.size()), a);
        ASSERT_EQ(found(spans), scanned(t, t.size(), a));
    }

    // Other samples of the same count through the same view: another
    // generation, even where they lie where the first ones lay.
    std::vector<double> later = sorted_times(50000, t[1500], 1.0);
    spans.update(times_of(later, later.size(), 2), a);
    EXPECT_EQ(found(spans), scanned(later, later.size(), a));
    later = sorted_times(50000, t[0], 3.0); // may reuse the freed array
    spans.update(times_of(later, later.size(), 3), a);
    EXPECT_EQ(found(spans), scanned(later, later.size(), a));
}

} // namespace
