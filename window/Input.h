#pragma once

#include "chart/Cursors.h"
#include "chart/View.h"
#include "items/Box.h"
#include "window/Command.h"
#include "window/key_table.h"

#include <SDL.h>

#include <optional>

// The pointer as the window last heard of it, in chart coordinates.
struct Pointer {
    int x = 0;
    int y = 0;
    bool inside = false;
    bool moved = false; // since the window opened
    bool known = false; // a position was reported
};

// Turns the window's SDL events into commands by the bindings of
// window/key_table.h, keeping what it takes to do so: the pointer, Shift, and
// a drag in progress. Only a key's symbol counts: Shift+a and Caps Lock toggle
// like a. Wake-ups of the window's own threads are no events: the window
// takes them itself.
class Input {
public:
    // Events carry rows from the top of a window `height` rows high.
    explicit Input(int height) : height(height) {}
    void resize(int new_height) { height = new_height; }

    // The command of one event. `view` is what the window shows, or none
    // while there is nothing to navigate: then only quitting, toggling, the
    // pointer and the window's own events count. `cursors` are those drawn
    // over it, which a left press on their line drags.
    [[nodiscard]] Command react(const SDL_Event& event, const View* view,
                                const Cursors* cursors = nullptr);

    const Pointer& pointer() const { return now; }
    // The box being drawn by a drag that zooms to it, if one is.
    [[nodiscard]] std::optional<Box> drawn_box() const;

    // Which events SDL queues at all, and a filter that drops key releases
    // other than Shift's: SDL keeps at most 127 waiting events and drops the
    // rest, so only what the window reacts to may take room. Call once after
    // SDL_Init, before anything is queued: SDL drops every waiting event
    // whenever this choice changes.
    static void select_events();

private:
    Command react_to_key(SDLKey key, const View* view);
    Command react_to_button(const SDL_MouseButtonEvent& b, bool down, const View* view,
                            const Cursors* cursors);
    // Escape: ends the drag in progress, undoing a pan.
    command::Cancel cancel();
    Held held() const { return shift ? Held::shift : Held::none; }
    int row_of_mouse(int y) const { return height - 1 - y; }

    int height;
    Pointer now;
    bool shift = false;
    // A drag in progress: what it does, and the button that holds it.
    std::optional<MouseCommand> drag;
    Uint8 drag_button = 0;
    int drag_x = 0, drag_y = 0;
    View drag_view;               // what was shown when the drag began
    Cursor dragged = Cursor::one; // by a drag that moves a cursor
    bool help_open = false;       // the next key closes the list of keys
};
