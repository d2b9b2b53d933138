#pragma once

#include "chart/Coverage.h"
#include "chart/View.h"
#include "chart/polyline.h"
#include "data/Channel.h"

#include <SDL.h>

#include <atomic>
#include <cstddef>
#include <vector>

// Draws the polyline of pieces [from, to] of the samples of a channel whose
// times may go back, within a band of columns [first, end) of the surface, setting
// exactly the pixels of the plain polyline (every join clipped, end point
// left out, and the last sample of each unbroken line) that lie in the band;
// it writes no other pixel and reads no other pixel. Pieces of the samples
// that share their end samples, drawn on surfaces of their own, set together
// the pixels of the whole.
//
// The samples are taken as stretches whose times never go back. In each,
// the samples of the band are found by binary search and reduced per column
// to the first, the lowest, the highest and the last (the extremes from the
// channel's min/max index), as samples in time order are drawn; those left
// and right of the band give only the joins that cross into it. The joins
// that go back, from one stretch to the next, are drawn as lines, but for
// their pieces where the band is set solid already (chart/Coverage.h).
//
// Isolated samples' marks are the caller's: this draws only the polyline.
// It calls no SDL function and keeps its working memory from one drawing
// to the next.
class StretchDrawing {
public:
    // Samples from..to, both included (to < channel.size).
    struct Piece {
        std::size_t from, to;
    };
    // Pieces that drawings on several threads share: each takes the next
    // one that none has taken, so that a thread held up draws fewer.
    struct Pieces {
        std::vector<Piece> all;
        std::atomic<std::size_t> taken{0};
    };
    // Draws pieces taken from `pieces` into `s` (locked, 32 bits a pixel),
    // which is not cleared, in the raw pixel value `color`, until none is
    // left; 0 <= first < end <= s->w. `stop`, where given, is looked at in
    // every loop that may run long: false when the drawing ended unfinished.
    bool draw(SDL_Surface* s, const Channel& channel, const View& view, Uint32 color,
              Pieces& pieces, int first, int end, const std::atomic<bool>* stop = nullptr);

private:
    bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }
    int column_of(std::size_t i) const;
    // The first sample of [from, to) (times in order) whose column is
    // `column` or more; `to` when none is.
    std::size_t first_at(std::size_t from, std::size_t to, int column) const;
    // Appends the vertices of the stretch [a, b) of times in order.
    bool add_stretch(std::size_t a, std::size_t b);
    // The samples of [from, to), all in the band, columns from left to right.
    bool add_within(std::size_t from, std::size_t to);
    // A sample's vertex, or the end of the line where its value is missing.
    bool add_sample(std::size_t i);
    void emit(Vertex p);
    // Draws the line so far and begins a new one.
    bool end_line();
    // Draws the joins of the vertices but the last, which begins the next.
    bool draw_joins();
    void draw_join(Vertex a, Vertex b);
    // Whether the join from a to b was drawn (or found covered) before in
    // this drawing, as far as the table of recent joins remembers; it is
    // remembered from now on.
    bool seen_before(Vertex a, Vertex b);
    // Vertices kept before the joins are drawn: a few per column.
    std::size_t keep_limit() const { return 16 * static_cast<std::size_t>(band_end - band_first); }
    bool inside(Vertex p) const {
        return p.x >= band_first && p.x < band_end && p.y >= 0 && p.y < surface->h;
    }

    SDL_Surface* surface = nullptr;
    Channel channel;
    View view;
    Uint32 color = 0;
    int band_first = 0, band_end = 0;
    const std::atomic<bool>* stop = nullptr;

    std::vector<Vertex> vertices; // of the line being drawn
    Coverage coverage;            // of the band, in any colour
    // Recent joins, one a slot by a hash of their ends: drawing a join again
    // sets no new pixel, and where the times jump to and fro, consecutive
    // joins share their ends and most are repeats. All zero is empty: a join
    // of length zero is never drawn.
    struct Join {
        Vertex a, b;
    };
    std::vector<Join> joins; // empty while stretches are long
    std::size_t joins_wanted = 0;
    std::size_t stretches = 0, stretch_samples = 0; // taken so far
    std::size_t drawn = 0, learn_at = 0, covered = 0;
    std::size_t work = 0; // samples looked at since the stop flag was
};
