#pragma once

#include "chart/ColumnSpans.h"
#include "chart/StretchDrawing.h"
#include "chart/View.h"
#include "chart/polyline.h"
#include "data/Channel.h"
#include "items/Surface.h"

#include <SDL.h>

#include <atomic>
#include <cstddef>
#include <vector>

// Draws one channel as the chart shows it, through a view, into the pixels of
// a surface of the view's size: every join between consecutive samples,
// clipped, and the last sample's own pixel of each unbroken line; a sample
// alone between missing values (or the ends) as a square of 3 × 3 pixels
// around it, which an axis line cannot hide.
//
// Samples whose times never go back are reduced per column through the
// channel's min/max index, so a view of any part of 100M samples costs
// O(columns × log n); others are drawn as stretches of times in order
// (chart/StretchDrawing.h), in pieces of the samples on as many threads as
// there are surfaces to draw them on (scratch_for), one on the surface itself
// and the others on those, which are then laid over it. Both set exactly the
// pixels of the plain polyline.
//
// It calls no SDL function and writes only the surface it is given, so it may
// run on a thread of its own; it keeps its working memory from one drawing to
// the next.
class SeriesDrawing {
public:
    // Clears `s` (unless `clear` is false: then the series goes over what
    // is there) and draws `channel` through `view` in the raw pixel value
    // `color`. `columns`, where given, is shared with other series of the same
    // samples (same thread only); `stop`, where given, is looked at in every
    // loop that may run long (per band of rows cleared or learnt, per piece of
    // samples, per join drawn), so that the drawing ends within milliseconds
    // of it becoming true, at any size: it then ends unfinished, and false is
    // returned. `scratch`, where given, holds surfaces of the size of `s`
    // for a piece of the samples each, drawn on a thread of its own.
    bool draw(SDL_Surface* s, const Channel& channel, const View& view, Uint32 color,
              ColumnSpans* columns = nullptr, const std::atomic<bool>* stop = nullptr,
              bool clear = true, std::vector<Surface>* scratch = nullptr);

private:
    bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }
    // Clears the whole surface, padding included, a band of rows at a time.
    bool clear_surface(SDL_Surface* s) const;
    // Joins consecutive vertices, clipped to the surface; each join leaves
    // out its end point.
    bool draw_joins(SDL_Surface* s) const;
    bool draw_by_columns(SDL_Surface* s);
    bool draw_in_pieces(SDL_Surface* s, std::vector<Surface>* scratch);
    // Sets the pixels of `s` that are of the drawing's colour in `piece`.
    bool lay_over(SDL_Surface* s, SDL_Surface* piece) const;
    // The marks of samples alone between missing values.
    void mark_lone_samples(SDL_Surface* s) const;

    Channel channel;
    View view;
    Uint32 color = 0;
    ColumnSpans* columns = nullptr;
    const std::atomic<bool>* stop = nullptr;

    ColumnSpans own_columns;
    std::vector<Vertex> vertices;
    std::vector<StretchDrawing> pieces; // one a thread
};

// Surfaces of w × h pixels for a drawing of `channel` on more cores
// (SeriesDrawing::draw's scratch): one for every core the process may use
// but one, for samples whose times go back and are many, within 256 MB
// (none on huge surfaces); fewer where memory runs short. Owner's thread.
[[nodiscard]] std::vector<Surface> scratch_for(const Channel& channel, int w, int h);
