#include "window/Tavo.h"

#include "chart/chart_text.h"
#include "chart/geometry.h"
#include "items/raster.h"
#include "window/save_picture.h"
#include "window/save_samples.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>

#include <poll.h>

Tavo::Tavo(Screen s, Loader& l, Reports& r, std::string f, bool dates)
    : screen(s), loader(l), reports(r), file(std::move(f)), epoch(dates),
      chart(s.width(), s.height()), input(s.height()), progress(SDL_GetTicks()), background([this] {
          painted = true;
          wake.wake();
      }) {
    surface = Surface::borrowed(screen.surface());
    target = screen.surface();
    color = Palette::background;
    chart.prepare_texts();
    // From the reading thread; the window takes the update in its loop.
    loader.set_wake([this] { return wake.wake(); });
}

Tavo::~Tavo() {
    loader.set_wake(nullptr);
}

void Tavo::ask_to_quit() {
    quit_asked = true;
    wake.wake();
}

void Tavo::stop_work() {
    loader.set_wake(nullptr);
    background.close();
}

Tavo::Ending Tavo::run() {
    for (;;) {
        const Step s = step();
        if (s == Step::ended) return end;
        if (s == Step::busy) continue;
        // SDL 1.2 also reads the display's events while it updates the
        // screen: those wait in its queue, and the connection is not readable
        // for them. Read what came meanwhile, and look before sleeping.
        SDL_PumpEvents();
        SDL_Event waiting;
        if (SDL_PeepEvents(&waiting, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0) continue;
        sleep();
    }
}

void Tavo::sleep() {
    const int display = screen.input_fd();
    int timeout = timeout_ms();
    if (display < 0 || wake.fd() < 0) timeout = timeout < 0 ? nap_ms : std::min(timeout, nap_ms);
    // poll passes over a descriptor of -1.
    pollfd fds[2] = {{wake.fd(), POLLIN, 0}, {display, POLLIN, 0}};
    poll(fds, 2, timeout);
}

int Tavo::timeout_ms() const {
    const Uint32 now = SDL_GetTicks();
    int timeout = -1;
    auto within = [&timeout](Uint32 ms) {
        const int m = static_cast<int>(std::min<Uint32>(ms, std::numeric_limits<int>::max()));
        timeout = timeout < 0 ? m : std::min(timeout, m);
    };
    if (!has_data) within(progress.next_in(now));
    if (const int show = screen.show_in(now); show >= 0) within(static_cast<Uint32>(show));
    if (message_until != 0)
        within(static_cast<Uint32>(std::max<Sint32>(0, static_cast<Sint32>(message_until - now))));
    return timeout;
}

Tavo::Step Tavo::step() {
    // Read empty before what the wake-ups announce is looked at, so that one
    // that comes meanwhile wakes the next sleep.
    wake.take();
    if (quit_asked.exchange(false)) {
        end = Ending::quit;
        ended = true;
    }
    // Every event already waiting is taken before one redraw, so that a burst
    // of keys typed during a redraw is not lost, and the pointer is drawn only
    // where it is now.
    SDL_Event event;
    bool any = false;
    while (!ended && SDL_PollEvent(&event)) {
        any = true;
        if (!carry_out(input.react(event, has_data ? &chart.view() : nullptr, &chart.cursors())))
            ended = true;
    }
    if (!ended && loader.has_update()) {
        take_update();
        any = true;
    }
    if (!ended && painted.exchange(false)) {
        chart.take_finished();
        measurement_stale = true;                  // the time order may have come
        chart_changed = chart_changed || painting; // the picture waits for it
        any = true;
    }
    if (ended) {
        loader.set_wake(nullptr);
        return Step::ended;
    }
    present();
    return any || showing_from >= 0 ? Step::busy : Step::idle;
}

void Tavo::wait_for_data() {
    while (!has_data && !ended) {
        wake.take();
        if (loader.has_update()) {
            take_update();
            continue;
        }
        pollfd fd{wake.fd(), POLLIN, 0};
        poll(&fd, 1, wake.fd() < 0 ? nap_ms : -1);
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
        if (t->series == Series::b && !chart.get_text().second_channel) {
            // Nothing to show: say so for a moment.
            message_until = SDL_GetTicks() + message_ms;
            overlays_changed = true;
            return !ended;
        }
        (t->series == Series::a ? chart.get_plot_a() : chart.get_plot_b()).toggle_visible();
    } else if (const auto* z = std::get_if<command::Zoom>(&c)) {
        navigate.zoom(z->axis, z->at, z->factor, z->scale);
    } else if (const auto* p = std::get_if<command::Pan>(&c)) {
        navigate.pan(p->from, p->columns, p->rows);
    } else if (const auto* b = std::get_if<command::ZoomToBox>(&c)) {
        navigate.zoom_to_box(b->c0, b->r0, b->c1, b->r1);
    } else if (std::holds_alternative<command::ToggleScales>(c)) {
        chart.set_own_scales(!chart.own_scales());
    } else if (std::holds_alternative<command::ToggleLog>(c)) {
        chart.set_logarithmic(!chart.logarithmic());
        tell_notice();
    } else if (std::holds_alternative<command::Fit>(c)) {
        chart.fit_values();
    } else if (std::holds_alternative<command::ShowWholeFile>(c)) {
        navigate.show_whole_file();
    } else if (std::holds_alternative<command::Back>(c)) {
        chart_change = navigate.back();
    } else if (std::holds_alternative<command::Forward>(c)) {
        chart_change = navigate.forward();
    } else if (std::holds_alternative<command::Save>(c)) {
        // The picture shown, brought up to date where it can be at once,
        // without what the pointer adds to it; while the first samples are
        // read or a drawing is on its way, the picture once it is ready.
        present();
        save_when_ready = true;
        save_if_ready();
        chart_change = false;
    } else if (std::holds_alternative<command::ExportSamples>(c)) {
        reports.saved(save_samples(*layout_read, chart.data(), exported_span(), file));
        chart_change = false;
    } else if (std::holds_alternative<command::MeasureView>(c)) {
        measure_view = !measure_view;
        measurement_stale = true;
        overlays_changed = true;
        chart_change = false;
    } else if (std::holds_alternative<command::PrintMeasurement>(c)) {
        const std::vector<std::string> lines = chart.measurement(true);
        reports.measured(lines);
        chart_change = false;
    } else if (std::holds_alternative<command::ShowHelp>(c) ||
               std::holds_alternative<command::CloseHelp>(c)) {
        help_shown = std::holds_alternative<command::ShowHelp>(c);
        overlays_changed = true;
        chart_change = false;
    } else if (std::holds_alternative<command::PointerChanged>(c)) {
        overlays_changed = true;
        chart_change = false;
    } else if (const auto* pc = std::get_if<command::PlaceCursor>(&c)) {
        const double t = chart.view().time().at(pc->column);
        chart.set_cursor(pc->which ? *pc->which : chart.cursors().nearer(t), t);
    } else if (const auto* both = std::get_if<command::PlaceCursors>(&c)) {
        chart.set_cursor(Cursor::one, chart.view().time().at(both->from));
        chart.set_cursor(Cursor::two, chart.view().time().at(both->to));
    } else if (std::holds_alternative<command::ToggleCursors>(c)) {
        chart.toggle_cursors();
    } else if (const auto* cancel = std::get_if<command::Cancel>(&c)) {
        chart.clear_cursors();
        if (cancel->back_to) navigate.cancel_pan(*cancel->back_to);
        overlays_changed = true; // a box being drawn goes
    } else if (const auto* r = std::get_if<command::Resize>(&c)) {
        if (!resize(r->width, r->height)) {
            end = Ending::window_failed;
            return false;
        }
    }
    // Redraw: the chart is drawn again, as after any change.
    chart_changed = chart_changed || chart_change;
    return !ended;
}

void Tavo::take_update() {
    Loader::Update u = loader.take();
    if (u.kind == Loader::Update::Kind::nothing) return;
    if (u.kind == Loader::Update::Kind::failed && (has_data || !u.column_error)) {
        if (has_data) return; // following ends; what is shown stays
        end = u.refusal ? Ending::refused : Ending::read_failed;
        refused = u.refusal;
        ended = true;
        return;
    }
    if (u.column_error) {
        // The columns asked for are not in the file: nothing to show.
        end = Ending::bad_columns;
        ended = true;
        columns_asked = *u.column_error;
        layout_read = u.layout;
        return;
    }
    // The loader decides which lines are due, and holds those that repeat.
    if (u.say_stop.reason != ReadStop::Reason::none) reports.stopped(u.say_stop);
    if (u.say_no_samples) reports.no_samples();
    has_data = true;
    layout_read = u.layout;
    said = {u.stop, u.skipped_rows, u.infinite_values};
    // The notice as it was, until it is told for the new samples.
    chart.show(u.layout, epoch, chart.notice_text(), std::move(u.data));
    if (start && !chart.data().empty()) {
        start->show_on(chart);
        start.reset();
    }
    tell_notice();
    chart_changed = true;
}

void Tavo::tell_notice() {
    chart.set_notice(reports.notice(
        said.stop, chart.data().size(),
        layout_note(*layout_read, said.skipped_rows, said.infinite_values,
                    chart.left_out_by_scale(),
                    !chart.data().empty() && chart.data().summary().values.empty())));
}

bool Tavo::resize(int w, int h) {
    showing_from = -1;
    // Any size the window manager or the user asks for, within what SDL can show.
    w = std::clamp(w, Geometry::min_width, Geometry::max_side);
    h = std::clamp(h, Geometry::min_height, Geometry::max_side);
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
        chart_changed = false;
        measurement_stale = true;
        painting = !chart.draw_with(background);
        if (!painting) {
            save_if_ready();
            overlays_changed = false;
            if (static_cast<std::size_t>(screen.width()) * screen.height() <= quick_area) {
                draw();
                return;
            }
            // A picture this large takes long to show: a strip at a turn of
            // the loop, so that events are served in between.
            overlays.forget();
            showing_from = 0;
        } else if (chart_shown) {
            overlays_changed = true; // the mark goes on the last picture
        }
    }
    if (!chart_shown) {
        // No chart yet: the screen says that it is being drawn, and nothing
        // goes over that.
        if (painting) progress.drawing(screen, file);
        overlays_changed = false;
        if (showing_from < 0) return;
    }
    if (showing_from >= 0) {
        show_strip();
        return;
    }
    if (message_until != 0 && static_cast<Sint32>(SDL_GetTicks() - message_until) >= 0) {
        message_until = 0;
        overlays_changed = true;
    }
    if (!overlays_changed) return;
    overlays_changed = false;
    // Only what the overlays covered and cover now: the chart under them is unchanged.
    std::vector<Box> changed = overlays.take_away(screen, chart.get_surface());
    overlays.draw(
        screen, input.pointer(), input.drawn_box(),
        [this](int column) { return readout_at(column); }, chart.readout_keep_clear(), painting,
        message_until != 0 ? "No second channel" : "", measurement(), chart.text_boxes(),
        help_shown ? help.picture() : nullptr);
    changed.insert(changed.end(), overlays.boxes().begin(), overlays.boxes().end());
    screen.update(changed);
}

