#pragma once

#include "items/Box.h"

#include <SDL.h>

// Pixel routines in the chart's coordinates: integer pixels, origin at the
// bottom-left corner of a surface, y growing upwards, columns and rows both
// counted from 0. The surfaces written to are 32 bits per pixel.

// Bresenham line from (x0, y0) towards (x1, y1), any int end points. The end
// point is left out, so a line has max(|x1 - x0|, |y1 - y0|) pixels and one of
// length zero has none. At err = 0 the minor coordinate does not advance, so
// A→B and B→A may differ. Clipped to the surface: exactly the pixels of the
// whole line that lie inside are set; those outside are left out without a
// report (a zoomed series runs far off the surface), and cost nothing however
// far outside the ends lie.
void draw_line(SDL_Surface* surface, int x0, int y0, int x1, int y1, Uint32 color);
// The same line's pixels that lie in `clip` (and on the surface): drawing a
// line in pieces of boxes that share no pixel sets exactly its pixels.
void draw_line_within(SDL_Surface* surface, const Box& clip, int x0, int y0, int x1, int y1,
                      Uint32 color);

// The same line, from (x0, y0) to (x1, y1) both on the surface, walked once in
// pieces of `piece` steps along its major axis (the axis it advances along
// at every pixel); a piece is left out where `covered(context, box)` says
// that every pixel in `box`, which holds all of the piece's pixels, is set
// already. Sets exactly draw_line's pixels but for those of pieces left out.
using CoveredBox = bool (*)(const void* context, const Box& box);
void draw_line_skipping(SDL_Surface* surface, int x0, int y0, int x1, int y1, Uint32 color,
                        int piece, CoveredBox covered, const void* context);

// Writes the raw 32-bit pixel value `color` at (x, y) when 0 <= x < w and
// 0 <= y < h, and says so; otherwise writes nothing and returns false.
bool put_pixel(SDL_Surface* surface, int x, int y, Uint32 color);

// Copies the whole of `source` onto `destination` with its bottom-left corner at
// (x, y). SDL clips at the destination's edges, honours the source's colour key
// and converts between pixel formats. A missing surface copies nothing.
void blit_surface(int x, int y, SDL_Surface* source, SDL_Surface* destination);
