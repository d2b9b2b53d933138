#include "items/Surface.h"

#include <cstdlib>

Surface Surface::drawing_area(int w, int h) {
    if (w <= 0 || h <= 0) return {};
    // Rows 16 pixels (a cache line) longer than a multiple of 16 pixels:
    // successive rows of a column then fall into successive cache sets.
    // SDL 1.2 keeps a row's length in 16 bits: the widest rows, which that
    // would cut, lie exactly w pixels apart.
    const int padded = (w + 15) / 16 * 16 + 16;
    const int row_pixels = padded * 4 <= 0xFFFF ? padded : w;
    const std::size_t pixels = static_cast<std::size_t>(row_pixels) * static_cast<std::size_t>(h);
    // Zeroed by calloc, which for large sizes takes fresh pages that are zero
    // already: a huge surface costs nothing until it is written.
    std::unique_ptr<Uint32[], Free> memory(
        static_cast<Uint32*>(std::calloc(pixels, sizeof(Uint32))));
    if (!memory) return {};
    SDL_Surface* s = SDL_CreateRGBSurfaceFrom(memory.get(), w, h, 32, row_pixels * 4, 0xFF0000,
                                              0x00FF00, 0x0000FF, 0);
    if (!s) return {};
    Surface owner(s, true);
    owner.memory_ = std::move(memory);
    return owner;
}
