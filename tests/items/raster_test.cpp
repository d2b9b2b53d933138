#include "items/raster.h"

#include "support/surfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pixels = std::set<std::pair<int, int>>;
using i64 = std::int64_t;
constexpr Uint32 ink = 0x7C48E8;
constexpr int billion = 1'000'000'000; // the chart's pixel_limit

struct LineCase {
    const char* name;
    int x0, y0, x1, y1;
    Pixels expected;
};

// Surface 20 wide and 16 high; coordinates from the bottom-left corner.
const std::vector<LineCase> line_cases = {
    {"zero length", 3, 1, 3, 1, {}},
    {"shallow up right", 0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
    // At err = 0 the minor coordinate waits, so the reverse is not a mirror.
    {"shallow down left", 4, 2, 0, 0, {{4, 2}, {3, 2}, {2, 1}, {1, 1}}},
    {"45 degrees counts as steep", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
    {"steep", 0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
    {"vertical", 15, 0, 15, 4, {{15, 0}, {15, 1}, {15, 2}, {15, 3}}},
    {"horizontal", 2, 5, 7, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}},
    {"octant x+ y+", 10, 10, 14, 12, {{10, 10}, {11, 10}, {12, 11}, {13, 11}}},
    {"octant x- y+", 10, 10, 6, 12, {{10, 10}, {9, 10}, {8, 11}, {7, 11}}},
    {"octant x+ y-", 10, 10, 14, 8, {{10, 10}, {11, 10}, {12, 9}, {13, 9}}},
    {"octant x- y-", 10, 10, 6, 8, {{10, 10}, {9, 10}, {8, 9}, {7, 9}}},
    {"octant y+ x+", 10, 10, 12, 14, {{10, 10}, {10, 11}, {11, 12}, {11, 13}}},
    {"octant y+ x-", 10, 10, 8, 14, {{10, 10}, {10, 11}, {9, 12}, {9, 13}}},
    {"octant y- x+", 10, 10, 12, 6, {{10, 10}, {10, 9}, {11, 8}, {11, 7}}},
    {"octant y- x-", 10, 10, 8, 6, {{10, 10}, {10, 9}, {9, 8}, {9, 7}}},
    {"single pixel", 5, 5, 6, 5, {{5, 5}}},
    {"leaves through the bottom", 0, 0, 4, -2, {{0, 0}, {1, 0}}},
    {"leaves through the right", 18, 3, 22, 3, {{18, 3}, {19, 3}}},
    {"leaves through the top", 1, 14, 1, 17, {{1, 14}, {1, 15}}},
    // "shallow up right" moved: the hidden first steps still advance y.
    {"enters through the left", -2, 0, 2, 2, {{0, 1}, {1, 1}}},
    // The hidden first step is an err = 0 tie, so column 0 stays on row 0.
    {"enters through the left at a tie", -1, 0, 3, 2, {{0, 0}, {1, 1}, {2, 1}}},
    // Steep, x = 3 4 4 4 4 4 4 5 for y = -4 .. 3: x is inside long before y.
    {"enters through the bottom", 3, -4, 5, 4, {{4, 0}, {4, 1}, {4, 2}, {5, 3}}},
    {"clips the corner", -2, 2, 3, -3, {{0, 0}}},
    {"passes by the corner", -5, 3, 3, -5, {}},
    {"passes above", -10, 16, 30, 40, {}},
    {"enters and leaves",
     -3,
     17,
     23,
     -9,
     {{0, 14},
      {1, 13},
      {2, 12},
      {3, 11},
      {4, 10},
      {5, 9},
      {6, 8},
      {7, 7},
      {8, 6},
      {9, 5},
      {10, 4},
      {11, 3},
      {12, 2},
      {13, 1},
      {14, 0}}},
    {"from a billion left", -billion, 7, 3, 7, {{0, 7}, {1, 7}, {2, 7}}},
    {"to a billion below", 6, 2, 6, -billion, {{6, 2}, {6, 1}, {6, 0}}},
    {"from the far corner", -billion, -billion, 2, 2, {{0, 0}, {1, 1}}},
};

TEST(DrawLine, SetsExactlyTheExpectedPixels) {
    for (const auto& c : line_cases) {
        SCOPED_TRACE(c.name);
        for (int pad : {0, 3}) {
            const OwnedSurface s = make_padded_surface(20, 16, pad);
            testing::internal::CaptureStdout();
            draw_line(s.get(), c.x0, c.y0, c.x1, c.y1, ink);
            // Pixels outside are left out, not reported.
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
            EXPECT_EQ(pixels_not(s.get()), c.expected);
            for (const auto& [x, y] : c.expected) EXPECT_EQ(pixel_at(s.get(), x, y), ink);
        }
    }
}

TEST(DrawLine, LeavesRowPaddingAlone) {
    const OwnedSurface s = make_padded_surface(10, 8, 2);
    testing::internal::CaptureStdout();
    // Across the whole surface, rows left to right and columns top to bottom.
    for (int y = 0; y < 8; ++y) draw_line(s.get(), -1, y, 11, y, ink);
    for (int x = 0; x < 10; ++x) draw_line(s.get(), x, 9, x, -2, ink);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    for (int y = 0; y < 8; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(s.get()->pixels) +
                                                          y * s.get()->pitch);
        for (int x = 0; x < 10; ++x) EXPECT_EQ(row[x], ink);
        EXPECT_EQ(row[10], 0u) << "padding of row " << y;
        EXPECT_EQ(row[11], 0u) << "padding of row " << y;
    }
}

// The picture a line should leave on a w × h surface with `pad` unused pixels
// after each row, in SDL's layout (top row first), to compare with memcmp.
class Picture {
public:
    Picture(int w, int h, int pad) { reset(w, h, pad); }
    // Blank, of another size; keeps the memory it has.
    void reset(int w, int h, int pad) {
        w_ = w;
        h_ = h;
        stride_ = w + pad;
        px_.assign(static_cast<std::size_t>(stride_) * h, 0u);
    }
    void set(i64 x, i64 y) {
        if (x >= 0 && x < w_ && y >= 0 && y < h_) px_[(h_ - 1 - y) * stride_ + x] = ink;
    }
    void clear() { std::memset(px_.data(), 0, px_.size() * sizeof(Uint32)); }
    bool operator==(const Picture& o) const { return px_ == o.px_; }
    int pad() const { return stride_ - w_; }

    // Empty when `s` holds this picture, padding included; else the first differences.
    std::string difference(SDL_Surface* s) const {
        if (std::memcmp(s->pixels, px_.data(), px_.size() * sizeof(Uint32)) == 0) return "";
        std::ostringstream o;
        int shown = 0;
        for (int row = 0; row < h_ && shown < 6; ++row)
            for (int col = 0; col < stride_ && shown < 6; ++col) {
                const Uint32 got = reinterpret_cast<const Uint32*>(
                    static_cast<const Uint8*>(s->pixels) + row * s->pitch)[col];
                const Uint32 want = px_[row * stride_ + col];
                if (got == want) continue;
                o << (col >= w_ ? " padding" : "") << " (" << col << ", " << h_ - 1 - row << ") "
                  << (got ? "set" : "not set") << ";";
                ++shown;
            }
        return o.str();
    }

private:
    int w_ = 0, h_ = 0, stride_ = 0;
    std::vector<Uint32> px_;
};

// The plain line: the Bresenham loop over the whole segment in 64 bits,
// keeping the pixels inside. It walks every step from the start, but stops
// once the major coordinate is past the surface's far edge, as it only moves
// further away then; so it suits starts up to a few thousand pixels out.
void stepped_line(Picture& p, int w, int h, i64 x0, i64 y0, i64 x1, i64 y1) {
    i64 dx = x1 - x0;
    i64 dy = y1 - y0;
    const bool steep = std::abs(dy) >= std::abs(dx);
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
        dx = x1 - x0;
        dy = y1 - y0;
    }
    const i64 xstep = dx < 0 ? -1 : 1;
    const i64 ystep = dy < 0 ? -1 : 1;
    dx = std::abs(dx);
    dy = std::abs(dy);
    const i64 straight = 2 * dy;
    const i64 diagonal = 2 * dy - 2 * dx;
    i64 err = 2 * dy - dx;
    const i64 x_size = steep ? h : w;
    for (i64 x = x0, y = y0; x != x1; x += xstep) {
        if ((xstep > 0 && x >= x_size) || (xstep < 0 && x < 0)) break;
        if (steep)
            p.set(y, x);
        else
            p.set(x, y);
        if (err > 0) {
            err += diagonal;
            y += ystep;
        } else {
            err += straight;
        }
    }
}

