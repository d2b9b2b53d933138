#include "chart/Axis.h"

#include "chart/ticks.h"
#include "items/Text.h"
#include "items/raster.h"

#include <utility>

namespace {

constexpr int title_size = 13;
constexpr int label_size = 10;

// Blits a text just drawn, if it rendered, with its bottom-left corner placed
// by `place`(width, height) onto `onto`.
template <typename Place> void blit_text(Text& text, SDL_Surface* onto, Place place) {
    text.draw();
    SDL_Surface* s = text.get_surface();
    if (!s) return;
    const auto [x, y] = place(s->w, s->h);
    blit_surface(x, y, s, onto);
}

} // namespace

void Axis::draw() {
    create_surface();
    SDL_Surface* s = surface.get();
    if (!s) return;
    SDL_FillRect(s, nullptr, 0);
    if (orientation != 0 && orientation != 1) return;

    const bool vertical = orientation == 0;
    const int w = rect.w;
    const int h = rect.h;

    {
        Text title(label); // released once blitted, as every text here
        title.set_font_size(title_size);
        if (vertical)
            blit_text(title, s, [h](int, int th) { return std::pair{30, h - th - 3}; });
        else
            blit_text(title, s, [w](int tw, int) { return std::pair{w - tw - 5, 20}; });
    }
    if (vertical)
        draw_line(s, 15, 0, 15, h, color);
    else
        draw_line(s, 0, 15, w, 15, color);

    // The time axis leaves time 0 unlabelled: the value axis stands there.
    for (const Tick& tick : axis_ticks(min, max, vertical ? h : w, vertical)) {
        const int p = tick.position;
        if (vertical)
            draw_line(s, 15, p, 50, p, color); // 35 pixels, however wide the axis
        else
            draw_line(s, p, 15, p, 20, color);
        if (tick.label.empty()) continue;
        Text text(tick.label);
        text.set_font_size(label_size);
        if (vertical)
            blit_text(text, s, [p](int, int) { return std::pair{16, p + 1}; });
        else
            blit_text(text, s, [p](int lw, int) { return std::pair{p - lw / 2, 1}; });
    }
}
