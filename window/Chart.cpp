#include "window/Chart.h"

#include "chart/scale.h"
#include "items/raster.h"
#include "window/layout.h"

#include <algorithm>
#include <utility>

Chart::Chart(int width, int height) : view(width, height, {0.0, 1.0}, {0.0, 1.0}) {
    rect = {0, 0, static_cast<Uint16>(width), static_cast<Uint16>(height)};
    color = 0; // the background
    plot_a.set_name("V1");
    plot_a.set_index(0);
    plot_b.set_name("V2");
    plot_b.set_index(1);
    for (Plot* plot : {&plot_a, &plot_b}) plot->set_view(&view, &columns);
    value_axis.set_orientation(0);
    value_axis.set_label("[V]");
    time_axis.set_orientation(1);
    time_axis.set_label("tid (s)");
    for (Axis* axis : {&time_axis, &value_axis}) axis->set_view(&view);
    legend_a.set_text("Plot a: " + plot_a.get_name());
    legend_a.set_color(plot_a_color);
    legend_b.set_text("Plot b: " + plot_b.get_name());
    legend_b.set_color(plot_b_color);
    notice.set_color(notice_color);
    update_whole_spans();
}

void Chart::resize(int width, int height) {
    view.resize(width, height);
    rect.w = static_cast<Uint16>(width);
    rect.h = static_cast<Uint16>(height);
    update_whole_spans();
}

void Chart::set_samples(const Samples& samples, const SampleSummary& summary) {
    data = summary;
    const Channel a{samples.times(), samples.first(), summary.size, summary.times_sorted,
                    &samples.first_index()};
    const Channel b{samples.times(), samples.second(), summary.size, summary.times_sorted,
                    &samples.second_index()};
    plot_a.set_channel(a);
    plot_b.set_channel(b);
    update_whole_spans();
}

void Chart::update_whole_spans() {
    // The view follows the whole file on each axis where it showed it.
    const bool whole_time = shows_whole_time(), whole_value = shows_whole_value();
    // One value range and one time span for both channels, made of the data
    // alone; 0..1 for both without samples. Empty ones are widened before
    // anything divides by them.
    Range values{0.0f, 1.0f};
    Span times{0.0, 1.0};
    if (data.size > 0) {
        values = {data.value_low, data.value_high};
        times = {data.time_low, data.time_high};
    }
    values = drawable_range(values.low, values.high, view.height());
    whole_v = {values.low, values.high};
    whole_t = drawable_span(times.low, times.high, view.width());
    if (whole_time) view.set_time(whole_t);
    if (whole_value) view.set_value(whole_v);
}

void Chart::show_whole_file() {
    view.set_time(whole_t);
    view.set_value(whole_v);
}

void Chart::set_notice(const std::string& text) {
    if (text == notice.get_text()) return;
    notice.set_text(text);
    if (text.empty()) [[maybe_unused]]
        const Surface dropped = notice.take_surface();
    else
        notice.draw();
}

Legend Chart::legend_lines() const {
    auto size = [](const Text& t) {
        const SDL_Surface* s = t.get_surface();
        return s ? std::pair{s->w, s->h} : std::pair{0, 0};
    };
    const auto [wa, ha] = size(legend_a);
    const auto [wb, hb] = size(legend_b);
    return legend_layout(width(), height(), wa, ha, wb, hb);
}

Box Chart::legend_box() const {
    const Legend lines = legend_lines();
    const SDL_Surface* a = legend_a.get_surface();
    const SDL_Surface* b = legend_b.get_surface();
    const int w = std::max(a ? a->w : 0, b ? b->w : 0);
    const int h = std::max(a ? a->h : 0, b ? b->h : 0);
    return {lines.second.x, lines.second.y, w, lines.first.y + h - lines.second.y};
}

void Chart::prepare_texts() {
    if (texts_ready) return;
    texts_ready = true;
    if (!legend_a.get_surface()) legend_a.draw();
    if (!legend_b.get_surface()) legend_b.draw();
    for (Axis* axis : {&time_axis, &value_axis}) [[maybe_unused]] const Box b = axis->title_box();
    // The labels' size.
    Text label("0");
    label.set_font_size(10);
    label.draw();
}

void Chart::draw() {
    fit_surface();
    SDL_Surface* s = surface.get();
    if (!s) return;
    SDL_SetColorKey(s, 0, 0); // the picture is opaque
    SDL_FillRect(s, nullptr, color);

    // Series cover the whole chart; only those shown are drawn and composed,
    // b over a.
    const SDL_Rect whole{0, 0, static_cast<Uint16>(width()), static_cast<Uint16>(height())};
    plot_a.set_color(plot_a_color);
    plot_b.set_color(plot_b_color);
    for (Plot* plot : {&plot_a, &plot_b}) {
        if (!plot->is_visible()) continue;
        plot->set_rect(whole);
        plot->draw();
        blit_surface(0, 0, plot->get_surface(), s);
    }

    prepare_texts();
    const Box legend = legend_box();
    Box notice_at;
    if (const SDL_Surface* n = notice.get_surface())
        notice_at = {(width() - n->w) / 2, notice_margin, n->w, n->h};

    // Axes on value 0 and time 0 of the view, kept whole on screen.
    SDL_Rect& t = time_axis.get_rect();
    t.w = static_cast<Uint16>(width());
    t.h = time_axis_height;
    t.x = 0;
    t.y = static_cast<Sint16>(time_axis_y(view.row_of(0.0), height()));
    SDL_Rect& v = value_axis.get_rect();
    v.w = value_axis_width;
    v.h = static_cast<Uint16>(height());
    v.x = static_cast<Sint16>(value_axis_x(view.column_of(0.0), width()));
    v.y = 0;
    // Numbers keep clear of the titles, the legend and the notice; the time
    // axis's also of the value axis's.
    const Box time_title = time_axis.title_box(), value_title = value_axis.title_box();
    value_axis.set_keep_clear({legend, notice_at, time_title});
    for (Axis* axis : {&value_axis, &time_axis}) {
        axis->set_target(s);
        axis->set_color(axis_color);
    }
    value_axis.draw();
    std::vector<Box> clear_of_time = {legend, notice_at, value_title};
    const auto& value_labels = value_axis.label_boxes();
    clear_of_time.insert(clear_of_time.end(), value_labels.begin(), value_labels.end());
    time_axis.set_keep_clear(std::move(clear_of_time));
    time_axis.draw();
    // The value axis goes on top where the two cross.
    for (Axis* axis : {&time_axis, &value_axis})
        blit_surface(axis->get_rect().x, axis->get_rect().y, axis->get_surface(), s);

    // The legend last, over the axes; each line's black box covers what is under it.
    const Legend lines = legend_lines();
    blit_surface(lines.first.x, lines.first.y, legend_a.get_surface(), s);
    blit_surface(lines.second.x, lines.second.y, legend_b.get_surface(), s);
    if (!notice_at.empty()) blit_surface(notice_at.x, notice_at.y, notice.get_surface(), s);
}
