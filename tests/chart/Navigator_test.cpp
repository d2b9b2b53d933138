#include "chart/Navigator.h"

#include "chart/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr double fmax = std::numeric_limits<float>::max();

// A summary of samples from t0 to t1 with values from v0 to v1.
SampleSummary data(double t0, double t1, float v0, float v1) {
    SampleSummary s;
    s.size = 100;
    s.times.low = t0;
    s.times.high = t1;
    s.values.low = v0;
    s.values.high = v1;
    return s;
}

TEST(Navigator, ShowsTheWholeFileAndFollowsItWhereItShowedIt) {
    Navigator n(1024, 640);
    EXPECT_EQ(n.view().time().span(), (Span{0.0, 1.0})) << "0 to 1 without samples";
    n.follow(data(0, 10, -1, 1));
    EXPECT_EQ(n.view().time().span(), (Span{0, 10}));
    EXPECT_EQ(n.view().value().span(), (Span{-1, 1}));
    // Zoomed in on time: more samples move the whole file, not the view's
    // time; the values still show the whole file and follow it.
    n.zoom(Dimension::time, 512, 0.5);
    const Span zoomed = n.view().time().span();
    n.follow(data(0, 20, -2, 1));
    EXPECT_EQ(n.view().time().span(), zoomed);
    EXPECT_EQ(n.view().value().span(), (Span{-2, 1}));
    EXPECT_EQ(n.whole(Dimension::time), (Span{0, 20}));
    n.show_whole_file();
    EXPECT_TRUE(n.shows_whole(Dimension::time) && n.shows_whole(Dimension::value));
    // A new size keeps the spans.
    n.resize(700, 300);
    EXPECT_EQ(n.view().width(), 700);
    EXPECT_EQ(n.view().time().span(), (Span{0, 20}));
}

// Samples whose values are all missing (a table of times alone) have their
// times, and the values 0 to 1.
TEST(Navigator, ValuesAllMissingShowZeroToOne) {
    Navigator n(1024, 640);
    const float none = std::numeric_limits<float>::infinity(); // no extremes
    n.follow(data(2, 4, none, -none));
    EXPECT_EQ(n.view().time().span(), (Span{2, 4}));
    EXPECT_EQ(n.view().value().span(), (Span{0, 1}));
    EXPECT_TRUE(n.view().usable());
}

TEST(Navigator, TimeStaysInsideTheWholeFile) {
    Navigator n(1024, 640);
    n.follow(data(0, 10, -1, 1));
    n.zoom(Dimension::time, 0, 2.0);
    EXPECT_EQ(n.view().time().span(), n.whole(Dimension::time)) << "no wider than the file";
    n.zoom(Dimension::time, 100, 0.25);
    n.pan(n.view(), -1e6, 0); // far to the left
    EXPECT_EQ(n.view().time().span().low, 0.0);
    n.pan(n.view(), 1e6, 0);
    EXPECT_EQ(n.view().time().span().high, 10.0);
    EXPECT_NEAR(n.view().time().span().high - n.view().time().span().low, 2.5, 1e-12);
}

TEST(Navigator, EveryChangeStopsWhereSpansCanNoLongerBeShown) {
    // Epoch seconds: zooming in ends at the narrowest span that doubles tell
    // apart, and the box and the wheel both stop there.
    Navigator n(1024, 640);
    n.follow(data(1.7e9, 1.7e9 + 40.0, 1e6f, 1e6f + 1.0f));
    int steps = 0;
    for (Span before{}; before != n.view().time().span(); ++steps) {
        before = n.view().time().span();
        n.zoom(Dimension::time, 700, 0.5);
        ASSERT_LT(steps, 100);
    }
    const Span narrowest = n.view().time().span();
    EXPECT_TRUE(showable(Dimension::time, narrowest, 1024));
    EXPECT_LT(narrowest.high - narrowest.low, 2e-6) << "a few doubles apart at 1.7e9";
    EXPECT_GE(steps, 20);
    n.zoom_to_box(100, 100, 200, 200);
    EXPECT_EQ(n.view().time().span(), narrowest) << "a box inside the narrowest is refused";

    // f shows the values given, widened where they are one; what it shows
    // pans like any other range.
    const float next = std::nextafter(1e6f, 2e6f);
    n.fit_values(Range{1e6f, next});
    EXPECT_EQ(n.view().value().span(), (Span{1e6f, next}));
    n.fit_values(Range{1e6f, 1e6f});
    EXPECT_EQ(n.view().value().span(), (Span{1e6f - 1e4f, 1e6f + 1e4f}));
    const Span fitted = n.view().value().span();
    n.pan(n.view(), 0, 10);
    EXPECT_NE(n.view().value().span(), fitted);

    // Zooming the values out beyond the float range is refused.
    Navigator wide(1024, 640);
    wide.follow(data(0, 1, -0.6f * float(fmax), 0.6f * float(fmax)));
    const Span whole = wide.view().value().span();
    wide.zoom(Dimension::value, 0, 2.0);
    EXPECT_EQ(wide.view().value().span(), whole);
}

