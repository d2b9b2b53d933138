#pragma once

#include "items/Surface.h"

#include <SDL.h>

// The list of every key and mouse action that h, ? or F1 shows over the
// chart: the help lines of window/key_table.h under a heading each, names in
// one column and what they do in the next, white on black in a thin frame,
// and a last line that says how it closes. Rendered once, when first shown.
class HelpPanel {
public:
    // The panel; null where no font renders it.
    SDL_Surface* picture();

private:
    Surface drawn;
    bool tried = false;
};
