#pragma once

#include "window/Command.h"

#include <SDL.h>

#include <string>
#include <variant>
#include <vector>

// The keys and mouse actions of the window, in one place: Input reacts by
// these tables, --help prints them, and a test holds README.md's and the
// manual page's tables to them (tests/window/key_table_test.cpp).

// The modifier an input is bound with. An input bound with none works
// whatever is held (Shift+a and Caps Lock toggle like a); one also bound with
// Shift takes that binding while Shift is held (Shift+wheel).
enum class Held { none, shift };

// Commands of keys that depend on the view shown, as Input completes them.
namespace key_command {
// A pan by a part of the view: of its width - 1 in columns, of its height - 1
// in rows; positive moves the view right and up (the data left and down).
struct PanBy {
    double columns, rows;
};
// A zoom of the time span about the middle column; a factor below 1 zooms in.
struct ZoomTimeAtMiddle {
    double factor;
};
// A cursor to the pointer's column, while the pointer is in the window.
struct CursorAtPointer {
    Cursor which;
};
} // namespace key_command

using KeyCommand =
    std::variant<command::Quit, command::Toggle, key_command::PanBy, key_command::ZoomTimeAtMiddle,
                 command::Fit, command::ShowWholeFile, command::Save, key_command::CursorAtPointer,
                 command::ToggleCursors, command::Cancel, command::Back, command::Forward,
                 command::ShowHelp, command::MeasureView, command::PrintMeasurement,
                 command::ExportSamples, command::ToggleScales, command::ToggleLog>;

struct KeyBinding {
    SDLKey key;
    Held held;
    KeyCommand command;
    const char* name;        // the key as the help and the documents write it
    const char* description; // what it does, in lower case without a full stop
};

// What the mouse does: the wheel (up zooms in, down out), a click, or a drag
// with a button held; a left drag that begins on a cursor's line is an input
// of its own. (Moving the pointer moves its line and readout: no binding.)
enum class MouseInput { wheel, middle_click, left_drag, left_drag_on_cursor, right_drag };
enum class MouseCommand {
    zoom_time,     // the time span, about the pointer's column
    zoom_value,    // the value range, about the pointer's row
    pan,           // the data follows the pointer while the button is held
    zoom_to_box,   // to the box drawn from the press to the release
    place_cursor,  // the nearer cursor to the pointer
    place_cursors, // cursor 1 where the drag began, cursor 2 where the pointer is
    move_cursor,   // the cursor under the press follows the pointer
};

struct MouseBinding {
    MouseInput input;
    Held held;
    MouseCommand command;
    const char* name;
    const char* description;
};

// In the order the help and the documents list them.
[[nodiscard]] const std::vector<KeyBinding>& key_bindings();
[[nodiscard]] const std::vector<MouseBinding>& mouse_bindings();

// The binding of an input while `held` is held: the one bound with it, else
// the one bound with no modifier; null when there is none.
[[nodiscard]] const KeyBinding* key_binding(SDLKey key, Held held);
[[nodiscard]] const MouseBinding* mouse_binding(MouseInput input, Held held);

// Lines of the help: neighbouring bindings of one description share a line,
// their names joined by ", " ("r, Home").
struct HelpLine {
    std::string names;
    std::string description;
};
[[nodiscard]] std::vector<HelpLine> key_help();
[[nodiscard]] std::vector<HelpLine> mouse_help();