// Seconds since 1970 a microsecond apart: the wheel zooms in until single
// samples stand apart, and back out to the whole file exactly.
TEST(Navigator, ZoomsToSingleSamplesOfEpochTimesAMicrosecondApart) {
    Navigator n(1024, 640);
    n.follow(data(1700000000.0, 1700000000.0 + 999e-6, 0, 1));
    const View first = n.view();
    for (int i = 0; i < 200; ++i) n.zoom(Dimension::time, 300, 0.5);
    const Span t = n.view().time().span();
    EXPECT_LT(t.high - t.low, 2.5e-6) << "two or three samples in view";
    // Samples that lie in view fall on different columns.
    const double in_view = 1700000000.0 + std::ceil((t.low - 1700000000.0) / 1e-6) * 1e-6;
    EXPECT_NE(n.view().time().pixel_of(in_view), n.view().time().pixel_of(in_view + 1e-6));
    for (int i = 0; i < 200; ++i) n.zoom(Dimension::time, 300, 2.0);
    EXPECT_EQ(n.view().time().span(), first.time().span());
    n.zoom_to_box(10, 10, 200, 200);
    n.show_whole_file();
    EXPECT_EQ(n.view().time().span(), first.time().span());
    EXPECT_EQ(n.view().value().span(), first.value().span());
}

TEST(Navigator, TheBoxNeedsFourPixelsEachWayInAnyOrder) {
    Navigator n(1024, 640);
    n.follow(data(0, 1023, 0, 639)); // one unit a pixel
    n.zoom_to_box(10, 10, 12, 300);
    EXPECT_TRUE(n.shows_whole(Dimension::time)) << "three columns are no box";
    n.zoom_to_box(300, 20, 10, 10); // drawn from its top right
    EXPECT_EQ(n.view().time().span(), (Span{10.5, 300.5}));
    EXPECT_EQ(n.view().value().span(), (Span{10.5, 20.5}));
}

// Every view the user chose is kept: back goes through them to the first,
// forward comes again, and a new choice drops what was gone back from. The
// steps of one drag are one choice, and a drag taken back none; following
// the file, resizing and a change that changes nothing are no choice.
TEST(Navigator, GoesBackAndForwardThroughTheViewsChosen) {
    Navigator n(1024, 640);
    n.follow(data(0, 10, -1, 1));
    auto now = [&] { return std::pair{n.view().time().span(), n.view().value().span()}; };
    const auto whole = now();
    EXPECT_FALSE(n.back()) << "nothing chosen yet";
    n.zoom(Dimension::time, 0, 2.0); // no wider than the whole file: no change
    EXPECT_FALSE(n.back());

    n.zoom(Dimension::time, 100, 0.5);
    const auto zoomed = now();
    const View start = n.view();
    for (int step = 1; step <= 3; ++step) n.pan(start, -10.0 * step, 5.0 * step);
    const auto panned = now();
    n.follow(data(0, 20, -1, 1)); // a longer file: the view stays
    n.resize(900, 500);
    n.fit_values(Range{-0.5f, 0.5f});
    const auto fitted = now();
    // A drag begun and taken back.
    const View before_drag = n.view();
    n.pan(before_drag, 30, 0);
    n.cancel_pan(before_drag);
    EXPECT_EQ(now(), fitted);

    ASSERT_TRUE(n.back());
    EXPECT_EQ(now(), panned);
    ASSERT_TRUE(n.back());
    EXPECT_EQ(now(), zoomed) << "the drag's steps are one";
    ASSERT_TRUE(n.back());
    EXPECT_EQ(now(), whole);
    EXPECT_FALSE(n.back());
    EXPECT_EQ(now(), whole);

    ASSERT_TRUE(n.forward());
    EXPECT_EQ(now(), zoomed);
    ASSERT_TRUE(n.forward());
    EXPECT_EQ(now(), panned);
    n.show_whole_file(); // a new choice: fitted is gone
    EXPECT_FALSE(n.forward());
    ASSERT_TRUE(n.back());
    EXPECT_EQ(now(), panned);
}

