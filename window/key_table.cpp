/*
 * Holds the window's key and mouse bindings as two constant tables and answers two kinds of
 * question from them. A lookup by input and held modifier goes through binding_of and gives a
 * pointer to one row, whose command the caller carries on with. The help texts go through help_of,
 * which walks the same rows in order, so a binding and its help line cannot drift apart. Row order
 * therefore shapes the help, while lookups depend on it only where two rows share both input and
 * modifier.
 */
#include "window/key_table.h"

namespace {

using key_command::CursorAtPointer;
using key_command::PanBy;
using key_command::ZoomTimeAtMiddle;

// A pan step and a zoom step: a tenth of the view, and twice or half the span.
constexpr double pan_part = 0.1;
// The factors are reciprocal, 0.5 × 2.0 = 1, so a zoom in followed by a zoom out asks for the span
// it began with. Changing one calls for changing the other.
constexpr double zoom_in = 0.5, zoom_out = 2.0;

// Works for both tables because each binding type has a name and a description. An empty table
// gives no lines.
template <typename Binding> std::vector<HelpLine> help_of(const std::vector<Binding>& bindings) {
    std::vector<HelpLine> lines;
    for (const Binding& b : bindings) {
        // Only the line added last is compared, so rows meant to share a line must be neighbours
        // in the table. The line holds a std::string, so the texts are compared, not the pointers:
        // "+", "=" and "keypad +" become "+, =, keypad +".
        if (!lines.empty() && lines.back().description == b.description)
            lines.back().names += std::string(", ") + b.name;
        else
            lines.push_back({b.name, b.description});
    }
    return lines;
}

// One search for both tables: `field` says which member holds the input, SDLKey for keys and
// MouseInput for the mouse.
template <typename Binding, typename Input>
const Binding* binding_of(const std::vector<Binding>& bindings, Input input, Held held,
                          Input Binding::*field) {
    // The fallback is kept while the search goes on, since a row for the held modifier may come
    // later. With Shift and u, the plain u row is remembered first, then the Shift+u row is
    // returned.
    const Binding* unmodified = nullptr;
    for (const Binding& b : bindings) {
        if (b.*field != input) continue;
        // An exact match ends the search, so the first of two equal rows wins.
        if (b.held == held) return &b;
        if (b.held == Held::none) unmodified = &b;
    }
    // Still null when the input is bound only with a modifier that is not held, as / without
    // Shift.
    return unmodified;
}

} // namespace

