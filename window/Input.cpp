/*
 * Turns each SDL event into at most one command and keeps the state that later events depend on.
 * Mouse rows are flipped to count from the bottom, and keys and buttons are looked up in the
 * binding tables together with Shift. A bound press may begin a drag: motions then become pan or
 * cursor commands until the button that began it is released. A box drag gives its command only at
 * the release; until then drawn_box() tells where it stands.
 */
#include "window/Input.h"

#include "chart/geometry.h"

#include <algorithm>
#include <type_traits>

void Input::select_events() {
    for (int type = 0; type < SDL_NUMEVENTS; ++type) {
        const bool used = type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_QUIT ||
                          type == SDL_MOUSEMOTION || type == SDL_MOUSEBUTTONDOWN ||
                          type == SDL_MOUSEBUTTONUP || type == SDL_ACTIVEEVENT ||
                          type == SDL_VIDEORESIZE || type == SDL_VIDEOEXPOSE;
        SDL_EventState(static_cast<Uint8>(type), used ? SDL_ENABLE : SDL_IGNORE);
    }
    // Runs as events are queued, in their order.
    SDL_SetEventFilter([](const SDL_Event* e) -> int {
        if (e->type == SDL_KEYUP)
            return e->key.keysym.sym == SDLK_LSHIFT || e->key.keysym.sym == SDLK_RSHIFT;
        if (e->type == SDL_MOUSEBUTTONUP) // the wheel's releases say nothing
            return e->button.button != SDL_BUTTON_WHEELUP &&
                   e->button.button != SDL_BUTTON_WHEELDOWN;
        return 1;
    });
}

// An empty result may still have changed the kept state (Shift, the pointer, the drag), so events
// have to pass through here in their order.
Command Input::react(const SDL_Event& e, const View* view, const Cursors* cursors) {
    switch (e.type) {
    case SDL_QUIT:
        return command::Quit{};
    case SDL_KEYDOWN:
        return react_to_key(e.key.keysym.sym, view);
    case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_LSHIFT || e.key.keysym.sym == SDLK_RSHIFT) shift = false;
        return {};
    case SDL_MOUSEMOTION: {
        // The first position is where the pointer was found (SDL reports the
        // pointer entering the window as a motion): the readout waits for a move.
        const int x = e.motion.x, y = row_of_mouse(e.motion.y);
        // A first report at column 10 only makes the position known; a second at 11 sets moved,
        // which then stays set.
        const bool has_moved = now.known && (x != now.x || y != now.y);
        now = {x, y, true, now.moved || has_moved, true};
        // The data follows the pointer: the view moves the other way.
        if (drag == MouseCommand::pan && view)
            return command::Pan{drag_view, double(drag_x - x), double(drag_y - y)};
        if (drag == MouseCommand::place_cursors && view) return command::PlaceCursors{drag_x, x};
        if (drag == MouseCommand::move_cursor && view) return command::PlaceCursor{dragged, x};
        return command::PointerChanged{};
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return react_to_button(e.button, e.type == SDL_MOUSEBUTTONDOWN, view, cursors);
    case SDL_ACTIVEEVENT:
        // An event about keyboard focus or iconifying alone gives no command. On leaving, the last
        // position stays and only inside changes.
        if (!(e.active.state & SDL_APPMOUSEFOCUS)) return {};
        now.inside = e.active.gain != 0;
        return command::PointerChanged{};
    case SDL_VIDEORESIZE:
        return command::Resize{e.resize.w, e.resize.h};
    case SDL_VIDEOEXPOSE:
        return command::Redraw{};
    default:
        return {};
    }
}

Command Input::react_to_key(SDLKey key, const View* view) {
    // Shift comes before the test for the help list, so pressing it does not close the list.
    if (key == SDLK_LSHIFT || key == SDLK_RSHIFT) {
        shift = true;
        return {};
    }
    if (help_open) {
        help_open = false; // and the key does nothing else
        return command::CloseHelp{};
    }
    const KeyBinding* binding = key_binding(key, held());
    if (!binding) return {};
    // The order of the branches matters: those after the test of view dereference it, so a command
    // that must work without a view belongs in the first one. A PanBy of 1 in a view 101 columns
    // wide gives 100 columns.
    return std::visit(
        [this, view](const auto& c) -> Command {
            using C = std::decay_t<decltype(c)>;
            // Quitting, toggling and saving (once the picture is ready) also
            // while there is nothing to navigate.
            if constexpr (std::is_same_v<C, command::Quit> || std::is_same_v<C, command::Toggle> ||
                          std::is_same_v<C, command::Save>)
                return c;
            else if (!view)
                return {};
            else if constexpr (std::is_same_v<C, key_command::PanBy>)
                return command::Pan{*view, c.columns * (view->width() - 1),
                                    c.rows * (view->height() - 1)};
            else if constexpr (std::is_same_v<C, key_command::ZoomTimeAtMiddle>)
                return command::Zoom{Dimension::time, view->width() / 2, c.factor};
            else if constexpr (std::is_same_v<C, key_command::CursorAtPointer>) {
                // A position outside the view's columns has no time to give a cursor.
                if (!(now.known && now.inside && now.x >= 0 && now.x < view->width())) return {};
                return command::PlaceCursor{c.which, now.x};
            } else if constexpr (std::is_same_v<C, command::Cancel>)
                return cancel();
            else if constexpr (std::is_same_v<C, command::ShowHelp>) {
                help_open = true;
                return c;
            } else
                return c;
        },
        binding->command);
}