// A range for each graph: b's relates to a's, so that a pan or a box moves
// both alike, pixel for pixel, while a zoom or a fit of one axis leaves the
// other's range as it is. The whole file shows each its own; following keeps
// that; going back undoes a switch of scales.
TEST(Navigator, EachGraphWithARangeOfItsOwn) {
    Navigator n(1001, 501); // 1000 columns and 500 rows between the edges
    n.follow(data(0, 10, 0, 200), Range{0, 2}, Range{100, 200});
    const Span shared = n.view().value().span();
    EXPECT_EQ(n.view_of(Series::b).value().span(), shared);

    n.set_own_scales(true, Range{0, 2}, Range{100, 200});
    ASSERT_TRUE(n.own_scales());
    const Span a = n.view().value().span(), b = n.view_of(Series::b).value().span();
    EXPECT_NEAR(a.low, 0, 1e-6);
    EXPECT_NEAR(a.high, 2, 1e-6);
    EXPECT_NEAR(b.low, 100, 1e-4);
    EXPECT_NEAR(b.high, 200, 1e-4);
    EXPECT_EQ(n.view_of(Series::b).time().span(), n.view().time().span());

    // A pan of 50 rows: a tenth of each range.
    n.pan(n.view(), 0, 50);
    EXPECT_NEAR(n.view().value().span().low, 0.2, 1e-6);
    EXPECT_NEAR(n.view_of(Series::b).value().span().low, 110, 1e-4);
    EXPECT_NEAR(n.view_of(Series::b).value().span().high, 210, 1e-4);

    // Zooming b about its middle row leaves a as it is, and the other way.
    const Span a_before = n.view().value().span();
    n.zoom(Dimension::value, 250, 0.5, Series::b);
    EXPECT_EQ(n.view().value().span(), a_before);
    EXPECT_NEAR(n.view_of(Series::b).value().span().high - n.view_of(Series::b).value().span().low,
                50, 1e-3);
    const Span b_before = n.view_of(Series::b).value().span();
    n.zoom(Dimension::value, 250, 2.0, Series::a);
    EXPECT_NEAR(n.view_of(Series::b).value().span().low, b_before.low, 1e-6);
    EXPECT_NEAR(n.view_of(Series::b).value().span().high, b_before.high, 1e-6);

    // A fit of b alone; then the whole file, each its own, and following.
    n.fit_values(Range::nothing(), Range{150, 160});
    EXPECT_NEAR(n.view_of(Series::b).value().span().low, 150, 1e-4);
    EXPECT_NEAR(n.view_of(Series::b).value().span().high, 160, 1e-4);
    n.show_whole_file();
    EXPECT_NEAR(n.view_of(Series::b).value().span().low, 100, 1e-4);
    n.follow(data(0, 20, 0, 300), Range{0, 4}, Range{100, 300});
    EXPECT_NEAR(n.view().value().span().high, 4, 1e-6) << "a follows its own";
    EXPECT_NEAR(n.view_of(Series::b).value().span().high, 300, 1e-4) << "and b its own";
    // Ranges whose relation rounds: still followed.
    n.follow(data(0, 20, 0, 300), Range{-9491.083f, -4076.4998f}, Range{878.29834f, 1260.1213f});
    n.follow(data(0, 20, 0, 300), Range{-9491.083f, -3076.4998f}, Range{878.29834f, 1360.1213f});
    EXPECT_NEAR(n.view().value().span().high, -3076.4998, 1e-2);
    EXPECT_NEAR(n.view_of(Series::b).value().span().high, 1360.1213, 1e-3);
    n.follow(data(0, 20, 0, 300), Range{0, 4}, Range{100, 300});

    // Back through the whole file, the fit, the zooms and the pan, to one
    // shared range.
    for (int step = 0; step < 6; ++step) ASSERT_TRUE(n.back()) << step;
    EXPECT_FALSE(n.own_scales());
    EXPECT_EQ(n.view_of(Series::b).value().span(), n.view().value().span());
    ASSERT_TRUE(n.forward());
    EXPECT_TRUE(n.own_scales());
    n.set_own_scales(false, Range{0, 4}, Range{100, 300});
    EXPECT_FALSE(n.own_scales());
    EXPECT_NEAR(n.view().value().span().low, 0, 1e-6);
    EXPECT_NEAR(n.view().value().span().high, 300, 1e-4) << "one range, fitted to both";
}

} // namespace

