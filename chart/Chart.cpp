#include "chart/Chart.h"

#include "chart/chart_text.h"
#include "chart/geometry.h"
#include "chart/layout.h"
#include "chart/measurement.h"
#include "chart/readout.h"
#include "data/column_names.h"
#include "items/Fonts.h"
#include "items/raster.h"

#include <algorithm>
#include <new>
#include <utility>

Chart::Chart(int width, int height) : navigation(width, height) {
    rect = {0, 0, static_cast<Uint16>(width), static_cast<Uint16>(height)};
    color = Palette::background;
    plot_a.set_color(Palette::plot_a);
    plot_b.set_color(Palette::plot_b);
    plot_a.set_view(&navigation.view_of(Series::a), &columns);
    plot_b.set_view(&navigation.view_of(Series::b), &columns);
    value_axis.set_orientation(Axis::Orientation::vertical);
    value_axis_b.set_orientation(Axis::Orientation::vertical);
    value_axis_b.set_mirrored(true);
    time_axis.set_orientation(Axis::Orientation::horizontal);
    for (Axis* axis : {&time_axis, &value_axis}) axis->set_view(&navigation.view());
    value_axis_b.set_view(&navigation.view_of(Series::b));
    for (Axis* axis : {&time_axis, &value_axis, &value_axis_b}) axis->set_color(Palette::axis);
    for (Text* line : {&legend_a, &legend_b}) line->set_font_size(Geometry::legend_points);
    legend_a.set_color(Palette::plot_a);
    legend_b.set_color(Palette::plot_b);
    notice.set_color(Palette::notice);
    cursor_numbers[0].set_text("1");
    cursor_numbers[1].set_text("2");
    cursor_numbers[0].set_color(Palette::cursor_one);
    cursor_numbers[1].set_color(Palette::cursor_two);
    for (Text& number : cursor_numbers) number.set_font_size(Geometry::label_points);
    said.time_title.clear(); // differs from the default: set_text takes it all
    set_text(ChartText{});
}

void Chart::set_text(const ChartText& text) {
    if (text == said) return;
    // A channel that appears (the file followed was replaced by one of
    // two) is shown; one that is gone is hidden.
    const bool b_appears = text.second_channel && !said.second_channel;
    said = text;
    plot_a.set_name(text.names[0]);
    plot_b.set_name(text.names[1]);
    legend_a.set_text("Plot a: " + text.names[0]);
    legend_b.set_text(text.second_channel ? "Plot b: " + text.names[1] : "Plot b: none");
    title_value_axes();
    time_axis.set_calendar(text.dates || text.clock, text.utc, text.clock);
    time_axis.set_label(text.time_title);
    for (Axis* axis : {&time_axis, &value_axis, &value_axis_b})
        axis->set_round_ticks(text.round_ticks);
    if (!text.second_channel || b_appears) plot_b.set_visible(text.second_channel);
    texts_ready = false;
    dirty.legend = dirty.axes = true;
    for (Text* line : {&legend_a, &legend_b})
        [[maybe_unused]] const Surface old = line->take_surface();
}

void Chart::title_value_axes() {
    if (!own_scales()) {
        value_axis.set_label(said.value_title);
        return;
    }
    // The name, with the unit where the name does not already write it.
    auto title = [this](std::size_t c) {
        const std::string& name = said.names[c];
        const std::string& unit = said.units[c];
        return unit.empty() || unit_in_name(name) == unit ? name : name + " [" + unit + "]";
    };
    value_axis.set_label(title(0));
    value_axis_b.set_label(title(1));
}

ScaleValues Chart::shown_in_view(Series s, bool logarithmic) const {
    const Plot& plot = s == Series::a ? plot_a : plot_b;
    if (!plot.is_visible()) return {};
    const Channel c = samples.channel(s == Series::a ? 0 : 1);
    const Span in_view = view().time().span();
    // What lies above 0 comes from the statistics, asked only where it is shown.
    if (!logarithmic) return {c.extremes_within(in_view)};
    const Statistics of = c.statistics_within(in_view);
    return {of.extremes, of.positive_extremes()};
}

