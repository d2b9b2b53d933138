/*
 * Builds the help list as one finished surface. Names and descriptions are rendered to Texts
 * first; the widest and tallest of them then fix the columns, the row height and the panel's size,
 * and at last the rows are blitted in from top to bottom. The surface is kept, so later calls
 * return the same one.
 */
#include "window/HelpPanel.h"

#include "chart/geometry.h"
#include "items/Text.h"
#include "items/raster.h"
#include "window/key_table.h"

#include <algorithm>
#include <vector>

namespace {

// One line of the panel: a name and what it does, or a heading alone.
struct Row {
    Text name, what;
};

Text rendered(const std::string& s) {
    Text t(s);
    t.set_font_size(Geometry::help_points);
    t.set_color(Palette::readout_text);
    t.draw();
    return t;
}

int width_of(const Text& t) {
    const SDL_Surface* s = t.get_surface();
    return s ? s->w : 0;
}

} // namespace

SDL_Surface* HelpPanel::picture() {
    // A failed try counts too: later calls then return null at once instead of rendering every
    // line again.
    if (tried) return drawn.get();
    tried = true;
    std::vector<Row> rows;
    auto section = [&rows](const char* heading, const std::vector<HelpLine>& lines) {
        rows.push_back({rendered(heading), Text()});
        for (const HelpLine& l : lines)
            rows.push_back({rendered(l.names), rendered(l.description)});
    };
    section("Keys", key_help());
    // An empty Text has no surface, so this row stays blank but still takes a line's height.
    rows.push_back({Text(), Text()});
    section("Mouse", mouse_help());
    rows.push_back({Text(), Text()});
    rows.push_back({rendered("Any key closes this list."), Text()});

    int names = 0, whats = 0, line = 0;
    for (const Row& r : rows) {
        // A heading or the last line runs on into the second column.
        if (r.what.get_surface())
            names = std::max(names, width_of(r.name));
        else
            whats = std::max(whats, width_of(r.name) - Geometry::help_gap);
        whats = std::max(whats, width_of(r.what));
        for (const Text* t : {&r.name, &r.what})
            if (const SDL_Surface* s = t->get_surface()) line = std::max(line, s->h);
    }
    if (line == 0) return nullptr; // no font
    const int pad = Geometry::help_padding;
    const int w = pad * 2 + names + Geometry::help_gap + std::max(whats, 0);
    const int h = pad * 2 + line * static_cast<int>(rows.size());
    drawn = Surface::drawing_area(w, h);
    SDL_Surface* s = drawn.get();
    if (!s) return nullptr;
    // Flag 0 turns colour keying off: the black inside the panel is then copied too and hides the
    // chart beneath.
    SDL_SetColorKey(s, 0, 0);
    // The frame, then black inside it.
    SDL_FillRect(s, nullptr, Palette::box_outline);
    SDL_Rect inside{1, 1, static_cast<Uint16>(w - 2), static_cast<Uint16>(h - 2)};
    SDL_FillRect(s, &inside, Palette::background);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // With three rows of 10, a padding of 5 and h = 40, row 0 goes to y = 25 and row 2 to y =
        // 5.
        const int y = h - pad - static_cast<int>(i + 1) * line; // rows from the bottom
        blit_surface(pad, y, rows[i].name.get_surface(), s);
        blit_surface(pad + names + Geometry::help_gap, y, rows[i].what.get_surface(), s);
    }
    return s;
}
