#pragma once

#include "items/SDL_Item.h"

#include <string>
#include <utility>

// One axis of the chart, drawn into its own surface: title, axis line, ticks
// and tick numbers. Orientation 0 is the vertical value axis (min at the
// bottom), 1 the horizontal time axis (min at the left); any other orientation
// draws nothing. Ticks fall on multiples of a twentieth of the range and lie
// where a sample of their value is drawn (chart/scale.h).
//
// In the axis's own coordinates (origin bottom-left, y up): the value axis has
// its line on column 15, ticks 35 pixels long to its right with their labels
// above them and the title at the top from column 30; the time axis has its
// line on row 15, ticks 5 pixels up, labels centred below and the title above,
// ending 5 pixels from the right. A range that cannot be drawn (empty, too
// small, not finite) or an axis shorter than 20 pixels gives line and title only.
class Axis : public SDL_Item {
public:
    Axis() = default;
    Axis(float min, float max) : min(min), max(max) {}

    void set_min(float v) { min = v; }
    float get_min() const { return min; }
    void set_max(float v) { max = v; }
    float get_max() const { return max; }
    void set_label(std::string l) { label = std::move(l); }
    std::string get_label() const { return label; }
    void set_orientation(int o) { orientation = o; }
    int get_orientation() const { return orientation; }

    void draw() override;

private:
    std::string label;
    float min = 0.0f;
    float max = 0.0f;
    int orientation = 0;
};