void Chart::set_own_scales(bool own) {
    // A file of one channel has no second range to keep.
    if (own == own_scales() || (own && !said.second_channel)) return;
    const bool log = logarithmic();
    navigation.set_own_scales(own, shown_in_view(Series::a, log), shown_in_view(Series::b, log));
    title_value_axes();
    dirty.axes = true;
}

void Chart::set_logarithmic(bool on) {
    if (on == logarithmic()) return;
    navigation.set_logarithmic(on, shown_in_view(Series::a, on), shown_in_view(Series::b, on));
    dirty.axes = true;
}

std::size_t Chart::left_out_by_scale() const {
    if (!logarithmic()) return 0;
    std::size_t n = 0;
    for (int c = 0; c < (said.second_channel ? 2 : 1); ++c) {
        const Channel ch = samples.channel(c);
        n += ch.statistics(0, ch.size).moments.not_positive;
    }
    return n;
}

void Chart::show(const std::shared_ptr<const Description>& file, bool epoch,
                 const std::string& text, Snapshot data) {
    // A file's description is the same object while it is followed.
    if (file != described || epoch != described_epoch) {
        described = file;
        described_epoch = epoch;
        set_text(chart_text(*file, epoch));
        // The original format keeps its ranges exact; every other leaves
        // room around its samples, so that none hides under an axis.
        navigation.set_margins(file->format != Description::Format::original);
        // Two channels of different units each get a range of their own;
        // the original format's share one.
        const bool own = file->format != Description::Format::original && said.second_channel &&
                         !said.units[0].empty() && !said.units[1].empty() &&
                         said.units[0] != said.units[1];
        if (own != own_scales()) {
            navigation.set_own_scales(own, Range::nothing(), Range::nothing(), false);
            title_value_axes();
            dirty.axes = true;
        }
    }
    set_notice(text);
    set_data(std::move(data));
}

Range Chart::extremes_shown(Span time) const {
    const Plot* plots[] = {&plot_a, &plot_b};
    Range all = Range::nothing();
    for (int c = 0; c < 2; ++c)
        if (plots[c]->is_visible()) all = all.joined(samples.channel(c).extremes_within(time));
    return all;
}

void Chart::fit_values() {
    // Each graph shown to its own samples in view, or both to theirs.
    const bool log = logarithmic();
    const ScaleValues a = shown_in_view(Series::a, log), b = shown_in_view(Series::b, log);
    if (own_scales())
        navigation.fit_values(a, b);
    else
        navigation.fit_values(a.joined(b));
}

void Chart::set_cursor(Cursor c, double time) {
    if (marks.time(c) == time) return;
    marks.set(c, time);
    dirty.cursors = true;
}

void Chart::clear_cursors() {
    if (!marks.any()) return;
    dirty.cursors = dirty.cursors || marks.is_shown();
    marks.clear();
}

void Chart::toggle_cursors() {
    marks.toggle_shown();
    dirty.cursors = dirty.cursors || marks.any();
}

void Chart::resize(int width, int height) {
    navigation.resize(width, height);
    rect.w = static_cast<Uint16>(width);
    rect.h = static_cast<Uint16>(height);
}

void Chart::set_data(Snapshot data) {
    if (data.generation() != samples.generation() || data.size() != samples.size())
        dirty.series = true;
    samples = std::move(data);
    plot_a.set_channel(samples.channel(0), samples);
    plot_b.set_channel(samples.channel(1), samples);
    // Each channel's own values, for a scale of its own: from the indexes.
    auto whole = [this](int c) {
        const Channel ch = samples.channel(c);
        if (ch.size == 0 || (c == 1 && !said.second_channel)) return ScaleValues{};
        return ScaleValues{ch.range(0, ch.size), ch.statistics(0, ch.size).positive_extremes()};
    };
    const auto at_zero = [this] {
        return std::pair{navigation.axis_at_zero(Dimension::time),
                         navigation.axis_at_zero(Dimension::value)};
    };
    const auto were_at_zero = at_zero();
    navigation.follow(samples.summary(), whole(0), whole(1));
    // Data that come to cross 0 move an axis, with the view or without it.
    if (at_zero() != were_at_zero) dirty.axes = true;
}

