#pragma once

#include "items/Box.h"

#include <SDL.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The window's screen: SDL's video surface in a resizable window, opened and
// resized with one set of video-mode flags, and brought up to date on the
// display whole or in parts. Boxes are in the screen's chart coordinates:
// origin at the bottom-left corner, y up. The surface is SDL's (SDL_Quit
// frees it); SDL keeps one screen, so there is one Screen at a time.
//
// SDL 1.2's compatibility layer on SDL 2 (1.2.50 and up) shows an update of
// parts of the screen at once only where a frame's time has passed since it
// last showed the screen; else at its next update or SDL_PumpEvents after
// that time. A loop that sleeps pumps events again when show_in() says.
class Screen {
public:
    // The window, width × height pixels; none when SDL cannot open it
    // (SDL_GetError says why).
    [[nodiscard]] static std::optional<Screen> open(int width, int height);
    // A new size for the window; false when SDL cannot give it, and then
    // there is no screen any more.
    [[nodiscard]] bool resize(int width, int height);
    void set_caption(const std::string& caption);

    SDL_Surface* surface() const { return screen; }
    int width() const { return screen->w; }
    int height() const { return screen->h; }

    // The file descriptor of the display's connection, readable when input
    // comes; -1 where the video driver does not say.
    int input_fd() const;

    // Fills `box` with the colour 0xRRGGBB.
    void fill(const Box& box, Uint32 rgb);
    // Shows what the surface holds: all of it, or only these boxes (clipped
    // to the screen).
    void update_all();
    void update(const std::vector<Box>& boxes);

    // Whether the screen may be left to the display server to close when
    // the program ends, instead of SDL_Quit: true for SDL's X11 screens of
    // at least `leave_bytes`. Such a screen is X shared memory, which takes
    // the process some 0.2 ms a MiB to unmap (over 200 ms at 16383 x 16383),
    // and an X server frees every window and segment of a client that has
    // gone. Other drivers, where SDL_Quit gives the console its mode back,
    // are closed by SDL.
    [[nodiscard]] bool may_leave_to_display() const;
    static constexpr std::size_t leave_bytes = std::size_t{32} << 20;

    // Milliseconds from SDL tick `now` until SDL_PumpEvents may show an
    // update of parts that SDL holds back; -1 when none can be waiting.
    [[nodiscard]] int show_in(Uint32 now) const;

private:
    explicit Screen(SDL_Surface* s);
    SDL_Surface* screen;
    bool holds_parts_back; // the compatibility layer's way
    // The tick of the last update of parts since the last whole one, if any.
    bool parts_updated = false;
    Uint32 parts_updated_at = 0;
};
