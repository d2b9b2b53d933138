#include "window/Input.h"

#include "support/sdl_events.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

// Input turns events into commands without a window: events are built here
// as SDL delivers them (rows from the top), commands are in chart coordinates
// (rows from the bottom).

namespace {

const View view(1001, 501, {0, 10}, {-1, 1}); // 1000 columns and 500 rows between the edges

// A command as text, to compare whole commands and show them when they differ.
std::string text_of(const Command& c) {
    auto n = [](double v) { return std::to_string(v); };
    if (std::holds_alternative<std::monostate>(c)) return "nothing";
    if (std::holds_alternative<command::Quit>(c)) return "quit";
    if (const auto* t = std::get_if<command::Toggle>(&c))
        return t->series == Series::a ? "toggle a" : "toggle b";
    if (const auto* z = std::get_if<command::Zoom>(&c))
        return std::string(z->axis == Dimension::time ? "zoom time " : "zoom value ") +
               std::to_string(z->at) + " " + n(z->factor);
    if (const auto* p = std::get_if<command::Pan>(&c))
        return "pan " + n(p->columns) + " " + n(p->rows) + " from " + n(p->from.time().span().low);
    if (const auto* b = std::get_if<command::ZoomToBox>(&c))
        return "box " + std::to_string(b->c0) + " " + std::to_string(b->r0) + " " +
               std::to_string(b->c1) + " " + std::to_string(b->r1);
    if (std::holds_alternative<command::Fit>(c)) return "fit";
    if (std::holds_alternative<command::ShowWholeFile>(c)) return "whole file";
    if (std::holds_alternative<command::Save>(c)) return "save";
    if (std::holds_alternative<command::PointerChanged>(c)) return "pointer";
    if (const auto* pc = std::get_if<command::PlaceCursor>(&c))
        return (pc->which ? pc->which == Cursor::one ? "cursor 1" : "cursor 2" : "nearer cursor") +
               std::string(" at ") + std::to_string(pc->column);
    if (const auto* both = std::get_if<command::PlaceCursors>(&c))
        return "cursors at " + std::to_string(both->from) + " " + std::to_string(both->to);
    if (std::holds_alternative<command::ToggleCursors>(c)) return "toggle cursors";
    if (std::holds_alternative<command::Back>(c)) return "back";
    if (std::holds_alternative<command::ShowHelp>(c)) return "help";
    if (std::holds_alternative<command::CloseHelp>(c)) return "close help";
    if (std::holds_alternative<command::Forward>(c)) return "forward";
    if (const auto* cancel = std::get_if<command::Cancel>(&c))
        return cancel->back_to ? "cancel back to " + n(cancel->back_to->time().span().low)
                               : "cancel";
    return "other";
}

// Every key the window knows, with and without Shift, with a view and while
// there is none (before the file is read: only quitting and toggling).
TEST(Input, KeysGiveTheirCommandsWhateverModifierIsHeld) {
    struct Case {
        SDLKey key;
        std::string with_view, without_view;
    };
    const Case cases[] = {
        {SDLK_a, "toggle a", "toggle a"},
        {SDLK_b, "toggle b", "toggle b"},
        {SDLK_q, "quit", "quit"},
        {SDLK_LEFT, "pan -100.000000 0.000000 from 0.000000", "nothing"},
        {SDLK_RIGHT, "pan 100.000000 0.000000 from 0.000000", "nothing"},
        {SDLK_UP, "pan 0.000000 50.000000 from 0.000000", "nothing"},
        {SDLK_DOWN, "pan 0.000000 -50.000000 from 0.000000", "nothing"},
        {SDLK_PLUS, "zoom time 500 0.500000", "nothing"},
        {SDLK_EQUALS, "zoom time 500 0.500000", "nothing"},
        {SDLK_KP_PLUS, "zoom time 500 0.500000", "nothing"},
        {SDLK_MINUS, "zoom time 500 2.000000", "nothing"},
        {SDLK_KP_MINUS, "zoom time 500 2.000000", "nothing"},
        {SDLK_f, "fit", "nothing"},
        {SDLK_r, "whole file", "nothing"},
        {SDLK_HOME, "whole file", "nothing"},
        {SDLK_s, "save", "save"}, // kept until the picture is ready
        {SDLK_x, "nothing", "nothing"},
        {SDLK_RETURN, "nothing", "nothing"},
        {SDLK_LSHIFT, "nothing", "nothing"},
    };
    for (const Case& c : cases) {
        for (const bool shift : {false, true}) {
            SCOPED_TRACE(std::string(SDL_GetKeyName(c.key)) + (shift ? " with Shift" : ""));
            Input input(501);
            if (shift) {
                EXPECT_EQ(text_of(input.react(key_event(SDLK_RSHIFT), &view)), "nothing");
            }
            EXPECT_EQ(text_of(input.react(key_event(c.key), &view)), c.with_view);
            EXPECT_EQ(text_of(input.react(key_event(c.key), nullptr)), c.without_view);
            EXPECT_EQ(text_of(input.react(key_event(c.key, false), &view)), "nothing");
        }
    }
}

TEST(Input, WheelZoomsAboutThePointerAndShiftWheelTheValues) {
    Input input(501);
    // Row 500 - 100 from the bottom.
    EXPECT_EQ(text_of(input.react(button_event(SDL_BUTTON_WHEELUP, true, 300, 100), &view)),
              "zoom time 300 0.500000");
    EXPECT_EQ(text_of(input.react(button_event(SDL_BUTTON_WHEELDOWN, true, 300, 100), &view)),
              "zoom time 300 2.000000");
    EXPECT_EQ(text_of(input.react(key_event(SDLK_LSHIFT), &view)), "nothing");
    EXPECT_EQ(text_of(input.react(button_event(SDL_BUTTON_WHEELUP, true, 300, 100), &view)),
              "zoom value 400 0.500000");
    EXPECT_EQ(text_of(input.react(button_event(SDL_BUTTON_WHEELDOWN, true, 300, 100), &view)),
              "zoom value 400 2.000000");
    EXPECT_EQ(text_of(input.react(key_event(SDLK_LSHIFT, false), &view)), "nothing");
    EXPECT_EQ(text_of(input.react(button_event(SDL_BUTTON_WHEELUP, true, 300, 100), &view)),
              "zoom time 300 0.500000");
    // Nothing to zoom before the file is read.
    EXPECT_EQ(text_of(input.react(button_event(SDL_BUTTON_WHEELUP, true, 300, 100), nullptr)),
              "nothing");
}

TEST(Input, LeftDragPansFromWhereItBeganAndRightDragDrawsABoxToZoomTo) {
    Input input(501);
    EXPECT_EQ(text_of(input.react(motion_event(500, 250), &view)), "pointer");
    EXPECT_EQ(text_of(input.react(button_event(SDL_BUTTON_LEFT, true, 500, 250), &view)),
              "nothing");
    // From the view the drag began with, whatever the window shows meanwhile.
    const View moved = view.with(Dimension::time, {5, 15});
    EXPECT_EQ(text_of(input.react(motion_event(450, 240), &moved)),
              "pan 50.000000 -10.000000 from 0.000000");
    EXPECT_EQ(text_of(input.react(motion_event(400, 260), &moved)),
              "pan 100.000000 10.000000 from 0.000000");
    EXPECT_FALSE(input.drawn_box());
    EXPECT_EQ(text_of(input.react(button_event(SDL_BUTTON_LEFT, false, 400, 260), &view)),
              "nothing");
    EXPECT_EQ(text_of(input.react(motion_event(300, 260), &view)), "pointer") << "the drag ended";

    EXPECT_EQ(text_of(input.react(button_event(SDL_BUTTON_RIGHT, true, 200, 100), &view)),
              "nothing");
    EXPECT_EQ(text_of(input.react(motion_event(600, 400), &view)), "pointer");
    ASSERT_TRUE(input.drawn_box());
    EXPECT_EQ(input.drawn_box()->x, 200);
    EXPECT_EQ(input.drawn_box()->y, 100);
    EXPECT_EQ(input.drawn_box()->w, 401);
    EXPECT_EQ(input.drawn_box()->h, 301);
    // Another button's release leaves the box being drawn.
    EXPECT_EQ(text_of(input.react(button_event(SDL_BUTTON_LEFT, false, 600, 400), &view)),
              "nothing");
    EXPECT_TRUE(input.drawn_box());
    EXPECT_EQ(text_of(input.react(button_event(SDL_BUTTON_RIGHT, false, 600, 400), &view)),
              "box 200 400 600 100");
    EXPECT_FALSE(input.drawn_box());

    // A press of the other button starts a drag anew.
    EXPECT_EQ(text_of(input.react(button_event(SDL_BUTTON_RIGHT, true, 200, 100), &view)),
              "nothing");
    EXPECT_EQ(text_of(input.react(button_event(SDL_BUTTON_LEFT, true, 300, 100), &view)),
              "nothing");
    EXPECT_FALSE(input.drawn_box());
    EXPECT_EQ(text_of(input.react(motion_event(310, 100), &view)),
              "pan -10.000000 0.000000 from 0.000000");
    EXPECT_EQ(text_of(input.react(button_event(SDL_BUTTON_RIGHT, false, 310, 100), &view)),
              "nothing");
}

// Cursors: 1 and 2 go to the pointer, a middle click moves the nearer one,
// a Shift+left drag sets both, and a left press on a shown cursor's line
// drags that cursor (beside it, the drag pans). Escape ends any drag: a pan
// goes back to where it began, a box is not zoomed to.
TEST(Input, CursorsArePlacedAndDraggedAndEscapeEndsAnyDrag) {
    Input input(501);
    auto react = [&](const SDL_Event& e, const Cursors* cursors = nullptr) {
        return text_of(input.react(e, &view, cursors));
    };
    EXPECT_EQ(react(key_event(SDLK_1)), "nothing") << "no pointer yet";
    react(motion_event(200, 250));
    EXPECT_EQ(react(key_event(SDLK_1)), "cursor 1 at 200");
    EXPECT_EQ(react(key_event(SDLK_2)), "cursor 2 at 200");
    EXPECT_EQ(react(button_event(SDL_BUTTON_MIDDLE, true, 640, 10)), "nearer cursor at 640");
    EXPECT_EQ(react(button_event(SDL_BUTTON_MIDDLE, false, 640, 10)), "nothing");
    EXPECT_EQ(react(key_event(SDLK_c)), "toggle cursors");

    react(key_event(SDLK_LSHIFT));
    EXPECT_EQ(react(button_event(SDL_BUTTON_LEFT, true, 100, 250)), "cursors at 100 100");
    EXPECT_EQ(react(motion_event(300, 200)), "cursors at 100 300");
    react(key_event(SDLK_LSHIFT, false));
    EXPECT_EQ(react(motion_event(350, 200)), "cursors at 100 350") << "Shift may go once it began";
    EXPECT_EQ(react(button_event(SDL_BUTTON_LEFT, false, 350, 200)), "nothing");
    EXPECT_EQ(react(motion_event(360, 200)), "pointer");

    Cursors cursors; // on columns 100 and 400
    cursors.set(Cursor::one, 1.0);
    cursors.set(Cursor::two, 4.0);
    EXPECT_EQ(react(button_event(SDL_BUTTON_LEFT, true, 402, 250), &cursors), "cursor 2 at 402");
    EXPECT_EQ(react(motion_event(500, 250), &cursors), "cursor 2 at 500");
    EXPECT_EQ(react(button_event(SDL_BUTTON_LEFT, false, 500, 250), &cursors), "nothing");
    // With Shift, a drag that begins on a line sets both.
    react(key_event(SDLK_LSHIFT));
    EXPECT_EQ(react(button_event(SDL_BUTTON_LEFT, true, 400, 250), &cursors), "cursors at 400 400");
    react(button_event(SDL_BUTTON_LEFT, false, 400, 250), &cursors);
    react(key_event(SDLK_LSHIFT, false));
    EXPECT_EQ(react(button_event(SDL_BUTTON_LEFT, true, 404, 250), &cursors), "nothing") << "a pan";
    EXPECT_EQ(react(motion_event(414, 250), &cursors), "pan -10.000000 0.000000 from 0.000000");
    react(button_event(SDL_BUTTON_LEFT, false, 414, 250), &cursors);
    cursors.toggle_shown();
    EXPECT_EQ(react(button_event(SDL_BUTTON_LEFT, true, 100, 250), &cursors), "nothing");
    EXPECT_EQ(react(motion_event(110, 250), &cursors), "pan -10.000000 0.000000 from 0.000000")
        << "hidden cursors are not dragged";

    // Escape during that pan: back to its view, and the drag is over.
    const View moved = view.with(Dimension::time, {5, 15});
    EXPECT_EQ(text_of(input.react(key_event(SDLK_ESCAPE), &moved)), "cancel back to 0.000000");
    EXPECT_EQ(react(motion_event(150, 250)), "pointer");
    EXPECT_EQ(react(button_event(SDL_BUTTON_LEFT, false, 150, 250)), "nothing");

    react(button_event(SDL_BUTTON_RIGHT, true, 200, 100));
    react(motion_event(600, 400));
    ASSERT_TRUE(input.drawn_box());
    EXPECT_EQ(react(key_event(SDLK_ESCAPE)), "cancel");
    EXPECT_FALSE(input.drawn_box());
    EXPECT_EQ(react(button_event(SDL_BUTTON_RIGHT, false, 600, 400)), "nothing") << "no zoom";

    cursors.toggle_shown();
    react(button_event(SDL_BUTTON_LEFT, true, 100, 250), &cursors);
    EXPECT_EQ(react(key_event(SDLK_ESCAPE), &cursors), "cancel");
    EXPECT_EQ(react(motion_event(130, 250), &cursors), "pointer") << "the cursor's drag is over";
}

// u and Backspace go back through the views chosen, Shift+u forward.
TEST(Input, UAndBackspaceGoBackAndShiftUForward) {
    Input input(501);
    EXPECT_EQ(text_of(input.react(key_event(SDLK_u), &view)), "back");
    EXPECT_EQ(text_of(input.react(key_event(SDLK_BACKSPACE), &view)), "back");
    EXPECT_EQ(text_of(input.react(key_event(SDLK_u), nullptr)), "nothing") << "nothing shown yet";
    EXPECT_EQ(text_of(input.react(key_event(SDLK_LSHIFT), &view)), "nothing");
    EXPECT_EQ(text_of(input.react(key_event(SDLK_u), &view)), "forward");
    EXPECT_EQ(text_of(input.react(key_event(SDLK_BACKSPACE), &view)), "back");
    EXPECT_EQ(text_of(input.react(key_event(SDLK_RSHIFT, false), &view)), "nothing");
    EXPECT_EQ(text_of(input.react(key_event(SDLK_u), &view)), "back");
}

// h, ? (Shift+/) and F1 list the keys; then the next key, whichever it is,
// only closes the list (q does not quit), while the mouse works on.
TEST(Input, TheListOfKeysClosesWithAnyKeyAndOnlyCloses) {
    Input input(501);
    auto react = [&](const SDL_Event& e) { return text_of(input.react(e, &view)); };
    EXPECT_EQ(text_of(input.react(key_event(SDLK_h), nullptr)), "nothing") << "nothing shown yet";
    EXPECT_EQ(react(key_event(SDLK_SLASH)), "nothing");
    const struct {
        SDLKey open;
        bool shift;
        SDLKey close;
    } cases[] = {
        {SDLK_h, false, SDLK_q}, {SDLK_SLASH, true, SDLK_ESCAPE}, {SDLK_F1, false, SDLK_h}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        if (c.shift) {
            EXPECT_EQ(react(key_event(SDLK_LSHIFT)), "nothing");
        }
        EXPECT_EQ(react(key_event(c.open)), "help");
        if (c.shift) {
            EXPECT_EQ(react(key_event(SDLK_LSHIFT, false)), "nothing");
        }
        EXPECT_EQ(react(button_event(SDL_BUTTON_WHEELUP, true, 300, 100)),
                  "zoom time 300 0.500000");
        EXPECT_EQ(react(key_event(c.close)), "close help");
        EXPECT_EQ(react(key_event(SDLK_q)), "quit") << "closed";
    }
}

} // namespace