void Chart::set_notice(const std::string& text) {
    if (text == notice.get_text()) return;
    dirty.notice = true;
    notice.set_text(text);
    if (text.empty()) {
        [[maybe_unused]] const Surface dropped = notice.take_surface();
        return;
    }
    notice.draw();
    ++counts.notices;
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
    ++counts.legends;
    for (Axis* axis : {&time_axis, &value_axis}) [[maybe_unused]] const Box b = axis->title_box();
}

void Chart::draw() {
    const SDL_Rect whole{0, 0, static_cast<Uint16>(width()), static_cast<Uint16>(height())};
    for (Plot* plot : {&plot_a, &plot_b}) {
        if (!plot->is_visible()) continue;
        plot->set_rect(whole);
        plot->draw();
    }
    compose();
}

bool Chart::draw_with(BackgroundWork& work) {
    const bool ready = draw_series_with(work);
    // The readout of many samples whose times go back needs their order,
    // worked out after the drawings, which the first chart waits for.
    order_cache.want(samples, work);
    return ready;
}

bool Chart::draw_series_with(BackgroundWork& work) {
    // Drawings for the other way of making the picture no longer serve.
    if (static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()) > quick_area) {
        plot_a.stop_drawing();
        plot_b.stop_drawing();
        return draw_picture_with(work);
    }
    large.stop();
    const SDL_Rect whole{0, 0, static_cast<Uint16>(width()), static_cast<Uint16>(height())};
    bool ready = true;
    for (Plot* plot : {&plot_a, &plot_b}) {
        if (!plot->is_visible()) continue;
        plot->set_rect(whole);
        ready = plot->draw_with(work) && ready;
    }
    if (ready) compose();
    return ready;
}

bool Chart::draw_picture_with(BackgroundWork& work) {
    // A picture this large takes long even to clear: its series go straight
    // into it beside, and only the texts are added here. They are part of
    // the picture, so that any change draws the series again.
    const Dirty changed = dirty_now(true);
    if (!changed.any()) return true;
    LargePicture::Wanted wanted{view(), navigation.view_of(Series::b), samples, {}};
    if (plot_a.is_visible()) wanted.series.push_back({0, Palette::plot_a});
    if (plot_b.is_visible()) wanted.series.push_back({1, Palette::plot_b});
    std::optional<Surface> picture = large.take(wanted, work);
    if (!picture) return false;
    if (!*picture) return true; // no memory for it: the last picture stays
    surface = std::move(*picture);
    ++counts.pictures;
    put_cursors(surface.get());
    if (changed.texts()) lay_out_texts();
    put_texts(surface.get());
    composed_now(true);
    return true;
}

void Chart::stop_drawing() {
    plot_a.stop_drawing();
    plot_b.stop_drawing();
    order_cache.stop();
    large.stop();
}

void Chart::take_finished() {
    order_cache.take_finished();
}

const TimeOrder* Chart::time_order() const {
    return order_cache.of(samples);
}

Chart::Dirty Chart::dirty_now(bool large_picture) const {
    if (!composed) return {};
    Dirty d = dirty;
    const View& v = view();
    const View& was = composed->view;
    // The axes' ticks and places follow the spans themselves, not only how
    // they map samples.
    const bool moved =
        !(v.time().span() == was.time().span()) || !(v.value().span() == was.value().span()) ||
        v.logarithmic() != was.logarithmic() || v.width() != was.width() ||
        v.height() != was.height() ||
        !(navigation.view_of(Series::b).value().span() == composed->view_b.value().span());
    d.axes = d.axes || moved;
    d.series = d.series || moved || large_picture != composed->large;
    const Plot* plots[] = {&plot_a, &plot_b};
    for (std::size_t i = 0; i < 2; ++i) {
        const bool visible = plots[i]->is_visible();
        d.series = d.series || visible != composed->visible[i] ||
                   (visible && plots[i]->drawings() != composed->drawings[i]);
    }
    return d;
}