command::Cancel Input::cancel() {
    command::Cancel c;
    // Only a pan has moved the view during the drag, so the other drags have no view to give back.
    if (drag == MouseCommand::pan) c.back_to = drag_view;
    drag.reset();
    return c;
}

Command Input::react_to_button(const SDL_MouseButtonEvent& b, bool down, const View* view,
                               const Cursors* cursors) {
    if (!view) return {};
    const int x = b.x, y = row_of_mouse(b.y);
    if (!down) {
        // Another button's release leaves the drag going. After cancel() the release finds no
        // drag, so an abandoned box does not zoom.
        if (!drag || b.button != drag_button) return {};
        const MouseCommand ended = *drag;
        drag.reset();
        // The corners go out as pressed and released, in whichever order they lie.
        if (ended == MouseCommand::zoom_to_box) return command::ZoomToBox{drag_x, drag_y, x, y};
        return {};
    }
    const bool wheel = b.button == SDL_BUTTON_WHEELUP || b.button == SDL_BUTTON_WHEELDOWN;
    // A left press on a shown cursor's line drags that cursor; with Shift, a
    // drag sets both cursors wherever it begins.
    const std::optional<Cursor> on_line =
        b.button == SDL_BUTTON_LEFT && !shift && cursors
            ? cursors->under(view->time(), x, Geometry::cursor_reach)
            : std::nullopt;
    MouseInput input;
    if (wheel)
        input = MouseInput::wheel;
    else if (b.button == SDL_BUTTON_MIDDLE)
        input = MouseInput::middle_click;
    else if (b.button == SDL_BUTTON_LEFT)
        input = on_line ? MouseInput::left_drag_on_cursor : MouseInput::left_drag;
    else if (b.button == SDL_BUTTON_RIGHT)
        input = MouseInput::right_drag;
    else
        return {};
    const MouseBinding* binding = mouse_binding(input, held());
    if (!binding) return {};
    // Used by the zoom commands alone; one notch up and one down cancel out, as 0.5 * 2 = 1.
    const double factor = b.button == SDL_BUTTON_WHEELUP ? 0.5 : 2.0;
    switch (binding->command) {
    case MouseCommand::zoom_time:
        return command::Zoom{Dimension::time, x, factor};
    case MouseCommand::zoom_value:
        // With a range for each graph, that of the axis nearer the pointer.
        return command::Zoom{Dimension::value, y, factor,
                             x >= view->width() / 2 ? Series::b : Series::a};
    case MouseCommand::place_cursor:
        return command::PlaceCursor{std::nullopt, x};
    case MouseCommand::pan:
    case MouseCommand::zoom_to_box:
    case MouseCommand::place_cursors:
    case MouseCommand::move_cursor:
        // A wheel has no release to end a drag. A press starts a drag anew.
        if (wheel) return {};
        drag = binding->command;
        drag_button = b.button;
        drag_x = x;
        drag_y = y;
        // Pans are counted from this view and the press, not from the last motion, so steps do not
        // add up errors: a press at column 100 with the pointer now at 130 gives -30 columns from
        // here.
        drag_view = *view;
        // Otherwise drawn_box() would reach to the last reported position until the next motion.
        now.x = x;
        now.y = y;
        if (*drag == MouseCommand::place_cursors) return command::PlaceCursors{x, x};
        if (*drag == MouseCommand::move_cursor) {
            // on_line holds a cursor only for left_drag_on_cursor, so move_cursor must be bound to
            // no other input.
            dragged = *on_line;
            return command::PlaceCursor{dragged, x};
        }
        return {};
    }
    return {};
}

std::optional<Box> Input::drawn_box() const {
    if (drag != MouseCommand::zoom_to_box) return std::nullopt;
    const int x0 = std::min(drag_x, now.x), x1 = std::max(drag_x, now.x);
    const int y0 = std::min(drag_y, now.y), y1 = std::max(drag_y, now.y);
    // The end columns and rows belong to the box: a press at (10, 20) and the pointer at (14, 18)
    // give x 10, y 18, width 5, height 3.
    return Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}
