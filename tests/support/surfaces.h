#pragma once

#include "items/Surface.h"
#include "support/fixtures.h"

#include <SDL.h>

#include <set>
#include <string>
#include <utility>

// Test helpers for 32-bit surfaces in the chart's coordinates: origin at the
// bottom-left corner, y up, columns and rows counted from 0.

// A w × h surface of 32 bits per pixel, 0x00RRGGBB, filled with `fill`.
// `pad` adds that many unused pixels at the end of every row.
Surface make_surface(int w, int h, Uint32 fill = 0, int pad = 0);

Uint32 pixel_at(SDL_Surface* s, int x, int y);

// Every (x, y) whose pixel differs from `background`.
std::set<std::pair<int, int>> pixels_not(SDL_Surface* s, Uint32 background = 0);

// Bounding box of the pixels that differ from `background`: {x0, y0, x1, y1},
// inclusive; x0 > x1 when there are none. (Not items/Box.h's Box, which is
// corner and size: tests of the axis use both.)
struct Bounds {
    int x0, y0, x1, y1;
};
Bounds box_not(SDL_Surface* s, Uint32 background = 0);
