#pragma once

#include <SDL_ttf.h>

#include <initializer_list>
#include <string>

// The chart's one font family (items/font_path.h), opened once per point size
// and kept open for the rest of the process: opening the file costs more than
// a whole redraw, and a font file removed while the program runs must not end
// it. The fonts live until close_all(), or until the process exits.
class Fonts {
public:
    // Opens the font at each of these sizes. "" when all could be opened;
    // otherwise what could not: the font file, or the family when no file
    // was found.
    [[nodiscard]] static std::string open(std::initializer_list<int> points);
    // The font at `points` points, opened now where it is not yet; null when
    // it cannot be opened.
    [[nodiscard]] static TTF_Font* get(int points);
    // The width in pixels of `text` rendered at `points` points, measured
    // without rendering it; 0 without a font.
    [[nodiscard]] static int width_of(const std::string& text, int points);
    // Closes every font; call before TTF_Quit.
    static void close_all();
};
