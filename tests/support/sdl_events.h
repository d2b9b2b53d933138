/*
 * Builds single key, button and motion events by value, so tests can feed them straight to input
 * code without SDL's queue.
 */
#pragma once

#include <SDL.h>

// Events as SDL delivers them: mouse rows counted from the top.

inline SDL_Event key_event(SDLKey key, bool down = true) {
    // Zeroed first, so keysym.mod reports no modifier, even for a Shift key.
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    return e;
}

inline SDL_Event button_event(Uint8 button, bool down, int x, int y_from_top) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.type = e.type;
    e.button.button = button;
    // Coordinates must fit Uint16: -1 would wrap to 65535.
    e.button.x = static_cast<Uint16>(x);
    e.button.y = static_cast<Uint16>(y_from_top);
    return e;
}

inline SDL_Event motion_event(int x, int y_from_top) {
    SDL_Event e{};
    // Held buttons and relative movement stay zero.
    e.type = SDL_MOUSEMOTION;
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Uint16>(x);
    e.motion.y = static_cast<Uint16>(y_from_top);
    return e;
}
