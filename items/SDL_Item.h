#pragma once

#include "items/Surface.h"

#include <SDL.h>

// Base of every visible element: a surface it draws into when its draw()
// runs, the rectangle where its owner puts that surface, a colour, and
// whether it is shown. Owners call draw() on the item itself (items are held
// by value; nothing calls it through the base).
//
// The surface that create_surface() makes is 32 bits per pixel, 0x00RRGGBB,
// with black (pixel value 0) as transparent colour key: the series and axes
// draw into it, and their owner (the chart) copies only what they drew.
// Others keep a surface of their own kind: a Text is SDL_ttf's opaque box,
// the Chart's picture is opaque (its key switched off, all of it is copied),
// and the window Tavo draws into the screen, which it borrows and shows.
class SDL_Item {
public:
    SDL_Item() = default;

    // Renders the item into its own surface. The base only makes sure the
    // surface exists.
    virtual void draw();

    // Makes the item's surface, rect.w × rect.h, on first use; later calls keep
    // the first surface even when the rectangle has changed since.
    void create_surface();
    // The same, but a surface of another size than rect.w × rect.h is made
    // again: for items that follow a window's size.
    void fit_surface();

    SDL_Surface* get_surface() const { return surface.get(); }
    // The rectangle, for change in place: x and y are where the owner blits the
    // item (bottom-left corner), w and h the size of the item's own surface.
    SDL_Rect& get_rect() { return rect; }
    const SDL_Rect& get_rect() const { return rect; }
    void set_rect(const SDL_Rect& r) { rect = r; }
    void set_target(SDL_Surface* t) { target = t; }
    // Colour 0xRRGGBB; bits 24 to 31 are 0.
    void set_color(Uint32 c) { color = c; }
    Uint32 get_color() const { return color; }
    bool is_visible() const { return visible; }
    void set_visible(bool v) { visible = v; }
    void toggle_visible() { visible = !visible; }

protected:
    // Items are held by value and never destroyed through a base reference.
    ~SDL_Item() = default;
    SDL_Item(SDL_Item&&) = default;
    SDL_Item& operator=(SDL_Item&&) = default;

    Surface surface;               // the item's own drawing (the screen, borrowed, for the window)
    SDL_Surface* target = nullptr; // what the item is composed onto; not owned
    SDL_Rect rect{0, 0, 0, 0};
    Uint32 color = 0xFFFFFF;
    bool visible = true;
};