// The same line from its geometry, column by column (row by row when steep):
// step k lies k/|du| of the way along, and its minor offset |dv| k / |du| is
// rounded to the nearest integer, halves down (the err = 0 rule). Exact for
// any int end points, in 128 bits, and as fast for far starts as near ones.
void rounded_line(Picture& p, int w, int h, i64 x0, i64 y0, i64 x1, i64 y1) {
    __extension__ using u128 = unsigned __int128;
    const bool steep = std::abs(y1 - y0) >= std::abs(x1 - x0);
    const i64 u0 = steep ? y0 : x0, u1 = steep ? y1 : x1;
    const i64 v0 = steep ? x0 : y0, v1 = steep ? x1 : y1;
    const u128 du = static_cast<u128>(std::abs(u1 - u0));
    const u128 dv = static_cast<u128>(std::abs(v1 - v0));
    for (i64 u = 0; u < (steep ? h : w); ++u) {
        const i64 k = u1 >= u0 ? u - u0 : u0 - u; // the step that reaches u
        if (k < 0 || static_cast<u128>(k) >= du) continue;
        const u128 q = dv * static_cast<u128>(k) / du;
        const u128 r = dv * static_cast<u128>(k) % du;
        const i64 m = static_cast<i64>(q) + (2 * r > du ? 1 : 0);
        const i64 v = v1 >= v0 ? v0 + m : v0 - m;
        if (steep)
            p.set(v, u);
        else
            p.set(u, v);
    }
}