void Tavo::save_if_ready() {
    if (!save_when_ready || !has_data || painting || chart_changed) return;
    save_when_ready = false;
    reports.saved(save_picture(chart.get_surface(), file));
}

void Tavo::show_strip() {
    const int rows = std::max(1, static_cast<int>(strip_pixels / std::max(1, screen.width())));
    const int to = std::min(screen.height(), showing_from + rows);
    // Rows counted from the top, as SDL counts them.
    SDL_Rect from{0, static_cast<Sint16>(showing_from), static_cast<Uint16>(screen.width()),
                  static_cast<Uint16>(to - showing_from)};
    SDL_Rect at = from;
    SDL_BlitSurface(chart.get_surface(), &from, target, &at);
    screen.update({Box{0, screen.height() - to, screen.width(), to - showing_from}});
    showing_from = to;
    if (showing_from < screen.height()) return;
    showing_from = -1;
    chart_shown = true;
    overlays_changed = true;
}

void Tavo::draw() {
    showing_from = -1;
    chart_shown = true;
    // The chart's picture is opaque and covers the screen: one blit shows it.
    SDL_Surface* picture = chart.get_surface();
    if (!picture || picture->w != target->w || picture->h != target->h)
        SDL_FillRect(target, nullptr, color);
    blit_surface(0, 0, picture, target);
    overlays.forget();
    overlays.draw(
        screen, input.pointer(), input.drawn_box(),
        [this](int column) { return readout_at(column); }, chart.readout_keep_clear(), painting,
        message_until != 0 ? "No second channel" : "", measurement(), chart.text_boxes(),
        help_shown ? help.picture() : nullptr);
    screen.update_all();
}

const std::vector<std::string>& Tavo::measurement() {
    // Times that go back are measured in passes over every sample: only
    // when what is measured changed, not at every move of the pointer.
    if (measurement_stale) {
        measured = chart.measurement(measure_view);
        measurement_stale = false;
    }
    return measured;
}

Span Tavo::exported_span() const {
    const Cursors& marks = chart.cursors();
    const std::optional<double> one = marks.time(Cursor::one), two = marks.time(Cursor::two);
    if (marks.is_shown() && one && two) return {std::min(*one, *two), std::max(*one, *two)};
    return chart.view().time().span();
}

std::string Tavo::readout_at(int column) const {
    return chart.readout(column);
}
