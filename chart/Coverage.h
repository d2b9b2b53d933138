#pragma once

#include <SDL.h>

#include <atomic>
#include <vector>

// Where a series' surface is already set solid: in each column, one run of
// rows every pixel of which is set. A join whose bounding box lies, column by
// column, within those runs sets no pixel that is not set already, and need
// not be drawn: that is what keeps tens of millions of long joins (samples
// whose times go back and forth) from costing a pixel each. The runs are
// learnt from the surface now and then while it is drawn; until then, and
// after reset(), nothing is covered. Columns and rows from 0, y up.
class Coverage {
public:
    // A surface w × h that was just cleared.
    void reset(int w, int h);
    // Learns the longest run of pixels of `color` (a raw pixel value) of
    // every column, the lowest of runs as long. Row by row, looking at
    // `stop` (where given) after each band of rows: false when it was true,
    // and then nothing is covered until the next learn().
    [[nodiscard]] bool learn(const SDL_Surface* s, Uint32 color,
                             const std::atomic<bool>* stop = nullptr);
    // Whether every pixel of the box from column x0 to x1 and row y0 to y1
    // (inclusive, in any order) that lies on the surface is set. A box wholly
    // off the surface is covered: nothing of it can be drawn.
    [[nodiscard]] bool covers(int x0, int y0, int x1, int y1) const;

private:
    int w = 0, h = 0;
    // Per level k, the highest run start and the lowest run end over the
    // 2^k columns from each column on: any range of columns in two lookups.
    std::vector<std::vector<int>> starts, ends;
    bool any = false; // something was learnt since reset()
};
