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
                    const std::vector<Box>& keep_clear, bool drawing, const std::string& message,
                    SDL_Surface* panel) {
    auto fill = [&](Box b, Uint32 rgb) {
        screen.fill(b, rgb);
        drawn.push_back(b);
    };
    if (!message.empty()) {
        if (said.get_text() != message || !said.get_surface()) {
            said.set_text(message);
            said.draw();
        }
        if (SDL_Surface* m = said.get_surface()) {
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
        readout.set_text(text);
        if (!text.empty()) readout.draw();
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
        drawn.push_back({at.x, at.y, std::min(at.w, w - at.x), std::min(at.h, h - at.y)});
    }
}

std::vector<Box> Overlays::take_away(Screen& screen, SDL_Surface* chart) {
    for (const Box& b : drawn) {
        SDL_Rect from = sdl_rect(b, screen.height());
        SDL_Rect to = from;
        SDL_BlitSurface(chart, &from, screen.surface(), &to);
    }
    std::vector<Box> was;
    was.swap(drawn);
    return was;
}