// Random segments for a w × h surface. Each coordinate comes from a reach:
// near (around and across the edges), within a thousand, a million or a
// billion pixels, or anywhere in int. Ends are independent, aimed through the
// surface from the start, or make the line horizontal, vertical, diagonal,
// one off diagonal or of zero length.
enum class Reach { near, thousand, million, billion, any_int };

class Segments {
public:
    explicit Segments(unsigned seed) : rng_(seed) {}

    int coordinate(Reach r, int size) {
        switch (r) {
        case Reach::near:
            return uniform(-4, size + 3);
        case Reach::thousand:
            return uniform(-1000, 1000);
        case Reach::million:
            return uniform(-1'000'000, 1'000'000);
        case Reach::billion:
            return chance(8) ? (chance(2) ? billion : -billion) : uniform(-billion, billion);
        case Reach::any_int: {
            static const int edges[] = {INT_MIN, INT_MIN + 1, INT_MAX - 1, INT_MAX};
            return chance(4) ? edges[uniform(0, 3)] : uniform(INT_MIN, INT_MAX);
        }
        }
        return 0;
    }

    Reach any_reach() { return static_cast<Reach>(uniform(0, 4)); }

    // An end for the start (x0, y0): see above.
    void end_for(int w, int h, int x0, int y0, int& x1, int& y1) {
        switch (uniform(0, 7)) {
        case 0:
        case 1: { // aimed: through a point near the surface, ending before or beyond it
            const i64 tx = uniform(-2, w + 1), ty = uniform(-2, h + 1);
            const double f = chance(4) ? 0.0 : std::uniform_real_distribution<double>(0, 1.5)(rng_);
            x1 = clamp(tx + static_cast<i64>(static_cast<double>(tx - x0) * f));
            y1 = clamp(ty + static_cast<i64>(static_cast<double>(ty - y0) * f));
            return;
        }
        case 2: { // horizontal or vertical
            x1 = coordinate(any_reach(), w);
            y1 = coordinate(any_reach(), h);
            if (chance(2))
                y1 = y0;
            else
                x1 = x0;
            return;
        }
        case 3: { // diagonal or one off it
            const i64 d = std::abs(i64{coordinate(any_reach(), w)} - x0);
            const i64 sx = chance(2) ? 1 : -1, sy = chance(2) ? 1 : -1;
            const i64 off = uniform(-1, 1);
            x1 = clamp(x0 + sx * d);
            y1 = clamp(y0 + sy * (std::abs(i64{x1} - x0) + off));
            return;
        }
        case 4: // zero length
            x1 = x0;
            y1 = y0;
            return;
        default:
            x1 = coordinate(any_reach(), w);
            y1 = coordinate(any_reach(), h);
            return;
        }
    }

