/*
 * Makes surfaces, with pixels from SDL or over memory the caller keeps, and looks up what was
 * drawn on them. pixel_at turns y over, and pixels_not and box_not go through it, so all three
 * count rows from the bottom.
 */
#include "support/surfaces.h"

#include <algorithm>

Surface make_surface(int w, int h, Uint32 fill) {
    Surface s = Surface::owned(
        SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0));
    SDL_FillRect(s.get(), nullptr, fill);
    return s;
}

OwnedSurface surface_over_memory(int w, int h, int depth, int pitch, Uint32 r, Uint32 g, Uint32 b,
                                 Uint32 a) {
    OwnedSurface s;
    s.memory = std::make_unique<Uint8[]>(static_cast<size_t>(pitch) * h);
    s.surface =
        Surface::owned(SDL_CreateRGBSurfaceFrom(s.memory.get(), w, h, depth, pitch, r, g, b, a));
    return s;
}

OwnedSurface make_padded_surface(int w, int h, int pad) {
    if (pad == 0) return {nullptr, make_surface(w, h)};
    return surface_over_memory(w, h, 32, (w + pad) * 4, 0xFF0000, 0x00FF00, 0x0000FF, 0);
}

Uint32 pixel_at(SDL_Surface* s, int x, int y) {
    // SDL stores the top row first: at a height of 10, y = 0 is row 9. pitch is in bytes, so it is
    // applied before the cast to pixels.
    const auto* row = static_cast<const Uint8*>(s->pixels) + (s->h - 1 - y) * s->pitch;
    return reinterpret_cast<const Uint32*>(row)[x];
}

std::set<std::pair<int, int>> pixels_not(SDL_Surface* s, Uint32 background) {
    std::set<std::pair<int, int>> set;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (pixel_at(s, x, y) != background) set.insert({x, y});
    return set;
}

Bounds box_not(SDL_Surface* s, Uint32 background) {
    // Starts inside out: the first pixel found sets all four sides.
    Bounds b{s->w, s->h, -1, -1};
    for (const auto& [x, y] : pixels_not(s, background)) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
    }
    return b;
}
