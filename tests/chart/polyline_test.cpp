#include "chart/polyline.h"

#include "chart/View.h"
#include "chart/scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

TEST(SamplePoint, MapsTheEndsOntoTheFirstAndLastPixels) {
    const View f(1024, 640, {0.0, 1.0}, {-1.25, 1.5});
    ASSERT_TRUE(f.usable());
    EXPECT_EQ(sample_point(f, 0.0, 0.5f), (Vertex{0, 406}));
    EXPECT_EQ(sample_point(f, 0.5, 0.75f), (Vertex{511, 464}));
    EXPECT_EQ(sample_point(f, 1.0, 1.5f), (Vertex{1023, 639}));
    EXPECT_EQ(sample_point(f, 0.0, -1.25f), (Vertex{0, 0}));
    EXPECT_EQ(sample_point(f, 0.5, -1.0f), (Vertex{511, 58}));
    EXPECT_EQ(sample_point(f, 1.0, -0.5f), (Vertex{1023, 174}));
}

TEST(SamplePoint, AgreesWithTheViewAtEpochSeconds) {
    // Samples 10 s apart at 1.7e9 s: a float time could not tell them apart.
    const View v(1024, 640, {1.7e9, 1.7e9 + 1023.0}, {0.0, 639.0});
    for (int i = 0; i < 103; ++i) {
        const double t = 1.7e9 + i * 10.0;
        const Vertex p = sample_point(v, t, static_cast<float>(i));
        EXPECT_EQ(p, (Vertex{i * 10, i}));
        EXPECT_EQ(p.x, v.time().pixel_of(t));
        EXPECT_EQ(p.y, v.value().pixel_of(i));
    }
}

// What a drawing is kept by: how its view maps samples, whatever the size.
TEST(View, MapsLikeAnotherWithTheSameStartsAndScales) {
    const View v(61, 47, {1.7e9, 1.7e9 + 40.0}, {-3.0, 2.0});
    EXPECT_TRUE(v.maps_like(View(61, 47, {1.7e9, 1.7e9 + 40.0}, {-3.0, 2.0})));
    EXPECT_TRUE(v.maps_like(View(121, 47, {1.7e9, 1.7e9 + 80.0}, {-3.0, 2.0})))
        << "twice as wide over twice the time: the same scale";
    EXPECT_FALSE(v.maps_like(v.with(Dimension::time, {1.7e9 + 1.0, 1.7e9 + 41.0})));
    EXPECT_FALSE(v.maps_like(v.with(Dimension::value, {-3.0, 3.0})));
}

// Positions equal to the inputs: column = trunc(t), row = trunc(v).
const View unit(2, 2, {0.0, 1.0}, {0.0, 1.0});

std::vector<Vertex> reduce(const std::vector<double>& t, const std::vector<float>& v) {
    std::vector<Vertex> out;
    ColumnReducer r(unit);
    r.add(t.data(), v.data(), t.size(), out);
    r.finish(out);
    return out;
}

TEST(ColumnReducer, KeepsFirstExtremesAndLastInTheirOrder) {
    // Column 3: rows 5, 9 (highest), 2, 1 (lowest), 7, 3; then column 4.
    EXPECT_EQ(reduce({3, 3, 3, 3, 3, 3, 4}, {5, 9, 2, 1, 7, 3, 4}),
              (std::vector<Vertex>{{3, 5}, {3, 9}, {3, 1}, {3, 3}, {4, 4}}));
    // Lowest before highest; the first is also the last.
    EXPECT_EQ(reduce({3, 3, 3, 3}, {5, 1, 9, 5}),
              (std::vector<Vertex>{{3, 5}, {3, 1}, {3, 9}, {3, 5}}));
    // Extremes that are the first or last sample are not repeated.
    EXPECT_EQ(reduce({0, 0, 0, 1, 1}, {1, 4, 8, 6, 6}),
              (std::vector<Vertex>{{0, 1}, {0, 8}, {1, 6}}));
    // A column met again after another one starts a new run.
    EXPECT_EQ(reduce({2, 5, 2, 2}, {1, 1, 3, 0}),
              (std::vector<Vertex>{{2, 1}, {5, 1}, {2, 3}, {2, 0}}));
    EXPECT_EQ(reduce({7}, {7}), (std::vector<Vertex>{{7, 7}}));
    EXPECT_TRUE(reduce({}, {}).empty());
}

TEST(ColumnReducer, LongRunsGiveAtMostFourVerticesAColumn) {
    // 1000 samples a column, well past the length it looks at in one block.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> row(0.0f, 500.0f);
    std::vector<double> t;
    std::vector<float> v;
    for (int i = 0; i < 20000; ++i) {
        t.push_back(i / 1000);
        v.push_back(row(rng));
    }
    const std::vector<Vertex> out = reduce(t, v);
    EXPECT_LE(out.size(), 4u * 20);
    EXPECT_GE(out.size(), 3u * 20);
    for (int c = 0; c < 20; ++c) {
        int low = 1000, high = -1;
        for (int i = c * 1000; i < (c + 1) * 1000; ++i) {
            low = std::min(low, static_cast<int>(v[i]));
            high = std::max(high, static_cast<int>(v[i]));
        }
        EXPECT_NE(std::find(out.begin(), out.end(), Vertex{c, low}), out.end()) << c;
        EXPECT_NE(std::find(out.begin(), out.end(), Vertex{c, high}), out.end()) << c;
    }
}

TEST(ColumnReducer, PiecesGiveTheSameVerticesAsTheWhole) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> value(-10.0f, 600.0f);
    std::uniform_int_distribution<int> run(1, 400);
    std::uniform_int_distribution<int> piece(1, 300);
    std::vector<double> t;
    std::vector<float> v;
    double column = 0.0;
    while (t.size() < 30000) {
        const int n = run(rng);
        for (int i = 0; i < n; ++i) {
            t.push_back(column + 0.5);
            v.push_back(value(rng));
        }
        column += (rng() % 5 == 0) ? -3.0 : 1.0; // now and then back in time
    }
    t[777] = std::nan(""); // a time that is no time lies on column 0
    const std::vector<Vertex> whole = reduce(t, v);

    std::vector<Vertex> pieces;
    ColumnReducer r(unit);
    for (std::size_t i = 0; i < t.size();) {
        const std::size_t n = std::min<std::size_t>(piece(rng), t.size() - i);
        r.add(t.data() + i, v.data() + i, n, pieces);
        i += n;
    }
    r.finish(pieces);
    EXPECT_EQ(pieces, whole);
}

} // namespace
