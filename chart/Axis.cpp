#include "chart/Axis.h"

#include "chart/ticks.h"
#include "items/raster.h"

#include <algorithm>

namespace {

constexpr int title_size = 13;
constexpr int label_size = 10;
constexpr int label_gap = 3; // least room between two labels of the time axis, in pixels
// Rendered labels kept before the cache starts afresh: the labels of many views.
constexpr std::size_t most_labels = 1000;

} // namespace

void Axis::set_label(std::string l) {
    title.set_text(std::move(l));
    title_drawn = false;
}

Box Axis::title_box() {
    if (!title_drawn) {
        title.set_font_size(title_size);
        title.draw();
        title_drawn = true;
    }
    const SDL_Surface* t = title.get_surface();
    if (!t) return {};
    const Box at = orientation == 0 ? Box{30, rect.h - t->h - 3, t->w, t->h}
                                    : Box{rect.w - t->w - 5, 20, t->w, t->h};
    return at.moved(rect.x, rect.y);
}

SDL_Surface* Axis::label_surface(const std::string& text) {
    auto found = labels.find(text);
    if (found != labels.end()) return found->second.get();
    if (labels.size() >= most_labels) labels.clear();
    Text label(text);
    label.set_font_size(label_size);
    label.draw();
    return labels.emplace(text, label.take_surface()).first->second.get();
}

void Axis::draw() {
    fit_surface();
    SDL_Surface* s = surface.get();
    drawn_labels.clear();
    if (!s) return;
    SDL_FillRect(s, nullptr, 0);
    if (orientation != 0 && orientation != 1) return;

    const bool vertical = orientation == 0;
    const int w = rect.w;
    const int h = rect.h;
    // In the axis's own coordinates from here on.
    const Box title_at = title_box().moved(-rect.x, -rect.y);
    blit_surface(title_at.x, title_at.y, title.get_surface(), s);
    if (vertical)
        draw_line(s, 15, 0, 15, h, color);
    else
        draw_line(s, 0, 15, w, 15, color);
    if (!view) return;

    std::vector<Box> taken;
    if (!title_at.empty()) taken.push_back(title_at);
    for (const Box& b : keep_clear) taken.push_back(b.moved(-rect.x, -rect.y));
    const std::size_t others = taken.size();

    // The time axis leaves time 0 unlabelled: the value axis stands there.
    const std::vector<Tick> ticks = vertical ? axis_ticks(view->value(), h, true, TickKind::values)
                                             : axis_ticks(view->time(), w, false, TickKind::times);
    for (const Tick& tick : ticks) {
        const int p = tick.position;
        if (vertical)
            draw_line(s, 15, p, 50, p, color); // 35 pixels, however wide the axis
        else
            draw_line(s, p, 15, p, 20, color);
        if (tick.label.empty()) continue;
        SDL_Surface* text = label_surface(tick.label);
        if (!text) continue;
        // Above the tick, or centred under it; moved inward to be whole: a
        // value label with no room above its tick goes just under it, so
        // that its box leaves the tick whole.
        const Box at = vertical ? Box{16, p + 1 + text->h <= h ? p + 1 : std::max(0, p - text->h),
                                      text->w, text->h}
                                : Box{std::clamp(p - text->w / 2, 0, std::max(0, w - text->w)), 1,
                                      text->w, text->h};
        const bool clear = std::none_of(taken.begin(), taken.end(), [&](const Box& b) {
            const bool label = static_cast<std::size_t>(&b - taken.data()) >= others;
            return at.overlaps(b, label && !vertical ? label_gap : 0);
        });
        if (!clear) continue;
        blit_surface(at.x, at.y, text, s);
        taken.push_back(at);
        drawn_labels.push_back(at.moved(rect.x, rect.y));
    }
}
