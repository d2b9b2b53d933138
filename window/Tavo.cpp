#include "window/Tavo.h"

#include "chart/geometry.h"
#include "chart/readout.h"
#include "items/raster.h"
#include "window/save_picture.h"

#include <algorithm>
#include <type_traits>
#include <utility>

Tavo::Tavo(Screen s, Loader& l, Reports& r, std::string f)
    : screen(s), loader(l), reports(r), file(std::move(f)), chart(s.width(), s.height()),
      input(s.height()), progress(SDL_GetTicks()) {
    surface = Surface::borrowed(screen.surface());
    target = screen.surface();
    color = Palette::background;
    chart.prepare_texts();
    // From the reading thread, as SDL allows; the window takes it in its loop.
    loader.set_wake([] {
        SDL_Event e{};
        e.type = SDL_USEREVENT;
        e.user.code = Input::data_event_code;
        return SDL_PushEvent(&e) == 0;
    });
}

Tavo::~Tavo() {
    loader.set_wake(nullptr);
}

Tavo::Ending Tavo::run() {
    for (;;) {
        const Step s = step();
        if (s == Step::ended) return end;
        if (s == Step::idle) SDL_Delay(has_data ? 10 : 5);
    }
}

Tavo::Step Tavo::step() {
    // Every event already waiting is taken before one redraw, so that a burst
    // of keys typed during a redraw is not lost, and the pointer is drawn only
    // where it is now.
    SDL_Event event;
    bool any = false;
    while (!ended && SDL_PollEvent(&event)) {
        any = true;
        if (!carry_out(input.react(event, has_data ? &chart.view() : nullptr))) ended = true;
    }
    // An update whose wake-up was lost when SDL's queue was full.
    if (!ended && !any && loader.has_update()) {
        take_update();
        any = true;
    }
    if (ended) {
        loader.set_wake(nullptr);
        return Step::ended;
    }
    present();
    return any ? Step::busy : Step::idle;
}

void Tavo::wait_for_data() {
    while (!has_data && !ended) {
        if (loader.has_update())
            take_update();
        else
            SDL_Delay(1);
    }
}

bool Tavo::carry_out(const Command& c) {
    Navigator& navigate = chart.navigator();
    // Everything but the pointer changes the chart.
    bool chart_change = true;
    if (std::holds_alternative<std::monostate>(c)) {
        chart_change = false;
    } else if (std::holds_alternative<command::Quit>(c)) {
        end = Ending::quit;
        return false;
    } else if (const auto* t = std::get_if<command::Toggle>(&c)) {
        (t->series == 0 ? chart.get_plot_a() : chart.get_plot_b()).toggle_visible();
    } else if (const auto* z = std::get_if<command::ZoomTime>(&c)) {
        navigate.zoom_time(z->column, z->factor);
    } else if (const auto* zv = std::get_if<command::ZoomValue>(&c)) {
        navigate.zoom_value(zv->row, zv->factor);
    } else if (const auto* p = std::get_if<command::Pan>(&c)) {
        navigate.pan(p->from, p->columns, p->rows);
    } else if (const auto* b = std::get_if<command::ZoomToBox>(&c)) {
        navigate.zoom_to_box(b->c0, b->r0, b->c1, b->r1);
    } else if (std::holds_alternative<command::Fit>(c)) {
        fit_values();
    } else if (std::holds_alternative<command::ShowWholeFile>(c)) {
        navigate.show_whole_file();
    } else if (std::holds_alternative<command::Save>(c)) {
        // The picture now shown, without what the pointer adds to it.
        if (chart_changed) chart.draw();
        reports.saved(save_picture(chart.get_surface(), file));
        chart_change = false;
    } else if (std::holds_alternative<command::PointerChanged>(c)) {
        overlays_changed = true;
        chart_change = false;
    } else if (const auto* r = std::get_if<command::Resize>(&c)) {
        if (!resize(r->width, r->height)) {
            end = Ending::window_failed;
            return false;
        }
    } else if (std::holds_alternative<command::DataWaiting>(c)) {
        take_update();
        chart_change = false; // take_update says what changed
    }
    // Redraw: the chart is drawn again, as after any change.
    chart_changed = chart_changed || chart_change;
    return !ended;
}

void Tavo::fit_values() {
    // The values of the graphs shown, over the samples whose times lie in view.
    const Span t = chart.view().time();
    const Plot* plots[] = {&chart.get_plot_a(), &chart.get_plot_b()};
    std::optional<Extremes> all;
    for (int c = 0; c < 2; ++c) {
        if (!plots[c]->is_visible()) continue;
        const auto e = chart.data().channel(c).extremes_within(t.low, t.high);
        if (!e) continue;
        all = all ? Extremes{std::min(all->low, e->low), std::max(all->high, e->high)} : *e;
    }
    if (all) chart.navigator().fit_values(all->low, all->high);
}

void Tavo::take_update() {
    Loader::Update u = loader.take();
    if (u.kind == Loader::Update::Kind::nothing) return;
    if (u.kind == Loader::Update::Kind::failed) {
        if (has_data) return; // following ends; what is shown stays
        end = Ending::read_failed;
        ended = true;
        return;
    }
    // The loader decides which lines are due, and holds those that repeat.
    if (u.say_stop.reason != ReadStop::Reason::none) reports.stopped(u.say_stop);
    if (u.say_no_samples) reports.no_samples();
    has_data = true;
    chart.set_notice(notice_line(u.stop, u.data.size(), file));
    chart.set_data(std::move(u.data));
    chart_changed = true;
}

bool Tavo::resize(int w, int h) {
    w = std::max(w, Geometry::min_width);
    h = std::max(h, Geometry::min_height);
    if (!screen.resize(w, h)) return false;
    surface = Surface::borrowed(screen.surface());
    target = screen.surface();
    chart.resize(w, h);
    input.resize(h);
    overlays.forget();
    progress.screen_changed();
    return true;
}

void Tavo::present() {
    if (!has_data) {
        progress.tick(screen, SDL_GetTicks(), file, loader.bytes_read(), loader.size());
        return;
    }
    if (chart_changed) {
        chart.draw();
        draw();
        chart_changed = overlays_changed = false;
        return;
    }
    if (!overlays_changed) return;
    overlays_changed = false;
    // Only what the overlays covered and cover now: the chart under them is unchanged.
    std::vector<Box> changed = overlays.take_away(screen, chart.get_surface());
    overlays.draw(screen, input.pointer(), input.drawn_box(),
                  [this](int column) { return readout_at(column); });
    changed.insert(changed.end(), overlays.boxes().begin(), overlays.boxes().end());
    screen.update(changed);
}

void Tavo::draw() {
    SDL_FillRect(target, nullptr, color);
    blit_surface(0, 0, chart.get_surface(), target);
    overlays.forget();
    overlays.draw(screen, input.pointer(), input.drawn_box(),
                  [this](int column) { return readout_at(column); });
    screen.update_all();
}

std::string Tavo::readout_at(int column) const {
    const Plot& a = chart.get_plot_a();
    const Plot& b = chart.get_plot_b();
    return readout_text(chart.data(), chart.view().time_at(column),
                        {{{a.get_name(), a.is_visible()}, {b.get_name(), b.is_visible()}}});
}
