#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <vector>

// Where a series' surface is already set: a box of pixels every one of which
// is set sets no pixel that is not set already when a join within it is
// drawn, and the join need not be drawn: that is what keeps tens of millions
// of long joins (samples whose times go back and forth) from costing a pixel
// each. Learnt from the surface now and then while it is drawn, as a table
// of sums of the tiles not wholly set (tiles of 1 × 1 pixel on small surfaces,
// larger on a window's and huge ones so that the table stays within 2 MB), so
// that any box is answered in four lookups; until then, and after reset(),
// nothing is covered. Tiles found wholly set are not looked at again until
// the next reset(), so that learning costs about a pixel a tile where the
// picture changed little. Columns and rows from 0, y up.
class Coverage {
public:
    // A surface w × h that was just cleared, or its columns from `first` on,
    // w of them. Until the next reset, pixels of the colour learnt are never
    // unset.
    void reset(int w, int h, int first = 0);
    // Learns which pixels are of `color` (a raw pixel value) in the columns
    // from `first` to `last` (excluded; the surface's width where negative):
    // no other pixel is read. Row by row, looking at `stop` (where given)
    // after each band of rows: false when it was true, and then nothing is
    // covered until the next learn().
    [[nodiscard]] bool learn(const SDL_Surface* s, Uint32 color,
                             const std::atomic<bool>* stop = nullptr, int first = 0, int last = -1);
    // Whether every pixel of the box from column x0 to x1 and row y0 to y1
    // (inclusive, in any order) that lies on the surface, within the columns
    // learnt, is set. A box wholly off them is covered: nothing of it is
    // drawn there.
    [[nodiscard]] bool covers(int x0, int y0, int x1, int y1) const;
    // Tiles of the surface learnt last; 0 before.
    std::size_t tiles() const { return solid.size(); }

private:
    int w = 0, h = 0;
    int left = 0;  // the first column learnt; w columns from it
    int shift = 0; // tiles are 2^shift pixels square
    int tiles_w = 0, tiles_h = 0;
    // sums[(ty) * (tiles_w + 1) + tx]: tiles not wholly set below row ty and
    // left of column tx of tiles.
    std::vector<std::uint32_t> sums;
    // solid[ty * tiles_w + tx]: the tile was found wholly set since reset().
    std::vector<std::uint8_t> solid;
    bool solid_known = false; // solid is of this surface, colour and tiles
    Uint32 solid_color = 0;
    bool any = false; // something was learnt since reset()
};
