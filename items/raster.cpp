#include "items/raster.h"

#include "items/Surface.h"

#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <utility>

void draw_line(SDL_Surface* surface, int x0, int y0, int x1, int y1, Uint32 color) {
    int dx = x1 - x0;
    int dy = y1 - y0;
    // Steep (45 degrees and zero length included): walk along y instead.
    const bool steep = std::abs(dy) >= std::abs(dx);
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
        dx = x1 - x0;
        dy = y1 - y0;
    }
    int xstep = 1;
    if (dx < 0) {
        xstep = -1;
        dx = -dx;
    }
    int ystep = 1;
    if (dy < 0) {
        ystep = -1;
        dy = -dy;
    }
    const int straight = 2 * dy;
    const int diagonal = 2 * dy - 2 * dx;
    int err = 2 * dy - dx;

    SurfaceLock lock(surface);
    // A shallow line wholly inside the surface (every pixel lies in the box of
    // its end points) cannot have a pixel refused: write along its rows
    // straight away, as put_pixel would. Measured: about four times faster
    // for long shallow lines; for steep ones, which step a whole row at every
    // pixel, direct writes measured slower than put_pixel, so they keep it.
    if (!steep && x0 >= 0 && x0 < surface->w && x1 >= 0 && x1 < surface->w && y0 >= 0 &&
        y0 < surface->h && y1 >= 0 && y1 < surface->h) {
        const std::ptrdiff_t pitch = surface->pitch;
        Uint8* row = static_cast<Uint8*>(surface->pixels) + (surface->h - 1 - y0) * pitch;
        for (int x = x0; x != x1; x += xstep) {
            reinterpret_cast<Uint32*>(row)[x] = color;
            if (err > 0) {
                err += diagonal;
                row -= ystep * pitch; // SDL stores the top row first
            } else {
                err += straight;
            }
        }
        return;
    }
    for (int x = x0, y = y0; x != x1; x += xstep) {
        if (steep)
            put_pixel(surface, y, x, color);
        else
            put_pixel(surface, x, y, color);
        if (err > 0) {
            err += diagonal;
            y += ystep;
        } else {
            err += straight;
        }
    }
}

void put_pixel(SDL_Surface* surface, int x, int y, Uint32 color) {
    const int w = surface->w;
    const int h = surface->h;
    if (x >= w || y >= h) {
        std::cout << "ERROR: put_pixel outside surface\n"
                  << "Pixel:   [" << x << ", " << y << "]\n"
                  << "Surface: [" << w << ", " << h << "]\n";
        return;
    }
    if (x < 0 || y < 0) {
        std::cout << "ERROR: put_pixel outside surface\n"
                  << "ERROR: coordinates must be positive\n"
                  << "Pixel:   [" << x << ", " << y << "]\n";
        return;
    }
    SurfaceLock lock(surface);
    // SDL stores the top row first; rows may be padded, so step by the pitch.
    auto* row = static_cast<Uint8*>(surface->pixels) + (h - 1 - y) * surface->pitch;
    reinterpret_cast<Uint32*>(row)[x] = color;
}

void blit_surface(int x, int y, SDL_Surface* source, SDL_Surface* destination) {
    if (!source || !destination) return;
    SDL_Rect at;
    // SDL counts rows from the top: the source's top edge lies h - y - source h
    // rows below the destination's. Stored in 16 bits as SDL takes it.
    at.x = static_cast<Sint16>(x);
    at.y = static_cast<Sint16>(destination->h - y - source->h);
    at.w = 0;
    at.h = 0;
    SDL_UpperBlit(source, nullptr, destination, &at);
}
