#pragma once

#include <SDL_ttf.h>

// The chart's one font family (items/font_path.h), opened once per point size
// and kept open for the rest of the process: opening the file costs more than
// a whole redraw, and a font file removed while the program runs must not end
// it. The fonts live until close_all(), or until the process exits.
class Fonts {
public:
    // The font at `points` points. A font that cannot be opened ends the
    // process with exit code 1 after the line "Failed to open font: <the file,
    // or the family when none was found>!".
    [[nodiscard]] static TTF_Font* get(int points);
    // Closes every font; call before TTF_Quit when SDL_ttf is shut down
    // before the process exits.
    static void close_all();
};