// The start view of the command line: within the file's times, any values;
// the whole file stays the one that r shows, and u goes back to it.
TEST(Navigator, ShowsGivenSpansWithinTheLimits) {
    struct Case {
        const char* what;
        Span time;
        std::optional<Span> value;
        Span shown_time, shown_value;
        bool changed;
    } cases[] = {
        {"both axes", {2, 4}, Span{-5, 5}, {2, 4}, {-5, 5}, true},
        {"time alone", {2, 4}, std::nullopt, {2, 4}, {-1, 1}, true},
        {"cut to the file's times", {-5, 4}, std::nullopt, {0, 4}, {-1, 1}, true},
        {"the whole file", {-5, 50}, Span{-1, 1}, {0, 10}, {-1, 1}, false},
        {"times beyond the file stay", {20, 30}, Span{0, 2}, {0, 10}, {0, 2}, true},
        {"an empty value range stays", {2, 4}, Span{3, 3}, {2, 4}, {-1, 1}, true},
        {"too narrow to show stays",
         {2, std::nextafter(2.0, 3.0)},
         std::nullopt,
         {0, 10},
         {-1, 1},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Navigator n(1024, 640);
        n.follow(data(0, 10, -1, 1));
        EXPECT_EQ(n.show(c.time, c.value), c.changed);
        EXPECT_EQ(n.view().time().span(), c.shown_time);
        EXPECT_EQ(n.view().value().span(), c.shown_value);
        EXPECT_EQ(n.whole(Dimension::time), (Span{0, 10}));
        EXPECT_EQ(n.whole(Dimension::value), (Span{-1, 1}));
        EXPECT_EQ(n.back(), c.changed) << "a view chosen, to go back from";
        EXPECT_TRUE(n.shows_whole(Dimension::time) && n.shows_whole(Dimension::value));
    }
    // r shows the whole file from a start view, and growth does not move it.
    Navigator n(1024, 640);
    n.follow(data(0, 10, -1, 1));
    ASSERT_TRUE(n.show({2, 4}, Span{-5, 5}));
    n.follow(data(0, 20, -2, 2));
    EXPECT_EQ(n.view().time().span(), (Span{2, 4}));
    n.show_whole_file();
    EXPECT_EQ(n.view().time().span(), (Span{0, 20}));
    EXPECT_EQ(n.view().value().span(), (Span{-2, 2}));
}

// A logarithmic value axis: its ranges are the decades of the values above
// 0, which pans and zooms move through as a linear axis moves through
// values; the start view's values are values; going back undoes the switch.
TEST(Navigator, ALogarithmicValueAxisCountsInDecades) {
    Navigator n(1001, 501); // 500 rows between the edges
    const ScaleValues a{Range{-5, 1000}, Range{0.1f, 1000}}, b{Range{1, 2}, Range{1, 2}};
    n.follow(data(0, 10, -5, 1000), a, b);
    const Span linear = n.view().value().span();
    n.set_logarithmic(true, a, b);
    ASSERT_TRUE(n.logarithmic() && n.view().logarithmic());
    EXPECT_NEAR(n.view().value().span().low, -1, 1e-6);
    EXPECT_NEAR(n.view().value().span().high, 3, 1e-6);
    EXPECT_TRUE(n.shows_whole(Dimension::value));
    EXPECT_NEAR(n.values_of(n.view().value().span()).low, 0.1, 1e-7);

    n.pan(n.view(), 0, 125); // a quarter of four decades
    EXPECT_NEAR(n.view().value().span().low, 0, 1e-6);
    EXPECT_NEAR(n.view().value().span().high, 4, 1e-6);
    n.fit_values({Range{-2, 50}, Range{2, 50}});
    EXPECT_NEAR(n.view().value().span().low, std::log10(2.0), 1e-6);
    EXPECT_NEAR(n.view().value().span().high, std::log10(50.0), 1e-6);
    n.fit_values({Range{-2, 0}, Range::nothing()}); // nothing above 0: stays
    EXPECT_NEAR(n.view().value().span().high, std::log10(50.0), 1e-6);
    EXPECT_TRUE(n.show({0, 10}, Span{1, 100}));
    EXPECT_NEAR(n.view().value().span().high, 2, 1e-12);
    EXPECT_FALSE(n.show({0, 10}, Span{-1, 100})) << "no decade holds -1";
    // Too many decades for floats: the zoom out stays where it was.
    for (int k = 0; k < 40; ++k) n.zoom(Dimension::value, 250, 2.0);
    EXPECT_GE(n.view().value().span().low, -37);
    EXPECT_LE(n.view().value().span().high, 38);

    // A range for each graph: b's its own decades. No value above 0 at all:
    // 1 to 10.
    n.set_own_scales(true, a, b);
    EXPECT_NEAR(n.view_of(Series::b).value().span().low, 0, 1e-6);
    EXPECT_NEAR(n.view_of(Series::b).value().span().high, std::log10(2.0), 1e-6);
    n.follow(data(0, 10, -5, 0), Range{-5, 0}, Range{-5, 0});
    n.show_whole_file();
    EXPECT_EQ(n.view().value().span(), (Span{0, 1}));

    while (n.back()) {
    }
    EXPECT_FALSE(n.logarithmic() || n.own_scales());
    EXPECT_EQ(n.view().value().span(), linear);
}

namespace {

using G = Geometry;

// Whether `v` puts samples from `times` and `values` (values, or decades on
// a logarithmic axis) clear of the edges and of the axes that stand there:
// the lowest above the time axis and the notice, the first right of the
// value axis, the last left of b's.
::testing::AssertionResult roomy(const View& v, Span times, Span values) {
    const auto row = [&](double x) {
        return pixel_position(x, v.value().span().low, v.value().scale());
    };
    const int first = v.time().pixel_of(times.low), last = v.time().pixel_of(times.high);
    const int lowest = row(values.low), highest = row(values.high);
    if (first < G::margin_left || last > v.width() - 1 - G::margin_right ||
        lowest < G::margin_below || highest > v.height() - 1 - G::margin_above)
        return ::testing::AssertionFailure()
               << "columns " << first << ".." << last << " of " << v.width() << ", rows " << lowest
               << ".." << highest << " of " << v.height();
    return ::testing::AssertionSuccess();
}

// Room around the data: the whole file and f leave it, at any size and on
// either kind of axis, and the view follows the data with it; without
// margins the ranges run from the lowest to the highest exactly.
TEST(Navigator, MarginsKeepSamplesOffTheEdges) {
    const struct {
        const char* name;
        int w, h;
        double t0, t1;
        float v0, v1;
    } cases[] = {
        {"times from 0, values above 0", 1024, 640, 0, 10, 2, 5},
        {"values across 0", 640, 400, -3, 7, -1, 1},
        {"the least chart", G::min_width, G::min_height, 5, 6, 0, 100},
        {"epoch seconds", 1600, 900, 1.7e9, 1.7e9 + 3600, 1013, 1020},
    };
    // Both channels' values alike; those above 0 for a logarithmic axis.
    const auto follow = [](Navigator& n, double t0, double t1, float v0, float v1) {
        const ScaleValues a{Range{v0, v1}, v0 > 0 ? Range{v0, v1} : Range::nothing()};
        n.follow(data(t0, t1, v0, v1), a, a);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Navigator n(c.w, c.h);
        follow(n, c.t0, c.t1, c.v0, c.v1);
        EXPECT_EQ(n.view().value().span(), (Span{c.v0, c.v1})) << "exact without margins";
        n.set_margins(true);
        EXPECT_TRUE(n.shows_whole(Dimension::time) && n.shows_whole(Dimension::value));
        EXPECT_TRUE(roomy(n.view(), {c.t0, c.t1}, {c.v0, c.v1}));
        // The data grow: the view follows, with room.
        follow(n, c.t0, c.t1 + (c.t1 - c.t0), c.v0, c.v1 + 10);
        EXPECT_TRUE(roomy(n.view(), {c.t0, c.t1 + (c.t1 - c.t0)}, {c.v0, c.v1 + 10}));
        // A new size has room of its own.
        n.resize(c.w + 200, c.h + 100);
        EXPECT_TRUE(roomy(n.view(), {c.t0, c.t1 + (c.t1 - c.t0)}, {c.v0, c.v1 + 10}));
        // f, over what a zoom shows.
        n.zoom(Dimension::value, 0, 0.1);
        n.fit_values(Range{c.v0, c.v1});
        EXPECT_TRUE(roomy(n.view(), {c.t0, c.t1 + (c.t1 - c.t0)}, {c.v0, c.v1}));
        // Back to the whole file, and back and forward through the history.
        const Span fitted = n.view().value().span();
        n.show_whole_file();
        const Span whole = n.view().value().span();
        EXPECT_TRUE(n.back());
        EXPECT_EQ(n.view().value().span(), fitted);
        EXPECT_TRUE(n.forward());
        EXPECT_EQ(n.view().value().span(), whole);
        // A logarithmic axis leaves room in decades.
        if (c.v0 > 0) {
            n.set_logarithmic(true, Range::nothing(), Range::nothing());
            n.show_whole_file();
            EXPECT_TRUE(roomy(n.view(), {c.t0, c.t1 + (c.t1 - c.t0)},
                              {std::log10(c.v0), std::log10(c.v1 + 10)}));
            n.set_logarithmic(false, Range::nothing(), Range::nothing());
        }
        // And none without margins.
        n.show_whole_file();
        n.set_margins(false);
        EXPECT_EQ(n.view().value().span(), (Span{c.v0, c.v1 + 10}));
        EXPECT_EQ(n.view().time().span(), (Span{c.t0, c.t1 + (c.t1 - c.t0)}));
    }
}

// A range asked for is shown exactly, margins or not; one value or one time
// widened has its samples in the middle already and gets no more room; the
// spans without data stay 0 to 1.
TEST(Navigator, MarginsLeaveAskedRangesAndSingleValuesAlone) {
    Navigator n(1024, 640);
    n.set_margins(true);
    EXPECT_EQ(n.view().time().span(), (Span{0, 1}));
    EXPECT_EQ(n.view().value().span(), (Span{0, 1}));
    n.follow(data(0, 10, 2, 5));
    EXPECT_TRUE(n.show({2, 4}, Span{3, 4}));
    EXPECT_EQ(n.view().time().span(), (Span{2, 4}));
    EXPECT_EQ(n.view().value().span(), (Span{3, 4}));
    n.follow(data(7, 7, 5, 5));
    n.show_whole_file();
    EXPECT_EQ(n.view().value().span(),
              (Span{static_cast<float>(5.0 - 0.05), static_cast<float>(5.0 + 0.05)}));
    EXPECT_EQ(n.view().time().span(), (Span{7.0 - 0.07, 7.0 + 0.07}));
}

// Each graph's own range has the same room: the extremes of a and b fall on
// the same rows, clear of the edges.
TEST(Navigator, MarginsForEachGraphsOwnRange) {
    Navigator n(1024, 640);
    n.set_margins(true);
    n.follow(data(0, 10, -50, 5), Range{1, 5}, Range{-50, 20});
    n.set_own_scales(true, Range{1, 5}, Range{-50, 20});
    n.show_whole_file();
    EXPECT_TRUE(roomy(n.view_of(Series::a), {0, 10}, {1, 5}));
    EXPECT_TRUE(roomy(n.view_of(Series::b), {0, 10}, {-50, 20}));
    EXPECT_NEAR(n.view_of(Series::a).value().pixel_of(1.0),
                n.view_of(Series::b).value().pixel_of(-50.0), 1);
    EXPECT_NEAR(n.view_of(Series::a).value().pixel_of(5.0),
                n.view_of(Series::b).value().pixel_of(20.0), 1);
}

// The axes stand at 0 but where the margins keep data on one side of 0
// (touching it or not) off the edges: there the axis stands at the edge.
TEST(Navigator, AxesAtZeroOnlyWhereTheDataCrossIt) {
    const struct {
        const char* name;
        bool margins;
        double t0, t1;
        float v0, v1;
        bool time_at_zero, value_at_zero; // the value axis at time 0, the time axis at value 0
    } cases[] = {
        {"without margins, always", false, 1, 2, 3, 4, true, true},
        {"times from 0, values to 0", true, 0, 5, -2, 0, false, false},
        {"across 0 both", true, -1, 5, -2, 3, true, true},
        {"times after 0, values across", true, 2, 5, -2, 3, false, true},
    };
    for (const auto& c : cases) {
        Navigator n(1024, 640);
        n.set_margins(c.margins);
        n.follow(data(c.t0, c.t1, c.v0, c.v1));
        EXPECT_EQ(n.axis_at_zero(Dimension::time), c.time_at_zero) << c.name;
        EXPECT_EQ(n.axis_at_zero(Dimension::value), c.value_at_zero) << c.name;
    }
    Navigator empty(1024, 640);
    empty.set_margins(true);
    EXPECT_FALSE(empty.axis_at_zero(Dimension::value)) << "no samples: at the edges";
}

} // namespace
