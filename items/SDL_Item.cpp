#include "items/SDL_Item.h"

void SDL_Item::draw() {
    create_surface();
}

void SDL_Item::fit_surface() {
    if (surface && (surface.get()->w != rect.w || surface.get()->h != rect.h)) surface = Surface();
    create_surface();
}

void SDL_Item::create_surface() {
    if (surface) return;
    // Always 0x00RRGGBB whatever the screen's depth: colours are written as raw
    // pixel values, and blit_surface lets SDL convert to the screen's format.
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCCOLORKEY, rect.w, rect.h, 32,
                                          0xFF0000, 0x00FF00, 0x0000FF, 0);
    if (s) SDL_SetColorKey(s, SDL_SRCCOLORKEY, 0);
    surface = Surface::owned(s);
}
