#include "items/raster.h"

#include "support/surfaces.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pixels = std::set<std::pair<int, int>>;
constexpr Uint32 ink = 0x7C48E8;

struct LineCase {
    const char* name;
    int x0, y0, x1, y1;
    Pixels expected;
    std::string report; // what put_pixel writes for refused pixels
};

// Surface 20 wide and 16 high; coordinates from the bottom-left corner.
const std::vector<LineCase> line_cases = {
    {"zero length", 3, 1, 3, 1, {}, ""},
    {"shallow up right", 0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}, ""},
    // At err = 0 the minor coordinate waits, so the reverse is not a mirror.
    {"shallow down left", 4, 2, 0, 0, {{4, 2}, {3, 2}, {2, 1}, {1, 1}}, ""},
    {"45 degrees counts as steep", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}, ""},
    {"steep", 0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}, ""},
    {"vertical", 15, 0, 15, 4, {{15, 0}, {15, 1}, {15, 2}, {15, 3}}, ""},
    {"horizontal", 2, 5, 7, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}, ""},
    {"octant x+ y+", 10, 10, 14, 12, {{10, 10}, {11, 10}, {12, 11}, {13, 11}}, ""},
    {"octant x- y+", 10, 10, 6, 12, {{10, 10}, {9, 10}, {8, 11}, {7, 11}}, ""},
    {"octant x+ y-", 10, 10, 14, 8, {{10, 10}, {11, 10}, {12, 9}, {13, 9}}, ""},
    {"octant x- y-", 10, 10, 6, 8, {{10, 10}, {9, 10}, {8, 9}, {7, 9}}, ""},
    {"octant y+ x+", 10, 10, 12, 14, {{10, 10}, {10, 11}, {11, 12}, {11, 13}}, ""},
    {"octant y+ x-", 10, 10, 8, 14, {{10, 10}, {10, 11}, {9, 12}, {9, 13}}, ""},
    {"octant y- x+", 10, 10, 12, 6, {{10, 10}, {10, 9}, {11, 8}, {11, 7}}, ""},
    {"octant y- x-", 10, 10, 8, 6, {{10, 10}, {10, 9}, {9, 8}, {9, 7}}, ""},
    {"single pixel", 5, 5, 6, 5, {{5, 5}}, ""},
    {"leaves through the bottom",
     0,
     0,
     4,
     -2,
     {{0, 0}, {1, 0}},
     "ERROR: put_pixel outside surface\nERROR: coordinates must be positive\nPixel:   [2, -1]\n"
     "ERROR: put_pixel outside surface\nERROR: coordinates must be positive\nPixel:   [3, -1]\n"},
    {"leaves through the right",
     18,
     3,
     22,
     3,
     {{18, 3}, {19, 3}},
     "ERROR: put_pixel outside surface\nPixel:   [20, 3]\nSurface: [20, 16]\n"
     "ERROR: put_pixel outside surface\nPixel:   [21, 3]\nSurface: [20, 16]\n"},
    {"leaves through the top",
     1,
     14,
     1,
     17,
     {{1, 14}, {1, 15}},
     "ERROR: put_pixel outside surface\nPixel:   [1, 16]\nSurface: [20, 16]\n"},
};

TEST(DrawLine, SetsExactlyTheExpectedPixels) {
    for (const auto& c : line_cases) {
        SCOPED_TRACE(c.name);
        for (int pad : {0, 3}) {
            Surface s = make_surface(20, 16, 0, pad);
            testing::internal::CaptureStdout();
            draw_line(s.get(), c.x0, c.y0, c.x1, c.y1, ink);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), c.report);
            EXPECT_EQ(pixels_not(s.get()), c.expected);
            for (const auto& [x, y] : c.expected) EXPECT_EQ(pixel_at(s.get(), x, y), ink);
        }
    }
}

TEST(DrawLine, LeavesRowPaddingAlone) {
    Surface s = make_surface(10, 8, 0, 2);
    // Across the whole surface, right to left and left to right.
    for (int y = 0; y < 8; ++y) draw_line(s.get(), -1, y, 11, y, ink);
    testing::internal::CaptureStdout();
    testing::internal::GetCapturedStdout();
    for (int y = 0; y < 8; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(s.get()->pixels) +
                                                          y * s.get()->pitch);
        for (int x = 0; x < 10; ++x) EXPECT_EQ(row[x], ink);
        EXPECT_EQ(row[10], 0u) << "padding of row " << y;
        EXPECT_EQ(row[11], 0u) << "padding of row " << y;
    }
}

struct PixelCase {
    int x, y;
    bool written;
    std::string report;
};

TEST(PutPixel, AcceptsExactlyTheSurface) {
    const std::vector<PixelCase> cases = {
        {0, 0, true, ""},
        {9, 7, true, ""},
        {0, 7, true, ""},
        {9, 0, true, ""},
        {10, 0, false, "ERROR: put_pixel outside surface\nPixel:   [10, 0]\nSurface: [10, 8]\n"},
        {0, 8, false, "ERROR: put_pixel outside surface\nPixel:   [0, 8]\nSurface: [10, 8]\n"},
        // The far-side test comes first.
        {-1, 8, false, "ERROR: put_pixel outside surface\nPixel:   [-1, 8]\nSurface: [10, 8]\n"},
        {-1, 5, false,
         "ERROR: put_pixel outside surface\nERROR: coordinates must be positive\nPixel:   [-1, "
         "5]\n"},
        {3, -7, false,
         "ERROR: put_pixel outside surface\nERROR: coordinates must be positive\nPixel:   [3, "
         "-7]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        Surface s = make_surface(10, 8);
        testing::internal::CaptureStdout();
        put_pixel(s.get(), c.x, c.y, ink);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.report);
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
