#pragma once

#include "chart/View.h"
#include "items/Box.h"

#include <SDL.h>

#include <optional>
#include <variant>

// What the user asks of the window, turned from SDL's events. Positions are
// in chart coordinates: columns from the left, rows from the bottom, from 0.
namespace command {
struct Quit {};
struct Toggle {
    int series; // 0 for a, 1 for b
};
struct ZoomTime {
    int column;
    double factor; // below 1 zooms in
};
struct ZoomValue {
    int row;
    double factor;
};
// The view `from` moved on by `columns` and `rows` (the data the other way).
struct Pan {
    View from;
    double columns, rows;
};
struct ZoomToBox {
    int c0, r0, c1, r1;
};
struct Fit {};
struct ShowWholeFile {};
struct Save {};
// The pointer moved, entered or left, or a box being drawn changed.
struct PointerChanged {};
struct Resize {
    int width, height;
};
// The window must be drawn again (it was uncovered).
struct Redraw {};
// The reading thread has something to take.
struct DataWaiting {};
// The painter's thread finished a drawing.
struct Painted {};
} // namespace command

using Command =
    std::variant<std::monostate, command::Quit, command::Toggle, command::ZoomTime,
                 command::ZoomValue, command::Pan, command::ZoomToBox, command::Fit,
                 command::ShowWholeFile, command::Save, command::PointerChanged, command::Resize,
                 command::Redraw, command::DataWaiting, command::Painted>;

// The pointer as the window last heard of it, in chart coordinates.
struct Pointer {
    int x = 0;
    int y = 0;
    bool inside = false;
    bool moved = false; // since the window opened
    bool known = false; // a position was reported
};

// Turns the window's SDL events into commands, keeping what it takes to do
// so: the pointer, Shift, and a drag in progress (a left drag pans, a right
// one draws a box to zoom to).
//
// Keys: a, b toggle a graph; q quits; arrows pan a tenth of the view; + (or =,
// keypad +) and - (keypad -) zoom the time span about the middle; f fits the
// values; r or Home shows the whole file; s saves the picture. Only the key
// symbol counts: Shift+a and Caps Lock toggle like a. Mouse: the wheel zooms
// the time span about the pointer, Shift+wheel the value range.
class Input {
public:
    // Events carry rows from the top of a window `height` rows high.
    explicit Input(int height) : height(height) {}
    void resize(int new_height) { height = new_height; }

    // The command of one event. `view` is what the window shows, or none
    // while there is nothing to navigate: then only quitting, toggling, the
    // pointer and the window's own events count.
    [[nodiscard]] Command react(const SDL_Event& event, const View* view);

    const Pointer& pointer() const { return now; }
    // The box being drawn with the right button, if one is.
    [[nodiscard]] std::optional<Box> drawn_box() const;

    // Which events SDL queues at all, and a filter that drops key releases
    // other than Shift's: SDL keeps at most 127 waiting events and drops the
    // rest, so only what the window reacts to may take room. Call once after
    // SDL_Init, before anything is queued: SDL drops every waiting event
    // whenever this choice changes.
    static void select_events();
    // The SDL user event codes of DataWaiting and Painted.
    static constexpr int data_event_code = 0x7A10;
    static constexpr int painted_event_code = 0x7A11;

private:
    Command react_to_key(SDLKey key, const View* view);
    Command react_to_button(const SDL_MouseButtonEvent& b, bool down, const View* view);
    int row_of_mouse(int y) const { return height - 1 - y; }

    int height;
    Pointer now;
    bool shift = false;
    enum class Drag { none, pan, box } drag = Drag::none;
    int drag_x = 0, drag_y = 0;
    View drag_view; // what was shown when the drag began
};
