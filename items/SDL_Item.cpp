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
    surface = Surface::drawing_area(rect.w, rect.h);
    if (surface) SDL_SetColorKey(surface.get(), SDL_SRCCOLORKEY, 0);
}