    int uniform(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }
    bool chance(int one_in) { return uniform(1, one_in) == 1; }

private:
    static int clamp(i64 v) { return static_cast<int>(std::clamp<i64>(v, INT_MIN, INT_MAX)); }
    std::mt19937 rng_;
};

struct TestSurface {
    int w, h, pad;
};
// Mostly 37 × 23 with and without padding; also transposed, and one pixel.
const TestSurface test_surfaces[] = {{37, 23, 0}, {37, 23, 3}, {23, 37, 1},
                                     {37, 23, 0}, {37, 23, 3}, {1, 1, 2}};

// Draws `count` segments from `next` on every test surface in turn and
// compares each with `reference`; stops after a few mismatches.
template <class Next, class Reference>
void compare_lines(int count, Next next, Reference reference) {
    int failures = 0;
    std::vector<std::pair<OwnedSurface, Picture>> surfaces;
    for (const auto& t : test_surfaces)
        surfaces.emplace_back(make_padded_surface(t.w, t.h, t.pad), Picture(t.w, t.h, t.pad));
    testing::internal::CaptureStdout();
    for (int i = 0; i < count && failures < 5; ++i) {
        const std::size_t which = static_cast<std::size_t>(i) % surfaces.size();
        auto& [s, want] = surfaces[which];
        const TestSurface& t = test_surfaces[which];
        int x0, y0, x1, y1;
        next(t.w, t.h, x0, y0, x1, y1);
        std::memset(s.get()->pixels, 0, static_cast<std::size_t>(s.get()->pitch) * t.h);
        draw_line(s.get(), x0, y0, x1, y1, ink);
        want.clear();
        reference(want, t.w, t.h, x0, y0, x1, y1);
        const std::string diff = want.difference(s.get());
        if (!diff.empty()) {
            ++failures;
            ADD_FAILURE() << "draw_line(" << x0 << ", " << y0 << ", " << x1 << ", " << y1 << ") on "
                          << t.w << " x " << t.h << " padded " << t.pad << ":" << diff;
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Starts within a few thousand pixels: every line checked against the plain
// loop itself, and the rounded line (which the far starts below rely on)
// checked against it too. Ends anywhere, a billion away and beyond included.
TEST(DrawLine, MatchesThePlainLoopForNearStarts) {
    Segments random(1);
    int disagreements = 0;
    Picture rounded(1, 1, 0);
    compare_lines(
        300'000,
        [&](int w, int h, int& x0, int& y0, int& x1, int& y1) {
            x0 = random.coordinate(random.chance(6) ? Reach::thousand : Reach::near, w);
            y0 = random.coordinate(random.chance(6) ? Reach::thousand : Reach::near, h);
            random.end_for(w, h, x0, y0, x1, y1);
        },
        [&](Picture& want, int w, int h, int x0, int y0, int x1, int y1) {
            stepped_line(want, w, h, x0, y0, x1, y1);
            rounded.reset(w, h, want.pad());
            rounded_line(rounded, w, h, x0, y0, x1, y1);
            if (!(rounded == want) && ++disagreements <= 5)
                ADD_FAILURE() << "rounded line differs for (" << x0 << ", " << y0 << ") to (" << x1
                              << ", " << y1 << ")";
        });
}

// A few starts a million pixels out, where the plain loop walks a million steps.
TEST(DrawLine, MatchesThePlainLoopForStartsAMillionOut) {
    Segments random(2);
    compare_lines(
        150,
        [&](int w, int h, int& x0, int& y0, int& x1, int& y1) {
            x0 = random.coordinate(Reach::million, w);
            y0 = random.coordinate(Reach::million, h);
            random.end_for(w, h, x0, y0, x1, y1);
        },
        stepped_line);
}

// Starts far out, up to the ends of int, where only the rounded line is
// affordable: the clipped line must cost nothing for the hidden part and
// still enter with the right minor coordinate and error term.
TEST(DrawLine, MatchesTheRoundedLineForFarStarts) {
    Segments random(3);
    compare_lines(
        300'000,
        [&](int w, int h, int& x0, int& y0, int& x1, int& y1) {
            const Reach far[] = {Reach::million, Reach::billion, Reach::any_int};
            x0 = random.coordinate(random.chance(3) ? Reach::near : far[random.uniform(0, 2)], w);
            y0 = random.coordinate(far[random.uniform(0, 2)], h);
            if (random.chance(2)) std::swap(x0, y0);
            random.end_for(w, h, x0, y0, x1, y1);
        },
        rounded_line);
}

// From a billion (or the end of int) on one side to the other: drawn at once,
// with the pixels a hand can check. A stepping line would take seconds here.
TEST(DrawLine, CrossesFromOneFarSideToTheOtherAtOnce) {
    const OwnedSurface s = make_padded_surface(37, 23, 3);
    Pixels row, column, diagonal;
    for (int x = 0; x < 37; ++x) row.insert({x, 11});
    for (int y = 0; y < 23; ++y) column.insert({30, y}), diagonal.insert({y, y});
    const std::vector<LineCase> cases = {
        {"row", -billion, 11, billion, 11, row},
        {"row right to left", billion, 11, -billion, 11, row},
        {"column", 30, billion, 30, -billion, column},
        {"diagonal over all of int", INT_MIN, INT_MIN, INT_MAX, INT_MAX, diagonal},
        {"diagonal back", INT_MAX - 1, INT_MAX - 1, INT_MIN, INT_MIN, diagonal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(s.get()->pixels, 0, static_cast<std::size_t>(s.get()->pitch) * 23);
        draw_line(s.get(), c.x0, c.y0, c.x1, c.y1, ink);
        EXPECT_EQ(pixels_not(s.get()), c.expected);
    }
    // Sloped both ways, through the middle.
    const int sloped[][4] = {{-billion, -200'000'000, billion, 200'000'023},
                             {billion, 200'000'023, -billion, -200'000'000},
                             {-300'000'000, -billion, 300'000'037, billion},
                             {INT_MIN, 0, INT_MAX, 22}};
    for (const auto& l : sloped) {
        SCOPED_TRACE(testing::Message() << l[0] << ", " << l[1] << " to " << l[2] << ", " << l[3]);
        std::memset(s.get()->pixels, 0, static_cast<std::size_t>(s.get()->pitch) * 23);
        draw_line(s.get(), l[0], l[1], l[2], l[3], ink);
        Picture want(37, 23, 3);
        rounded_line(want, 37, 23, l[0], l[1], l[2], l[3]);
        EXPECT_EQ(want.difference(s.get()), "");
        EXPECT_FALSE(pixels_not(s.get()).empty());
    }
}

struct PixelCase {
    int x, y;
    bool written;
};

// A line drawn within a box sets exactly the whole line's pixels in the box;
// drawn box by box over boxes that cover the surface, the whole line.
TEST(DrawLine, WithinABoxSetsTheWholeLinesPixelsThere) {
    std::mt19937 rng(11);
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < 20000; ++i) {
        const int w = in(1, 40), h = in(1, 40);
        const int x0 = in(-60, 100), y0 = in(-60, 100), x1 = in(-60, 100), y1 = in(-60, 100);
        Surface whole = make_surface(w, h), within = make_surface(w, h);
        draw_line(whole.get(), x0, y0, x1, y1, ink);
        const Box box{in(-10, w), in(-10, h), in(0, w + 10), in(0, h + 10)};
        draw_line_within(within.get(), box, x0, y0, x1, y1, ink);
        Pixels want;
        for (const auto& p : pixels_not(whole.get()))
            if (p.first >= box.x && p.first < box.x + box.w && p.second >= box.y &&
                p.second < box.y + box.h)
                want.insert(p);
        ASSERT_EQ(pixels_not(within.get()), want)
            << "(" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ") within " << box.x
            << ", " << box.y << ", " << box.w << " x " << box.h << " on " << w << " x " << h;
        // Strips of columns (or rows) cut at random: together, the line.
        Surface pieces = make_surface(w, h);
        const bool columns = in(0, 1);
        for (int at = 0; at < (columns ? w : h);) {
            const int size = in(1, 7);
            draw_line_within(pieces.get(), columns ? Box{at, 0, size, h} : Box{0, at, w, size}, x0,
                             y0, x1, y1, ink);
            at += size;
        }
        ASSERT_EQ(pixels_not(pieces.get()), pixels_not(whole.get()));
    }
}

// Walked in pieces with some of them left out: what is drawn is the line's
// own, and every pixel of the line that is not drawn lies in a piece's box
// that was said to be covered; with none covered, exactly the line.
TEST(DrawLine, SkippingCoveredPiecesLeavesOutOnlyTheirPixels) {
    std::mt19937 rng(13);
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    struct Asked {
        std::vector<Box> boxes, skipped;
        std::mt19937* rng;
        int skip_one_in;
    };
    for (int i = 0; i < 20000; ++i) {
        const int w = in(1, 60), h = in(1, 60);
        const int x0 = in(0, w - 1), y0 = in(0, h - 1), x1 = in(0, w - 1), y1 = in(0, h - 1);
        const int piece = in(1, 9);
        Surface whole = make_surface(w, h), walked = make_surface(w, h);
        draw_line(whole.get(), x0, y0, x1, y1, ink);
        Asked asked{{}, {}, &rng, i % 3 == 0 ? 0 : in(2, 4)};
        draw_line_skipping(
            walked.get(), x0, y0, x1, y1, ink, piece,
            [](const void* context, const Box& box) {
                auto* a = const_cast<Asked*>(static_cast<const Asked*>(context));
                a->boxes.push_back(box);
                const bool skip = a->skip_one_in > 0 && (*a->rng)() % a->skip_one_in == 0;
                if (skip) a->skipped.push_back(box);
                return skip;
            },
            &asked);
        const Pixels line = pixels_not(whole.get()), drawn = pixels_not(walked.get());
        auto in_any = [](const std::vector<Box>& boxes, std::pair<int, int> p) {
            return std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) {
                return p.first >= b.x && p.first < b.x + b.w && p.second >= b.y &&
                       p.second < b.y + b.h;
            });
        };
        for (const auto& p : drawn) ASSERT_TRUE(line.count(p)) << "not the line's pixel";
        for (const auto& p : line) {
            ASSERT_TRUE(in_any(asked.boxes, p)) << "a piece's box misses its pixel";
            if (!drawn.count(p)) {
                ASSERT_TRUE(in_any(asked.skipped, p)) << "left out unasked";
            }
        }
        if (asked.skip_one_in == 0) {
            ASSERT_EQ(drawn, line);
        }
    }
}

TEST(PutPixel, AcceptsExactlyTheSurface) {
    const std::vector<PixelCase> cases = {
        {0, 0, true},  {9, 7, true},   {0, 7, true},   {9, 0, true},   {10, 0, false},
        {0, 8, false}, {-1, 8, false}, {-1, 5, false}, {3, -7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        Surface s = make_surface(10, 8);
        testing::internal::CaptureStdout();
        EXPECT_EQ(put_pixel(s.get(), c.x, c.y, ink), c.written);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing is printed";
        const Pixels expected = c.written ? Pixels{{c.x, c.y}} : Pixels{};
        EXPECT_EQ(pixels_not(s.get()), expected);
    }
}

TEST(PutPixel, BottomLeftOriginInSdlMemory) {
    Surface s = make_surface(10, 8);
    put_pixel(s.get(), 0, 7, ink); // top-left: SDL's first pixel
    put_pixel(s.get(), 9, 0, ink); // bottom-right: SDL's last pixel
    const auto* first = static_cast<const Uint32*>(s.get()->pixels);
    const auto* last_row =
        reinterpret_cast<const Uint32*>(static_cast<Uint8*>(s.get()->pixels) + 7 * s.get()->pitch);
    EXPECT_EQ(first[0], ink);
    EXPECT_EQ(last_row[9], ink);
}

TEST(BlitSurface, PlacesTheBottomLeftCorner) {
    Surface source = make_surface(4, 20, 0x123456);
    Surface destination = make_surface(50, 100);
    blit_surface(0, 0, source.get(), destination.get());
    // Rows 0..19 from the bottom, columns 0..3: the source's top row is SDL row 80.
    EXPECT_EQ(box_not(destination.get()).x0, 0);
    EXPECT_EQ(box_not(destination.get()).y0, 0);
    EXPECT_EQ(box_not(destination.get()).x1, 3);
    EXPECT_EQ(box_not(destination.get()).y1, 19);

    Surface moved = make_surface(50, 100);
    blit_surface(7, 30, source.get(), moved.get());
    const Bounds b = box_not(moved.get());
    EXPECT_EQ(b.x0, 7);
    EXPECT_EQ(b.y0, 30);
    EXPECT_EQ(b.x1, 10);
    EXPECT_EQ(b.y1, 49);
}

TEST(BlitSurface, TallerSourceShowsItsBottomRows) {
    Surface source = make_surface(2, 10);
    put_pixel(source.get(), 0, 0, ink); // bottom row
    put_pixel(source.get(), 1, 9, ink); // top row, above the destination
    Surface destination = make_surface(2, 4);
    blit_surface(0, 0, source.get(), destination.get());
    EXPECT_EQ(pixels_not(destination.get()), (Pixels{{0, 0}}));
}

TEST(BlitSurface, ColourKeyedSourceCopiesOnlyItsDrawing) {
    Surface keyed = make_surface(3, 3);
    put_pixel(keyed.get(), 1, 1, ink);
    SDL_SetColorKey(keyed.get(), SDL_SRCCOLORKEY, 0);
    Surface opaque = make_surface(3, 3);
    put_pixel(opaque.get(), 1, 1, ink);

    Surface onto_keyed = make_surface(5, 5, 0xFFFFFF);
    blit_surface(1, 1, keyed.get(), onto_keyed.get());
    EXPECT_EQ(pixels_not(onto_keyed.get(), 0xFFFFFF), (Pixels{{2, 2}}));

    Surface onto_opaque = make_surface(5, 5, 0xFFFFFF);
    blit_surface(1, 1, opaque.get(), onto_opaque.get());
    EXPECT_EQ(pixels_not(onto_opaque.get(), 0xFFFFFF).size(), 9u); // the whole 3 × 3 box
    EXPECT_EQ(pixel_at(onto_opaque.get(), 2, 2), ink);
    EXPECT_EQ(pixel_at(onto_opaque.get(), 1, 1), 0u);
}

TEST(BlitSurface, MissingSourceCopiesNothing) {
    Surface destination = make_surface(5, 5, 0xFFFFFF);
    blit_surface(0, 0, nullptr, destination.get());
    EXPECT_TRUE(pixels_not(destination.get(), 0xFFFFFF).empty());
}

} // namespace