const std::vector<KeyBinding>& key_bindings() {
    // Built on the first call and constant from then on, so pointers to its rows stay valid
    // between calls.
    static const std::vector<KeyBinding> table = {
        {SDLK_a, Held::none, command::Toggle{Series::a}, "a", "show or hide the first graph"},
        {SDLK_b, Held::none, command::Toggle{Series::b}, "b", "show or hide the second graph"},
        {SDLK_LEFT, Held::none, PanBy{-pan_part, 0}, "Left",
         "pan to earlier times by a tenth of the span"},
        {SDLK_RIGHT, Held::none, PanBy{pan_part, 0}, "Right",
         "pan to later times by a tenth of the span"},
        {SDLK_UP, Held::none, PanBy{0, pan_part}, "Up",
         "pan to higher values by a tenth of the range"},
        {SDLK_DOWN, Held::none, PanBy{0, -pan_part}, "Down",
         "pan to lower values by a tenth of the range"},
        // SDL names a key by its unshifted symbol: on most keyboards + is Shift+=.
        {SDLK_PLUS, Held::none, ZoomTimeAtMiddle{zoom_in}, "+",
         "zoom the time span in about the middle"},
        {SDLK_EQUALS, Held::none, ZoomTimeAtMiddle{zoom_in}, "=",
         "zoom the time span in about the middle"},
        {SDLK_KP_PLUS, Held::none, ZoomTimeAtMiddle{zoom_in}, "keypad +",
         "zoom the time span in about the middle"},
        {SDLK_MINUS, Held::none, ZoomTimeAtMiddle{zoom_out}, "-",
         "zoom the time span out about the middle"},
        {SDLK_KP_MINUS, Held::none, ZoomTimeAtMiddle{zoom_out}, "keypad -",
         "zoom the time span out about the middle"},
        {SDLK_f, Held::none, command::Fit{}, "f", "fit the value range to the samples in view"},
        {SDLK_v, Held::none, command::ToggleScales{}, "v",
         "one value range for both graphs, or one for each"},
        {SDLK_l, Held::none, command::ToggleLog{}, "l",
         "a logarithmic value axis, or a linear one"},
        {SDLK_r, Held::none, command::ShowWholeFile{}, "r", "show the whole file again"},
        {SDLK_HOME, Held::none, command::ShowWholeFile{}, "Home", "show the whole file again"},
        {SDLK_u, Held::none, command::Back{}, "u", "back to the view shown before"},
        {SDLK_BACKSPACE, Held::none, command::Back{}, "Backspace", "back to the view shown before"},
        {SDLK_u, Held::shift, command::Forward{}, "Shift+u",
         "forward again to the view gone back from"},
        {SDLK_1, Held::none, CursorAtPointer{Cursor::one}, "1", "put cursor 1 at the pointer"},
        {SDLK_2, Held::none, CursorAtPointer{Cursor::two}, "2", "put cursor 2 at the pointer"},
        {SDLK_c, Held::none, command::ToggleCursors{}, "c", "hide or show the cursors"},
        {SDLK_ESCAPE, Held::none, command::Cancel{}, "Escape",
         "remove the cursors, and cancel a drag in progress"},
        {SDLK_m, Held::none, command::MeasureView{}, "m",
         "show or hide the statistics of the span in view"},
        {SDLK_p, Held::none, command::PrintMeasurement{}, "p",
         "print the measurement box's lines to the console"},
        {SDLK_s, Held::none, command::Save{}, "s", "save the picture shown as a PNG file"},
        {SDLK_e, Held::none, command::ExportSamples{}, "e",
         "save the samples between the cursors, or in view, as a CSV file"},
        {SDLK_h, Held::none, command::ShowHelp{}, "h", "list every key and mouse action"},
        // SDL 1.2 names a key by its unshifted symbol: ? is Shift+/ on US keyboards.
        {SDLK_SLASH, Held::shift, command::ShowHelp{}, "?", "list every key and mouse action"},
        {SDLK_F1, Held::none, command::ShowHelp{}, "F1", "list every key and mouse action"},
        {SDLK_q, Held::none, command::Quit{}, "q", "quit"},
    };
    return table;
}

const std::vector<MouseBinding>& mouse_bindings() {
    // Shift with a drag on a cursor has no row of its own, so it falls back to move_cursor, not to
    // place_cursors.
    static const std::vector<MouseBinding> table = {
        {MouseInput::wheel, Held::none, MouseCommand::zoom_time, "wheel",
         "zoom the time span in or out about the pointer"},
        {MouseInput::wheel, Held::shift, MouseCommand::zoom_value, "Shift+wheel",
         "zoom the value range in or out about the pointer (the nearer axis's)"},
        {MouseInput::left_drag, Held::none, MouseCommand::pan, "left drag",
         "pan: the data follows the pointer"},
        {MouseInput::left_drag, Held::shift, MouseCommand::place_cursors, "Shift+left drag",
         "cursor 1 where the drag begins, cursor 2 where it ends"},
        {MouseInput::left_drag_on_cursor, Held::none, MouseCommand::move_cursor, "drag a cursor",
         "move that cursor along"},
        {MouseInput::middle_click, Held::none, MouseCommand::place_cursor, "middle click",
         "put the nearer cursor there"},
        {MouseInput::right_drag, Held::none, MouseCommand::zoom_to_box, "right drag",
         "zoom to the box drawn"},
    };
    return table;
}

const KeyBinding* key_binding(SDLKey key, Held held) {
    return binding_of(key_bindings(), key, held, &KeyBinding::key);
}

// The caller must already have told a drag on a cursor from a plain left drag: the two are
// separate inputs here, and neither stands in for the other.
const MouseBinding* mouse_binding(MouseInput input, Held held) {
    return binding_of(mouse_bindings(), input, held, &MouseBinding::input);
}

std::vector<HelpLine> key_help() {
    return help_of(key_bindings());
}

std::vector<HelpLine> mouse_help() {
    return help_of(mouse_bindings());
}