void Chart::composed_now(bool large_picture) {
    shown = view();
    composed = Composed{view(),
                        navigation.view_of(Series::b),
                        {plot_a.is_visible(), plot_b.is_visible()},
                        {plot_a.drawings(), plot_b.drawings()},
                        large_picture};
    dirty = {false, false, false, false, false};
}

void Chart::compose() {
    const Dirty changed = dirty_now(false);
    fit_surface();
    SDL_Surface* s = surface.get();
    if (!s) return;
    if (!changed.any()) return; // the picture is intact
    ++counts.pictures;
    SDL_SetColorKey(s, 0, 0); // the picture is opaque
    SDL_FillRect(s, nullptr, color);
    // Series cover the whole chart; only those shown are composed, b over a.
    for (Plot* plot : {&plot_a, &plot_b})
        if (plot->is_visible()) blit_surface(0, 0, plot->get_surface(), s);
    put_cursors(s);
    if (changed.texts()) lay_out_texts();
    put_texts(s);
    composed_now(false);
}

void Chart::limit_text_widths() {
    const int longest = longest_text(width());
    for (Text* line : {&legend_a, &legend_b}) {
        if (line->get_max_width() == longest) continue;
        line->set_max_width(longest);
        if (!line->limit_changes_it()) continue;
        [[maybe_unused]] const Surface old = line->take_surface();
        texts_ready = false;
    }
    for (Axis* axis : {&time_axis, &value_axis, &value_axis_b}) axis->set_title_width(longest);
}

std::string Chart::short_name(const std::string& name) const {
    return shortened_to_fit(name, longest_name(width()), [](const std::string& text) {
        return Fonts::width_of(text, Geometry::readout_points);
    });
}

void Chart::lay_out_texts() {
    ++counts.axes;
    limit_text_widths();
    prepare_texts();
    const Box legend = legend_box();

    // The time axis on value 0, the value axis on time 0 or, for dates and
    // clock times, at the left edge; both kept whole on the chart. Where
    // the navigator leaves room around data on one side of 0, at the edges.
    const View& v = view();
    const bool value_at_zero =
        !(said.dates || said.clock) && navigation.axis_at_zero(Dimension::time);
    const int value_column = value_at_zero ? v.time().pixel_of(0.0) : 0;
    const int zero_row = navigation.axis_at_zero(Dimension::value) ? v.value().pixel_of(0.0) : 0;
    time_axis.set_crossed_at_zero(value_at_zero || !navigation.margins());
    time_axis.set_rect({0, static_cast<Sint16>(time_axis_y(zero_row, height())),
                        static_cast<Uint16>(width()), Geometry::time_axis_height});
    value_axis.set_rect({static_cast<Sint16>(value_axis_x(value_column, width())), 0,
                         Geometry::value_axis_width, static_cast<Uint16>(height())});
    for (Axis* axis : {&time_axis, &value_axis}) axis->plan();
    place_titles(legend, {});
    draw_axes(legend, {});
    texts = drawn_texts(legend);
    // The notice goes where it covers no number or title, nor the time axis's
    // line and ticks; where there is no such place, at the bottom, and the
    // titles and numbers keep clear of it.
    notice_at = {};
    if (const SDL_Surface* n = notice.get_surface()) {
        std::vector<Box> taken = texts;
        const int line = time_axis.get_rect().y + Geometry::axis_line;
        taken.push_back({0, line, width(), Geometry::time_tick_top - Geometry::axis_line + 1});
        notice_at = free_place_for_notice(taken);
        if (notice_at.empty()) {
            notice_at = {(width() - n->w) / 2, Geometry::notice_margin, n->w, n->h};
            const Box notice_box = notice_at.grown(Geometry::notice_padding);
            place_titles(legend, notice_box);
            draw_axes(legend, notice_box);
            texts = drawn_texts(legend);
        }
        texts.push_back(notice_at.grown(Geometry::notice_padding));
    }
    readout_clear = {legend, time_axis.title_box(), value_axis.title_box()};
    if (own_scales()) readout_clear.push_back(value_axis_b.title_box());
}

