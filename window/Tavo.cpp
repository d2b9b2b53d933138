#include "window/Tavo.h"

#include "data/huge_pages.h"
#include "chart/scale.h"
#include "items/Text.h"
#include "items/raster.h"
#include "data/MeasurementFile.h"
#include "window/layout.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

Tavo::Tavo(SDL_Surface* screen, const char* filename, int width, int height, int bpp)
    : width(width), height(height), bpp(bpp), filename(filename) {
    surface = Surface::borrowed(screen);
    target = screen;
    color = 0;

    if (!load_data()) {
        std::cout << "Failed to read: " << filename << "!" << std::endl;
        std::exit(1);
    }
    draw();
    SDL_Flip(get_surface());
    event_loop();
}

void Tavo::ignore_unused_events() {
    for (int type = 0; type < SDL_NUMEVENTS; ++type)
        if (type != SDL_KEYDOWN && type != SDL_QUIT)
            SDL_EventState(static_cast<Uint8>(type), SDL_IGNORE);
}

void Tavo::event_loop() {
    for (;;) {
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0) return;
        // Every event already waiting is taken before one redraw, so that a
        // burst of keys typed during a redraw is not lost.
        bool redraw = false;
        do {
            const Reaction reaction = react(event);
            if (reaction == Reaction::quit) return; // what waits behind is not read
            redraw = redraw || reaction == Reaction::redraw;
        } while (SDL_PollEvent(&event));
        if (redraw) draw();
    }
}

Tavo::Reaction Tavo::react(const SDL_Event& event) {
    // Only the key symbol counts: Shift+a and Caps Lock toggle like a.
    const SDLKey key = event.type == SDL_KEYDOWN ? event.key.keysym.sym : SDLK_UNKNOWN;
    if (key == SDLK_a) {
        plot_a.toggle_visible();
        return Reaction::redraw;
    }
    if (key == SDLK_b) {
        plot_b.toggle_visible();
        return Reaction::redraw;
    }
    if (key == SDLK_q || event.type == SDL_QUIT) {
        std::cout << "Goodbye!" << std::endl;
        return Reaction::quit;
    }
    return Reaction::none;
}

bool Tavo::load_data() {
    std::optional<Measurement> read = read_measurement(filename);
    if (!read) return false;
    const std::string stop = stop_message(*read, filename);
    if (!stop.empty()) std::cout << stop << std::endl;

    // The series take over the reader's arrays; only the times are copied,
    // since each series holds its own.
    const std::size_t n = read->times.size();
    plot_b.set_points(copy_samples(read->times), std::move(read->second));
    plot_a.set_points(std::move(read->times), std::move(read->first));
    read.reset();

    plot_a.set_name("V1");
    plot_a.set_index(0);
    plot_b.set_name("V2");
    plot_b.set_index(1);

    // One value range and one time span for both channels, made of the data
    // alone. Times may go back, so the span runs from the earliest to the
    // latest. A file without samples gets 0..1 for both.
    Range values{0.0f, 1.0f};
    Range times{0.0f, 1.0f};
    if (n == 0) {
        std::cout << "No samples in " << filename << std::endl;
    } else {
        values.high = std::max(plot_a.max_value(), plot_b.max_value());
        values.low = std::min(plot_a.min_value(), plot_b.min_value());
        const auto [earliest, latest] =
            std::minmax_element(plot_a.get_times().begin(), plot_a.get_times().end());
        times = {*earliest, *latest};
    }
    // An empty range or span (all values equal, one sample) is widened before
    // anything divides by it.
    values = drawable_range(values.low, values.high, height);
    times = drawable_range(times.low, times.high, width);

    for (Plot* plot : {&plot_a, &plot_b}) {
        plot->set_max(values.high);
        plot->set_min(values.low);
        plot->set_t_start(times.low);
        plot->set_t_end(times.high);
    }
    value_axis.set_orientation(0);
    value_axis.set_min(values.low);
    value_axis.set_max(values.high);
    value_axis.set_label("[V]");
    time_axis.set_min(times.low);
    time_axis.set_max(times.high);
    time_axis.set_orientation(1);
    time_axis.set_label("tid (s)");
    return true;
}

void Tavo::draw() {
    SDL_FillRect(target, nullptr, color);

    // Both series cover the whole window and are drawn, hidden or not; only
    // the visible ones are composed, b over a.
    const SDL_Rect whole{0, 0, static_cast<Uint16>(width), static_cast<Uint16>(height)};
    plot_a.set_color(plot_a_color);
    plot_b.set_color(plot_b_color);
    for (Plot* plot : {&plot_a, &plot_b}) {
        plot->set_rect(whole);
        plot->set_target(target);
        plot->draw();
    }
    for (Plot* plot : {&plot_a, &plot_b})
        if (plot->is_visible())
            blit_surface(plot->get_rect().x, plot->get_rect().y, plot->get_surface(), target);

    // Legend in the top-right corner, whatever the visibility; each line's
    // black box covers the graph under it.
    Text legend_a("Plot a: " + plot_a.get_name());
    legend_a.set_color(plot_a.get_color());
    legend_a.draw();
    Text legend_b("Plot b: " + plot_b.get_name());
    legend_b.set_color(plot_b.get_color());
    legend_b.draw();
    auto size = [](const Text& t) {
        const SDL_Surface* s = t.get_surface();
        return s ? std::pair{s->w, s->h} : std::pair{0, 0};
    };
    const auto [wa, ha] = size(legend_a);
    const auto [wb, hb] = size(legend_b);
    const Legend legend = legend_layout(target->w, target->h, wa, ha, wb, hb);
    blit_surface(legend.first.x, legend.first.y, legend_a.get_surface(), target);
    blit_surface(legend.second.x, legend.second.y, legend_b.get_surface(), target);

    // Axes on the first series' zero row and column, kept whole on screen.
    SDL_Rect& t = time_axis.get_rect();
    t.h = time_axis_height;
    t.w = static_cast<Uint16>(width);
    SDL_Rect& v = value_axis.get_rect();
    v.h = static_cast<Uint16>(height);
    v.w = value_axis_width;
    t.x = 0;
    t.y = static_cast<Sint16>(time_axis_y(plot_a.zero_y(), height));
    v.y = 0;
    v.x = static_cast<Sint16>(value_axis_x(plot_a.zero_x(), width));
    for (Axis* axis : {&time_axis, &value_axis}) {
        axis->set_target(target);
        axis->set_color(axis_color);
        axis->draw();
    }
    // The value axis goes on top where the two cross.
    for (Axis* axis : {&time_axis, &value_axis})
        blit_surface(axis->get_rect().x, axis->get_rect().y, axis->get_surface(), get_surface());

    SDL_UpdateRect(target, 0, 0, 0, 0);
}
