#pragma once

#include "chart/View.h"
#include "items/Box.h"
#include "items/SDL_Item.h"
#include "items/Surface.h"
#include "items/Text.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// One axis of the chart, drawn into its own surface: title, axis line, ticks
// and tick numbers, for what the chart's View shows. A vertical axis shows
// the view's value axis (low at the bottom), a horizontal one its time axis
// (early at the left). Ticks fall on multiples of a twentieth of the
// range (chart/ticks.h), or with round ticks on round steps
// (chart/round_ticks.h, where those give two ticks or more), and lie where
// a sample of their value is drawn (chart/scale.h); the axis's length along
// its direction is the view's height or width.
//
// In the axis's own coordinates (origin bottom-left, y up), as chart/geometry.h
// sets out: the value axis has its line near its left edge, ticks to its
// right with their labels above them and the title at the top; the time axis
// has its line near its bottom, short ticks up, labels centred below and the
// title above, at the right, unless the chart places it elsewhere. The
// outermost labels move inward so that they are whole. A label that would
// cover the title, one of the boxes to keep clear, or a label before it on
// the axis is left out; its tick stays. A range that cannot be drawn (empty,
// too small, not finite) or an axis shorter than Geometry::least_ticked_length
// gives line and title only.
class Axis : public SDL_Item {
public:
    enum class Orientation { vertical = 0, horizontal = 1 };

    Axis() = default;

    void set_label(std::string l);
    // The title as drawn: for a calendar, with the date its clock times
    // belong to and "(UTC)" where they are.
    std::string get_label() const { return title.get_text(); }
    // A time axis of seconds since 1970: ticks at calendar steps, labels as
    // dates and clock times (chart/calendar_ticks.h); `utc` for times that
    // were read with a zone. With `clock`, the times are clock times
    // (chart/calendar_step.h): labels are times of day and days, and the
    // title carries no date.
    void set_calendar(bool on, bool utc = false, bool clock = false);
    // Numbers on round steps (chart/round_ticks.h) rather than on twentieths
    // of the span; a calendar keeps its own steps.
    void set_round_ticks(bool on) { round = on; }
    // Whether the value axis crosses this time axis at time 0, which is then
    // left unlabelled (the value axis's line marks it); it is, unless told.
    void set_crossed_at_zero(bool on) { crossed_at_zero = on; }
    void set_orientation(Orientation o) { orientation = o; }
    // A vertical axis for the right edge: line, ticks, labels and title as
    // in a mirror, the line near the right edge and the rest to its left.
    void set_mirrored(bool on) { mirrored = on; }
    Orientation get_orientation() const { return orientation; }
    // The axis of the view it shows.
    Dimension shows() const {
        return orientation == Orientation::vertical ? Dimension::value : Dimension::time;
    }
    // The view the axis shows; it must outlive the axis.
    void set_view(const View* v) { view = v; }

    // Boxes that labels keep clear of, in the coordinates of the surface the
    // axis is composed onto (the axis's rect places it there).
    void set_keep_clear(std::vector<Box> boxes) { keep_clear = std::move(boxes); }
    // Works out the ticks for the view now, and the title that goes with
    // them, for title_box() to place (draw() does it again).
    void plan();
    // Where the title lies in those coordinates; empty when it has no
    // surface or is left out. Its usual place (the corner above) until
    // place_title() moves it.
    [[nodiscard]] Box title_box();
    // The title's size and its usual place, wherever it was moved.
    [[nodiscard]] Box usual_title_box();
    // Puts the title's bottom-left corner at `at`'s, in those coordinates;
    // an empty box leaves the title out. A placed title may lie beyond the
    // axis's rectangle: draw() leaves it to the owner, who composes
    // title_surface() at title_box().
    void place_title(Box at) { title_place = at; }
    // The widest the title is drawn, in pixels (0: no limit); a longer one
    // is shortened with an ellipsis.
    void set_title_width(int pixels);
    SDL_Surface* title_surface() const { return title.get_surface(); }
    // Where the labels of the last draw lie, in those coordinates.
    const std::vector<Box>& label_boxes() const { return drawn_labels; }

    void draw() override;

private:
    // The rendered label text, white at 10 points, made once per text.
    SDL_Surface* label_surface(const std::string& text);
    void show_title(const std::string& text);

    struct Planned {
        int position;
        std::string label; // empty where none is written
    };
    std::vector<Planned> ticks;

    std::string label; // the title as set
    bool calendar = false;
    bool utc = false;
    bool clock = false;
    bool round = false;
    bool crossed_at_zero = true;
    Text title;
    bool title_drawn = false;
    std::optional<Box> title_place; // in the surface composed onto
    Orientation orientation = Orientation::vertical;
    bool mirrored = false;
    const View* view = nullptr;
    std::vector<Box> keep_clear;
    std::vector<Box> drawn_labels;
    std::unordered_map<std::string, Surface> labels;
};
