/*
 * Draws what lies over the chart straight onto the screen, and takes it off again. Each piece is
 * noted as a box in drawn; take_away() copies the chart back over those boxes and empties the
 * list. draw() itself erases nothing, so take_away() belongs between two draws. Later pieces cover
 * earlier ones, from the measurement up to the panel, and rendered texts are kept from one call to
 * the next.
 */
#include "window/Overlays.h"

#include "chart/geometry.h"
#include "chart/layout.h"
#include "items/raster.h"

#include <algorithm>

Overlays::Overlays() : mark("drawing...") {
    for (Text* text : {&readout, &said}) {
        text->set_font_size(Geometry::readout_points);
        text->set_color(Palette::readout_text);
    }
    mark.set_font_size(Geometry::label_points);
    mark.set_color(Palette::readout_line);
}

void Overlays::draw(Screen& screen, const Pointer& pointer, std::optional<Box> box,
                    const std::function<std::string(int column)>& text_for,
                    const std::vector<Box>& keep_clear_of, bool drawing, const std::string& message,
                    const std::vector<std::string>& measurement,
                    const std::vector<Box>& measurement_clear, SDL_Surface* panel) {
    // A copy, because draw_measurement() adds its own box for the readout to avoid.
    std::vector<Box> keep_clear = keep_clear_of;
    if (!measurement.empty()) draw_measurement(screen, measurement, measurement_clear, keep_clear);
    auto fill = [&](Box b, Uint32 rgb) {
        screen.fill(b, rgb);
        drawn.push_back(b);
    };
    if (!message.empty()) {
        // An unchanged message keeps its surface, so pointer moves do not render it again.
        if (said.get_text() != message || !said.get_surface()) {
            said.set_text(message);
            said.draw();
        }
        if (SDL_Surface* m = said.get_surface()) {
            // Rows count from the bottom, so this is near the top: on a screen 600 high, a text of
            // 20 with a margin of 10 starts at row 570 and ends at 589.
            const Box at{(screen.width() - m->w) / 2,
                         screen.height() - m->h - Geometry::message_margin, m->w, m->h};
            blit_surface(at.x, at.y, m, screen.surface());
            drawn.push_back(at);
        }
    }
    if (drawing) {
        if (!mark.get_surface()) mark.draw();
        if (SDL_Surface* m = mark.get_surface()) {
            // At the top, in the middle, where no text of the chart stands.
            const Box at{(screen.width() - m->w) / 2,
                         screen.height() - m->h - Geometry::drawing_mark_margin, m->w, m->h};
            blit_surface(at.x, at.y, m, screen.surface());
            drawn.push_back(at);
        }
    }
    if (box) {
        const Box b = *box;
        // The last column and row inside the box: x = 10 and w = 5 give x1 = 14. In a box one
        // column wide both sides fall on the same column.
        const int x1 = b.x + b.w - 1, y1 = b.y + b.h - 1;
        fill({b.x, b.y, b.w, 1}, Palette::box_outline);
        fill({b.x, y1, b.w, 1}, Palette::box_outline);
        fill({b.x, b.y, 1, b.h}, Palette::box_outline);
        fill({x1, b.y, 1, b.h}, Palette::box_outline);
    }
    const int w = screen.width(), h = screen.height();
    if (pointer.moved && pointer.inside && pointer.x >= 0 && pointer.x < w) {
        fill({pointer.x, 0, 1, h}, Palette::readout_line);
        const std::string text = text_for(pointer.x);
        // Whole on the screen, shortened where it would not be.
        readout.set_max_width(std::max(1, w - 2 * Geometry::readout_margin));
        readout.set_text(text);
        if (!text.empty()) readout.draw();
        // With an empty text the readout may still hold the surface of an earlier one, which must
        // not be shown.
        if (SDL_Surface* s = text.empty() ? nullptr : readout.get_surface()) {
            const Box at = readout_place(s->w, s->h, h, keep_clear);
            blit_surface(at.x, at.y, s, screen.surface());
            drawn.push_back(at);
        }
    }
    if (panel) {
        // Clipped by the screen where it is the larger.
        const Box at{std::max(0, (w - panel->w) / 2), std::max(0, (h - panel->h) / 2), panel->w,
                     panel->h};
        blit_surface(at.x, at.y, panel, screen.surface());
        // Noted only as far as it is on the screen: a panel 700 wide on a screen of 640 sits at x
        // = 0 and is noted as 640 wide.
        drawn.push_back({at.x, at.y, std::min(at.w, w - at.x), std::min(at.h, h - at.y)});
    }
}

void Overlays::draw_measurement(Screen& screen, const std::vector<std::string>& lines,
                                const std::vector<Box>& clear_of, std::vector<Box>& keep_clear) {
    if (measured.size() != lines.size()) {
        measured.clear();
        measured.resize(lines.size());
    }
    int w = 0, h = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Text& t = measured[i];
        const int longest = std::max(
            1, screen.width() - 2 * (Geometry::readout_margin + Geometry::measurement_padding));
        // A new screen width changes longest, so even unchanged lines are rendered again to fit
        // it.
        if (t.get_text() != lines[i] || !t.get_surface() || t.get_max_width() != longest) {
            t.set_max_width(longest);
            t.set_text(lines[i]);
            t.set_font_size(Geometry::readout_points);
            t.set_color(Palette::readout_text);
            t.draw();
        }
        if (const SDL_Surface* s = t.get_surface()) {
            w = std::max(w, s->w);
            h += s->h;
        }
    }
    if (w == 0) return;
    const int pad = Geometry::measurement_padding;
    std::vector<Box> around = keep_clear;
    around.insert(around.end(), clear_of.begin(), clear_of.end());
    const Box at =
        measurement_place(w + 2 * pad, h + 2 * pad, screen.width(), screen.height(), around);
    screen.fill(at, Palette::background);
    int top = at.y + at.h - pad; // rows from the bottom
    for (Text& t : measured) {
        SDL_Surface* s = t.get_surface();
        if (!s) continue;
        top -= s->h;
        blit_surface(at.x + pad, top, s, screen.surface());
    }
    drawn.push_back(at);
    keep_clear.push_back(at);
}

std::vector<Box> Overlays::take_away(Screen& screen, SDL_Surface* chart) {
    for (const Box& b : drawn) {
        SDL_Rect from = sdl_rect(b, screen.height());
        // SDL writes the clipped rectangle back into the destination, so that one is a copy of its
        // own.
        SDL_Rect to = from;
        SDL_BlitSurface(chart, &from, screen.surface(), &to);
    }
    std::vector<Box> was;
    // Leaves drawn empty for the next draw(), while the caller gets the boxes that were restored.
    was.swap(drawn);
    return was;
}
