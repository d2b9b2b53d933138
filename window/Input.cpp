/*
 * Turns SDL events into commands for the caller to carry out; the only state changed here is the
 * pointer, the shift flag and the current drag. select_events narrows what SDL queues, then react
 * takes the events one by one and passes keys and buttons to its two helpers. Order matters: a
 * press stores the start point and view that later motions and the release are measured against. A
 * null view leaves quitting, toggling and window events working, but no panning, zooming or
 * saving.
 */
#include "window/Input.h"

#include <algorithm>

void Input::select_events() {
    for (int type = 0; type < SDL_NUMEVENTS; ++type) {
        const bool used = type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_QUIT ||
                          type == SDL_MOUSEMOTION || type == SDL_MOUSEBUTTONDOWN ||
                          type == SDL_MOUSEBUTTONUP || type == SDL_ACTIVEEVENT ||
                          type == SDL_VIDEORESIZE || type == SDL_VIDEOEXPOSE ||
                          type >= SDL_USEREVENT;
        SDL_EventState(static_cast<Uint8>(type), used ? SDL_ENABLE : SDL_IGNORE);
    }
    // Runs as events are queued, in their order.
    SDL_SetEventFilter([](const SDL_Event* e) -> int {
        // Shift releases must get through, because react clears the shift flag on them; other key
        // releases have no effect there.
        if (e->type == SDL_KEYUP)
            return e->key.keysym.sym == SDLK_LSHIFT || e->key.keysym.sym == SDLK_RSHIFT;
        if (e->type == SDL_MOUSEBUTTONUP) // the wheel's releases say nothing
            return e->button.button != SDL_BUTTON_WHEELUP &&
                   e->button.button != SDL_BUTTON_WHEELDOWN;
        return 1;
    });
}

Command Input::react(const SDL_Event& e, const View* view) {
    switch (e.type) {
    case SDL_QUIT:
        return command::Quit{};
    case SDL_KEYDOWN:
        return react_to_key(e.key.keysym.sym, view);
    case SDL_KEYUP:
        // One flag serves both shift keys, so releasing either clears it even while the other is
        // held.
        if (e.key.keysym.sym == SDLK_LSHIFT || e.key.keysym.sym == SDLK_RSHIFT) shift = false;
        return {};
    case SDL_MOUSEMOTION: {
        // The first position is where the pointer was found (SDL reports the
        // pointer entering the window as a motion): the readout waits for a move.
        const int x = e.motion.x, y = row_of_mouse(e.motion.y);
        // A first motion to (50, 60) only makes the position known; a second to (51, 60) sets
        // moved, which then stays set.
        const bool has_moved = now.known && (x != now.x || y != now.y);
        now = {x, y, true, now.moved || has_moved, true};
        // The data follows the pointer: the view moves the other way.
        if (drag == Drag::pan && view)
            return command::Pan{drag_view, double(drag_x - x), double(drag_y - y)};
        return command::PointerChanged{};
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return react_to_button(e.button, e.type == SDL_MOUSEBUTTONDOWN, view);
    case SDL_ACTIVEEVENT:
        // SDL also sends this event for keyboard focus and minimizing, which say nothing about the
        // pointer.
        if (!(e.active.state & SDL_APPMOUSEFOCUS)) return {};
        now.inside = e.active.gain != 0;
        return command::PointerChanged{};
    case SDL_VIDEORESIZE:
        return command::Resize{e.resize.w, e.resize.h};
    case SDL_VIDEOEXPOSE:
        return command::Redraw{};
    case SDL_USEREVENT:
        if (e.user.code == data_event_code) return command::DataWaiting{};
        if (e.user.code == painted_event_code) return command::Painted{};
        return {};
    default:
        return {};
    }
}

Command Input::react_to_key(SDLKey key, const View* view) {
    switch (key) {
    case SDLK_a:
        return command::Toggle{0};
    case SDLK_b:
        return command::Toggle{1};
    case SDLK_q:
        return command::Quit{};
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        shift = true;
        return {};
    default:
        break;
    }
    if (!view) return {};
    switch (key) {
    case SDLK_LEFT:
    case SDLK_RIGHT:
        // A tenth of the steps between first and last column: 102.3 for a width of 1024.
        return command::Pan{*view, (key == SDLK_RIGHT ? 0.1 : -0.1) * (view->width() - 1), 0.0};
    case SDLK_UP:
    case SDLK_DOWN:
        return command::Pan{*view, 0.0, (key == SDLK_UP ? 0.1 : -0.1) * (view->height() - 1)};
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
        return command::ZoomTime{view->width() / 2, 0.5};
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
        return command::ZoomTime{view->width() / 2, 2.0};
    case SDLK_f:
        return command::Fit{};
    case SDLK_r:
    case SDLK_HOME:
        return command::ShowWholeFile{};
    case SDLK_s:
        return command::Save{};
    default:
        return {};
    }
}

Command Input::react_to_button(const SDL_MouseButtonEvent& b, bool down, const View* view) {
    if (!view) return {};
    const int x = b.x, y = row_of_mouse(b.y);
    if (down && (b.button == SDL_BUTTON_WHEELUP || b.button == SDL_BUTTON_WHEELDOWN)) {
        const double factor = b.button == SDL_BUTTON_WHEELUP ? 0.5 : 2.0;
        if (shift) return command::ZoomValue{y, factor};
        return command::ZoomTime{x, factor};
    }
    if (down && (b.button == SDL_BUTTON_LEFT || b.button == SDL_BUTTON_RIGHT)) {
        // A new press replaces a drag in progress; the earlier button's release then no longer
        // matches the kind and is ignored.
        drag = b.button == SDL_BUTTON_LEFT ? Drag::pan : Drag::box;
        drag_x = x;
        drag_y = y;
        drag_view = *view;
        // Without this, drawn_box would stretch to an older pointer position until the next
        // motion.
        now.x = x;
        now.y = y;
        return {};
    }
    if (!down && b.button == SDL_BUTTON_LEFT && drag == Drag::pan) drag = Drag::none;
    if (!down && b.button == SDL_BUTTON_RIGHT && drag == Drag::box) {
        drag = Drag::none;
        // The corners go out in drag order, unsorted.
        return command::ZoomToBox{drag_x, drag_y, x, y};
    }
    return {};
}

std::optional<Box> Input::drawn_box() const {
    if (drag != Drag::box) return std::nullopt;
    const int x0 = std::min(drag_x, now.x), x1 = std::max(drag_x, now.x);
    const int y0 = std::min(drag_y, now.y), y1 = std::max(drag_y, now.y);
    // Both corner pixels belong to the box: columns 10 to 14 give width 5, and an unmoved press
    // gives 1 by 1.
    return Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}
