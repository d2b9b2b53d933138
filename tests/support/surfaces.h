#pragma once

#include "items/Surface.h"
#include "support/fixtures.h"

#include <SDL.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

// Test helpers for 32-bit surfaces in the chart's coordinates: origin at the
// bottom-left corner, y up, columns and rows counted from 0.

// A w × h surface of 32 bits per pixel, 0x00RRGGBB, filled with `fill`.
Surface make_surface(int w, int h, Uint32 fill = 0);

// A surface and, where it was made over pixel memory of the test's own, that
// memory: SDL frees only the pixels it allocated itself. The memory is
// declared first, so that it outlives the surface.
struct OwnedSurface {
    std::unique_ptr<Uint8[]> memory;
    Surface surface;
    SDL_Surface* get() const { return surface.get(); }
    explicit operator bool() const { return static_cast<bool>(surface); }
};
// A w × h surface whose rows are `pitch` bytes apart, over zeroed memory.
OwnedSurface surface_over_memory(int w, int h, int depth, int pitch, Uint32 r, Uint32 g, Uint32 b,
                                 Uint32 a);
// make_surface's surface, black, with `pad` unused pixels at the end of every
// row (as SDL may give for hardware surfaces).
OwnedSurface make_padded_surface(int w, int h, int pad);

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
