#pragma once

#include <SDL.h>

// Whether SDL 1.2 is its compatibility layer on SDL 2 (versions 1.2.50 and
// up), which the program and the tests load alike. The layer shows the
// screen through SDL 2's renderer, often Mesa's llvmpipe, and needs more of
// everything: a window takes some 150 MB, and showing a screen of 16383²
// takes hundreds of milliseconds, during which no key is read.
inline bool on_compatibility_layer() {
    return SDL_Linked_Version()->patch >= 50;
}