void Chart::put_cursors(SDL_Surface* s) {
    if (!marks.visible()) return;
    const Uint32 inks[] = {Palette::cursor_one, Palette::cursor_two};
    for (const Cursor c : {Cursor::one, Cursor::two}) {
        const std::size_t i = c == Cursor::one ? 0 : 1;
        const std::optional<double>& t = marks.time(c);
        if (!t) continue;
        const int x = view().time().pixel_of(*t);
        if (x < 0 || x >= width()) continue;
        SDL_Rect line = sdl_rect({x, 0, 1, height()}, height());
        SDL_FillRect(s, &line, inks[i]);
        Text& number = cursor_numbers[i];
        if (!number.get_surface()) number.draw();
        if (const SDL_Surface* n = number.get_surface())
            blit_surface(x + Geometry::cursor_label_gap,
                         height() - n->h - Geometry::cursor_label_top, number.get_surface(), s);
    }
}

void Chart::put_texts(SDL_Surface* s) {
    // The value axes go on top where they cross the time axis, the titles
    // over all.
    std::vector<Axis*> axes = {&time_axis, &value_axis};
    if (own_scales()) axes.push_back(&value_axis_b);
    for (Axis* axis : axes)
        blit_surface(axis->get_rect().x, axis->get_rect().y, axis->get_surface(), s);
    for (Axis* axis : axes) {
        const Box title = axis->title_box();
        if (!title.empty()) blit_surface(title.x, title.y, axis->title_surface(), s);
    }

    // The legend last, over the axes; each line's black box covers what is under it.
    const Legend lines = legend_lines();
    blit_surface(lines.first.x, lines.first.y, legend_a.get_surface(), s);
    blit_surface(lines.second.x, lines.second.y, legend_b.get_surface(), s);
    if (!notice_at.empty()) {
        // On a black box of its own, so that no line runs into its letters.
        SDL_Rect behind = sdl_rect(notice_at.grown(Geometry::notice_padding), height());
        SDL_FillRect(s, &behind, 0);
        blit_surface(notice_at.x, notice_at.y, notice.get_surface(), s);
    }
}

void Chart::place_titles(const Box& legend, const Box& notice_box) {
    const Box value = value_axis.usual_title_box(), time = time_axis.usual_title_box();
    const TitleRoom room{width(), height(),  time_axis.get_rect().y, value_axis.get_rect().x,
                         legend,  notice_box};
    const TitlePlaces places = title_places(room, value.w, value.h, time.w, time.h);
    value_axis.place_title(places.value);
    time_axis.place_title(places.time);
}

