#include "chart/Axis.h"

#include "chart/calendar.h"
#include "chart/calendar_text.h"
#include "chart/calendar_ticks.h"
#include "chart/geometry.h"
#include "chart/log_ticks.h"
#include "chart/round_ticks.h"
#include "chart/ticks.h"
#include "items/Fonts.h"
#include "items/raster.h"

#include <algorithm>

namespace {

using G = Geometry;
// Rendered labels kept before the cache starts afresh: the labels of many views.
constexpr std::size_t most_labels = 1000;

} // namespace

void Axis::set_label(std::string l) {
    label = std::move(l);
    show_title(calendar ? calendar_title(label, utc) : label);
}

void Axis::set_calendar(bool on, bool in_utc, bool clock_times) {
    calendar = on;
    utc = in_utc;
    clock = on && clock_times;
    show_title(calendar ? calendar_title(label, utc) : label);
}

void Axis::set_title_width(int pixels) {
    if (pixels == title.get_max_width()) return;
    title.set_max_width(pixels);
    if (title.limit_changes_it()) title_drawn = false;
}

void Axis::show_title(const std::string& text) {
    if (text == title.get_text()) return;
    title.set_text(text);
    title_drawn = false;
}

void Axis::plan() {
    ticks.clear();
    if (!view) return;
    // Times beyond the calendar's years are numbered as seconds.
    const Span time_span = view->time().span();
    if (shows() == Dimension::time && calendar && time_span.low >= calendar_begin &&
        time_span.high <= calendar_end) {
        // Labels measured, not drawn, while the step is chosen.
        const LabelWidth width = [](const std::string& text) {
            return Fonts::width_of(text, G::label_points);
        };
        const CalendarTicks c =
            calendar_ticks(view->time().span(), rect.w, width, G::time_label_gap,
                           clock ? Calendar::clock : Calendar::dates);
        for (const CalendarTick& t : c.ticks) ticks.push_back({t.position, t.label});
        // The date that the clock times belong to goes with the title.
        const std::string title_text = c.context.empty() ? label : label + ", " + c.context;
        show_title(calendar_title(title_text, utc));
        return;
    }
    const bool vertical = orientation == Orientation::vertical;
    // The time axis leaves time 0 unlabelled where the value axis stands there.
    const bool label_zero = vertical || !crossed_at_zero;
    const Span span = view->axis(shows()).span();
    const int length = vertical ? rect.h : rect.w;
    std::vector<Tick> numbers;
    auto room = [&] {
        SDL_Surface* digit = label_surface("0");
        return LabelRoom{
            [](const std::string& text) { return Fonts::width_of(text, G::label_points); },
            digit ? digit->h : 0, vertical, vertical ? 0 : G::time_label_gap, G::label_room};
    };
    if (const AxisScale& scale = view->axis(shows()); scale.logarithmic()) {
        for (const Tick& t : log_ticks(AxisScale(scale.span(), length, true), room()))
            ticks.push_back({t.position, t.label});
        return;
    }
    if (round) numbers = round_ticks(span, length, label_zero, shows(), room()).ticks;
    // Where the numbers' own spacing leaves fewer than two round ticks on
    // the span (zoomed in to single floats), twentieths of it.
    if (numbers.size() < 2) numbers = axis_ticks(span, length, label_zero, shows());
    for (const Tick& t : numbers) ticks.push_back({t.position, t.label});
}

Box Axis::usual_title_box() {
    if (!title_drawn) {
        title.set_font_size(G::title_points);
        title.draw();
        title_drawn = true;
    }
    const SDL_Surface* t = title.get_surface();
    if (!t) return {};
    const int title_x = mirrored ? rect.w - G::value_title_x - t->w : G::value_title_x;
    const Box at = orientation == Orientation::vertical
                       ? Box{title_x, rect.h - t->h - G::value_title_below_top, t->w, t->h}
                       : Box{rect.w - t->w - G::time_title_right, G::time_title_y, t->w, t->h};
    return at.moved(rect.x, rect.y);
}

Box Axis::title_box() {
    const Box usual = usual_title_box();
    if (!title_place || usual.empty()) return usual;
    if (title_place->empty()) return {};
    return {title_place->x, title_place->y, usual.w, usual.h};
}

SDL_Surface* Axis::label_surface(const std::string& text) {
    auto found = labels.find(text);
    if (found != labels.end()) return found->second.get();
    if (labels.size() >= most_labels) labels.clear();
    Text label(text);
    label.set_font_size(G::label_points);
    label.draw();
    return labels.emplace(text, label.take_surface()).first->second.get();
}

void Axis::draw() {
    fit_surface();
    SDL_Surface* s = surface.get();
    drawn_labels.clear();
    if (!s) return;
    SDL_FillRect(s, nullptr, 0);

    plan();
    const bool vertical = orientation == Orientation::vertical;
    const int w = rect.w;
    const int h = rect.h;
    // In the axis's own coordinates from here on.
    const Box title_at = title_box().moved(-rect.x, -rect.y);
    if (!title_place && !title_at.empty())
        blit_surface(title_at.x, title_at.y, title.get_surface(), s);
    // Columns of a vertical axis, mirrored for the right edge.
    auto column = [&](int x) { return mirrored ? w - 1 - x : x; };
    if (vertical)
        draw_line(s, column(G::axis_line), 0, column(G::axis_line), h, color);
    else
        draw_line(s, 0, G::axis_line, w, G::axis_line, color);
    if (!view) return;

    std::vector<Box> taken;
    if (!title_at.empty()) taken.push_back(title_at);
    for (const Box& b : keep_clear) taken.push_back(b.moved(-rect.x, -rect.y));
    const std::size_t others = taken.size();

    for (const Planned& tick : ticks) {
        const int p = tick.position;
        if (vertical) // as long however wide the axis
            draw_line(s, column(G::axis_line), p, column(G::value_tick_end), p, color);
        else
            draw_line(s, p, G::axis_line, p, G::time_tick_top, color);
        if (tick.label.empty()) continue;
        SDL_Surface* text = label_surface(tick.label);
        if (!text) continue;
        // Above the tick, or centred under it; moved inward to be whole: a
        // value label with no room above its tick goes just under it, so
        // that its box leaves the tick whole.
        const int above = p + G::value_label_above;
        const int label_x = mirrored ? w - G::value_label_x - text->w : G::value_label_x;
        const Box at = vertical
                           ? Box{label_x, above + text->h <= h ? above : std::max(0, p - text->h),
                                 text->w, text->h}
                           : Box{std::clamp(p - text->w / 2, 0, std::max(0, w - text->w)),
                                 G::time_label_y, text->w, text->h};
        const bool clear = std::none_of(taken.begin(), taken.end(), [&](const Box& b) {
            const bool label = static_cast<std::size_t>(&b - taken.data()) >= others;
            return at.overlaps(b, label && !vertical ? G::time_label_gap : 0);
        });
        if (!clear) continue;
        blit_surface(at.x, at.y, text, s);
        taken.push_back(at);
        drawn_labels.push_back(at.moved(rect.x, rect.y));
    }
}
