#pragma once

#include "items/Box.h"
#include "items/Text.h"
#include "window/Input.h"
#include "window/Screen.h"

#include <SDL.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the window draws over the chart: for the pointer, a grey line in its
// column with the readout of the nearest sample in the top-left corner (once
// the pointer has moved, while it is inside); the outline of a box being
// drawn; and "drawing..." while a newer picture is on its way. They are drawn onto the screen after
// the chart, and taken away again by putting the chart back where they were, so that a pointer's
// move updates only those few rectangles.
class Overlays {
public:
    Overlays();

    // Draws them onto `screen` for `pointer` and the box being drawn;
    // `readout` gives the text for a column ("" for none). The readout keeps
    // clear of `keep_clear` (the chart's legend and titles), going below
    // what it would meet (chart/layout.h's readout_place). `drawing` adds
    // a small mark at the top, in the middle: a newer picture is on its way;
    // a `message` goes there too, in the readout's letters. The lines of the
    // `measurement` box stand where the readout would, on black, right of
    // what of `measurement_clear` (every text of the chart) they would cover
    // (chart/layout.h's measurement_place), and the readout below them. A
    // `panel` (the list of keys) goes over everything, in the middle.
    void draw(Screen& screen, const Pointer& pointer, std::optional<Box> box,
              const std::function<std::string(int column)>& readout,
              const std::vector<Box>& keep_clear, bool drawing = false,
              const std::string& message = "", const std::vector<std::string>& measurement = {},
              const std::vector<Box>& measurement_clear = {}, SDL_Surface* panel = nullptr);
    // Puts `chart` (what lies under the overlays) back where they are, and
    // gives those places.
    std::vector<Box> take_away(Screen& screen, SDL_Surface* chart);
    // The screen was drawn anew without them.
    void forget() { drawn.clear(); }
    // Where they are on the screen.
    const std::vector<Box>& boxes() const { return drawn; }

private:
    // The measurement box's lines, rendered again only when they change.
    void draw_measurement(Screen& screen, const std::vector<std::string>& lines,
                          const std::vector<Box>& clear_of, std::vector<Box>& keep_clear);
    std::vector<Text> measured;
    Text readout;
    Text mark;
    Text said;
    std::vector<Box> drawn;
};