void Chart::draw_axes(const Box& legend, const Box& notice_box) {
    // Numbers keep clear of the titles, the legend and the notice; the time
    // axis's also of the value axis's.
    const Box time_title = time_axis.title_box(), value_title = value_axis.title_box();
    value_axis.set_keep_clear({legend, notice_box, time_title});
    value_axis.draw();
    std::vector<Box> clear_of_time = {legend, notice_box, value_title};
    if (own_scales()) {
        // b's axis at the right edge, its title below the legend where they
        // would meet, its numbers clear of both titles, the legend, the
        // notice and a's numbers.
        value_axis_b.set_rect({static_cast<Sint16>(width() - Geometry::value_axis_width), 0,
                               Geometry::value_axis_width, static_cast<Uint16>(height())});
        value_axis_b.plan();
        value_axis_b.place_title({});
        Box title_b = value_axis_b.usual_title_box();
        if (title_b.overlaps(legend)) title_b.y = legend.y - Geometry::title_gap - title_b.h;
        value_axis_b.place_title(title_b);
        std::vector<Box> clear_of_b = {legend, notice_box, time_title, value_title, title_b};
        for (const Box& b : value_axis.label_boxes()) clear_of_b.push_back(b);
        value_axis_b.set_keep_clear(std::move(clear_of_b));
        value_axis_b.draw();
        clear_of_time.push_back(title_b);
        for (const Box& b : value_axis_b.label_boxes())
            clear_of_time.push_back(
                {b.x - Geometry::time_label_gap, b.y, b.w + 2 * Geometry::time_label_gap, b.h});
    }
    // Apart from the value axis's numbers as from their own neighbours.
    for (const Box& b : value_axis.label_boxes())
        clear_of_time.push_back(
            {b.x - Geometry::time_label_gap, b.y, b.w + 2 * Geometry::time_label_gap, b.h});
    time_axis.set_keep_clear(std::move(clear_of_time));
    time_axis.draw();
}

std::vector<Box> Chart::drawn_texts(const Box& legend) {
    std::vector<Box> boxes = {legend, time_axis.title_box(), value_axis.title_box()};
    for (const Axis* axis : {&time_axis, &value_axis})
        boxes.insert(boxes.end(), axis->label_boxes().begin(), axis->label_boxes().end());
    if (own_scales()) {
        boxes.push_back(value_axis_b.title_box());
        boxes.insert(boxes.end(), value_axis_b.label_boxes().begin(),
                     value_axis_b.label_boxes().end());
    }
    return boxes;
}

std::string Chart::readout(int column) const {
    const TimeReading reading = said.clock   ? TimeReading::clock
                                : said.dates ? TimeReading::date
                                             : TimeReading::number;
    // In the picture shown, which may wait for a newer view's drawing.
    return readout_text(
        samples, shown.time().at(column),
        {{{short_name(plot_a.get_name()), plot_a.is_visible()},
          {short_name(plot_b.get_name()), plot_b.is_visible() && said.second_channel}}},
        time_order(), reading, said.time_unit);
}

std::vector<std::string> Chart::measurement(bool in_view) const {
    const bool cursors = marks.visible();
    if (!cursors && !in_view) return {};
    MeasurementAsked asked;
    if (cursors) {
        asked.t1 = marks.time(Cursor::one);
        asked.t2 = marks.time(Cursor::two);
    }
    asked.in_view = view().time().span();
    asked.pixel_time = view().time().usable() ? 1.0 / view().time().scale() : 1.0;
    asked.reading = said.clock   ? TimeReading::clock
                    : said.dates ? TimeReading::date
                                 : TimeReading::number;
    asked.time_unit = said.time_unit;
    return measurement_lines(
        samples, asked,
        {{{short_name(plot_a.get_name()), short_name(said.units[0]), plot_a.is_visible()},
          {short_name(plot_b.get_name()), short_name(said.units[1]),
           plot_b.is_visible() && said.second_channel}}},
        time_order());
}

Box Chart::free_place_for_notice(const std::vector<Box>& taken) const {
    const SDL_Surface* n = notice.get_surface();
    if (!n) return {};
    // From the bottom up, the lowest row where the notice, with its box,
    // covers nothing that is taken: centred, or else at the left or the
    // right (a value axis in the middle takes the middle all the way up).
    const int pad = Geometry::notice_padding, margin = Geometry::notice_margin;
    const int places[] = {(width() - n->w) / 2, margin, width() - n->w - margin};
    for (int y = margin; y + n->h + pad <= height(); y += Geometry::notice_step) {
        for (int x : places) {
            const Box at{x, y, n->w, n->h};
            const Box around = at.grown(pad);
            if (x >= pad && std::none_of(taken.begin(), taken.end(),
                                         [&](const Box& b) { return around.overlaps(b); }))
                return at;
        }
    }
    return {};
}
