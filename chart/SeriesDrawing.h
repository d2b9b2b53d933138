#pragma once

#include "chart/ColumnSpans.h"
#include "chart/Coverage.h"
#include "chart/View.h"
#include "chart/polyline.h"
#include "data/Channel.h"

#include <SDL.h>

#include <atomic>
#include <cstddef>
#include <vector>

// Draws one channel as the chart shows it, through a view, into the pixels of
// a surface of the view's size: every join between consecutive samples,
// clipped, and the last sample's own pixel; a lone sample as a square of 3 × 3
// pixels around it, which an axis line cannot hide.
//
// Samples whose times never go back are reduced per column through the
// channel's min/max index, so a view of any part of 100M samples costs
// O(columns × log n); others take the plain path over every sample, leaving
// out joins where the surface is set solid already. Both set exactly the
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
    // returned.
    bool draw(SDL_Surface* s, const Channel& channel, const View& view, Uint32 color,
              ColumnSpans* columns = nullptr, const std::atomic<bool>* stop = nullptr,
              bool clear = true);

private:
    bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }
    // Clears the whole surface, padding included, a band of rows at a time.
    bool clear_surface(SDL_Surface* s) const;
    // Joins consecutive vertices, clipped to the surface; each join leaves
    // out its end point.
    bool draw_joins(SDL_Surface* s) const;
    bool draw_by_columns(SDL_Surface* s);
    bool draw_every_sample(SDL_Surface* s);
    // The join from a to b, but for what is covered already.
    void draw_join_in_pieces(SDL_Surface* s, Vertex a, Vertex b);

    Channel channel;
    View view;
    Uint32 color = 0;
    ColumnSpans* columns = nullptr;
    const std::atomic<bool>* stop = nullptr;

    ColumnSpans own_columns;
    std::vector<Vertex> vertices;
    Coverage coverage; // of the plain path's drawing so far, in any colour
    // Joins drawn on the plain path before the coverage is learnt first.
    static constexpr std::size_t learn_after = 4096;
};
