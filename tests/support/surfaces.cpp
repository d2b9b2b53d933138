#include "support/surfaces.h"

#include <algorithm>
#include <cstdlib>

Surface make_surface(int w, int h, Uint32 fill, int pad) {
    Surface s;
    if (pad == 0) {
        s = Surface::owned(
            SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0));
    } else {
        // Rows longer than the surface is wide, as SDL may give for hardware surfaces.
        const int pitch = (w + pad) * 4;
        void* memory = std::calloc(static_cast<size_t>(pitch) * h, 1);
        s = Surface::owned(
            SDL_CreateRGBSurfaceFrom(memory, w, h, 32, pitch, 0xFF0000, 0x00FF00, 0x0000FF, 0));
        // SDL does not free pixels it did not allocate; hand them over.
        s.get()->flags &= ~SDL_PREALLOC;
    }
    SDL_FillRect(s.get(), nullptr, fill);
    return s;
}

Uint32 pixel_at(SDL_Surface* s, int x, int y) {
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
    Bounds b{s->w, s->h, -1, -1};
    for (const auto& [x, y] : pixels_not(s, background)) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
    }
    return b;
}
