#include "window/Tavo.h"

#include "chart/ticks.h"
#include "items/raster.h"
#include "window/layout.h"
#include "window/save_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

namespace {

constexpr Uint32 progress_after_ms = 250; // loads shorter than this show no bar
constexpr Uint32 progress_every_ms = 100;
constexpr int readout_size = 13;
constexpr int least_box = 4; // pixels: a smaller box is no zoom

// The sample nearest in time to `t`; the earlier of two as near.
std::size_t nearest_sample(const Channel& c, double t) {
    if (c.times_sorted) {
        const double* at = std::lower_bound(c.times, c.times + c.size, t);
        std::size_t j = static_cast<std::size_t>(at - c.times);
        if (j == c.size) return c.size - 1;
        if (j > 0 && t - c.times[j - 1] <= c.times[j] - t) --j;
        return j;
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < c.size; ++i)
        if (std::fabs(c.times[i] - t) < std::fabs(c.times[best] - t)) best = i;
    return best;
}

// `values[i]` with as many digits as it takes to tell it from its neighbours,
// and at least `least`.
template <class T>
std::string told_apart(const T* values, std::size_t n, std::size_t i, int most, int least = 0) {
    std::vector<double> around;
    if (i > 0) around.push_back(values[i - 1]);
    around.push_back(values[i]);
    if (i + 1 < n) around.push_back(values[i + 1]);
    return tick_label(values[i], std::min(most, std::max(least, label_precision(around, most))));
}

// Digits before the point: a time reads whole, 1700000030 rather than 1.7e+09.
int whole_digits(double v) {
    const double magnitude = std::fabs(v);
    return magnitude >= 1 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 1;
}

// Mega- or gigabytes with one decimal.
std::string byte_count(std::uint64_t bytes) {
    char text[32];
    if (bytes >= 1'000'000'000)
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
    else
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

} // namespace

Tavo::Tavo(SDL_Surface* screen, const char* filename, int width, int height, int bpp)
    : Tavo(screen, std::make_unique<Loader>(filename), nullptr, filename, width, height, bpp) {}

Tavo::Tavo(SDL_Surface* screen, Loader& loader, const char* filename, int width, int height,
           int bpp)
    : Tavo(screen, nullptr, &loader, filename, width, height, bpp) {}

Tavo::Tavo(SDL_Surface* screen, std::unique_ptr<Loader> owned, Loader* used, const char* name,
           int w, int h, int depth)
    : width(w), height(h), bpp(depth), filename(name), own_loader(std::move(owned)),
      loader(used ? used : own_loader.get()), chart(w, h) {
    surface = Surface::borrowed(screen);
    target = screen;
    color = 0;
    readout.set_font_size(readout_size);
    readout.set_color(readout_text_color);
    // Finding and opening the fonts takes a while: done while the file is read.
    chart.prepare_texts();
    readout.set_text("t");
    readout.draw();
    loader->start_events();
}

void Tavo::ignore_unused_events() {
    for (int type = 0; type < SDL_NUMEVENTS; ++type) {
        const bool used = type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_QUIT ||
                          type == SDL_MOUSEMOTION || type == SDL_MOUSEBUTTONDOWN ||
                          type == SDL_MOUSEBUTTONUP || type == SDL_ACTIVEEVENT ||
                          type == SDL_VIDEORESIZE || type == SDL_VIDEOEXPOSE ||
                          type >= SDL_USEREVENT;
        SDL_EventState(static_cast<Uint8>(type), used ? SDL_ENABLE : SDL_IGNORE);
    }
    // Runs as events are queued, in their order.
    SDL_SetEventFilter([](const SDL_Event* e) -> int {
        if (e->type == SDL_KEYUP)
            return e->key.keysym.sym == SDLK_LSHIFT || e->key.keysym.sym == SDLK_RSHIFT;
        if (e->type == SDL_MOUSEBUTTONUP) // the wheel's releases say nothing
            return e->button.button != SDL_BUTTON_WHEELUP &&
                   e->button.button != SDL_BUTTON_WHEELDOWN;
        return 1;
    });
}

void Tavo::run() {
    load_started = SDL_GetTicks();
    for (;;) {
        const Step step = step_events();
        if (step == Step::quit) return;
        if (step == Step::idle) SDL_Delay(has_data ? 10 : 5);
    }
}

Tavo::Step Tavo::step_events() {
    // Every event already waiting is taken before one redraw, so that a burst
    // of keys typed during a redraw is not lost, and the pointer is drawn only
    // where it is now.
    SDL_Event event;
    bool any = false;
    while (SDL_PollEvent(&event)) {
        any = true;
        if (!react(event)) {
            loader->stop_events();
            return Step::quit;
        }
    }
    // An update whose event was lost when SDL's queue was full.
    if (!any && loader->has_update()) {
        take_update();
        any = true;
    }
    present();
    return any ? Step::busy : Step::idle;
}

void Tavo::wait_for_data() {
    while (!has_data) {
        if (loader->has_update())
            take_update();
        else
            SDL_Delay(1);
    }
}

bool Tavo::react(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        std::cout << "Goodbye!" << std::endl;
        return false;
    case SDL_KEYDOWN:
        return react_to_key(e.key.keysym.sym);
    case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_LSHIFT || e.key.keysym.sym == SDLK_RSHIFT) shift = false;
        return true;
    case SDL_MOUSEMOTION: {
        // The first position is where the pointer was found (SDL reports the
        // pointer entering the window as a motion): the readout waits for a move.
        const int x = e.motion.x, y = row_of_mouse(e.motion.y);
        const bool has_moved = pointer.known && (x != pointer.x || y != pointer.y);
        pointer = {x, y, true, pointer.moved || has_moved, true};
        overlays_changed = true;
        // The data follows the pointer: the view moves the other way.
        if (drag == Drag::pan && has_data)
            pan_from(drag_time, drag_time_scale, drag_x - pointer.x, drag_value, drag_value_scale,
                     drag_y - pointer.y);
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        react_to_button(e.button, e.type == SDL_MOUSEBUTTONDOWN);
        return true;
    case SDL_ACTIVEEVENT:
        if (e.active.state & SDL_APPMOUSEFOCUS) {
            pointer.inside = e.active.gain != 0;
            overlays_changed = true;
        }
        return true;
    case SDL_VIDEORESIZE:
        resize(e.resize.w, e.resize.h);
        return true;
    case SDL_VIDEOEXPOSE:
        chart_changed = true;
        return true;
    case SDL_USEREVENT:
        if (e.user.code == Loader::event_code) take_update();
        return true;
    default:
        return true;
    }
}

bool Tavo::react_to_key(SDLKey key) {
    // Only the key symbol counts: Shift+a and Caps Lock toggle like a.
    switch (key) {
    case SDLK_a:
        chart.get_plot_a().toggle_visible();
        chart_changed = true;
        return true;
    case SDLK_b:
        chart.get_plot_b().toggle_visible();
        chart_changed = true;
        return true;
    case SDLK_q:
        std::cout << "Goodbye!" << std::endl;
        return false;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        shift = true;
        return true;
    default:
        break;
    }
    if (!has_data) return true;
    const View& view = chart.get_view();
    switch (key) {
    case SDLK_LEFT:
    case SDLK_RIGHT:
        pan_from(view.time(), view.time_scale(),
                 (key == SDLK_RIGHT ? 0.1 : -0.1) * (view.width() - 1), view.value(),
                 view.value_scale(), 0);
        break;
    case SDLK_UP:
    case SDLK_DOWN:
        pan_from(view.time(), view.time_scale(), 0, view.value(), view.value_scale(),
                 (key == SDLK_UP ? 0.1 : -0.1) * (view.height() - 1));
        break;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
        zoom_time(view.width() / 2, 0.5);
        break;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
        zoom_time(view.width() / 2, 2.0);
        break;
    case SDLK_f:
        fit_values();
        break;
    case SDLK_r:
    case SDLK_HOME:
        chart.show_whole_file();
        chart_changed = true;
        break;
    case SDLK_s:
        // The picture now shown, without what the pointer adds to it.
        if (chart_changed) chart.draw();
        std::cout << save_picture(chart.get_surface(), filename) << std::endl;
        break;
    default:
        break;
    }
    return true;
}

void Tavo::react_to_button(const SDL_MouseButtonEvent& b, bool down) {
    if (!has_data) return;
    const int x = b.x, y = row_of_mouse(b.y);
    View& view = chart.get_view();
    if (down && (b.button == SDL_BUTTON_WHEELUP || b.button == SDL_BUTTON_WHEELDOWN)) {
        const double factor = b.button == SDL_BUTTON_WHEELUP ? 0.5 : 2.0;
        if (shift)
            zoom_value(y, factor);
        else
            zoom_time(x, factor);
        return;
    }
    if (down && (b.button == SDL_BUTTON_LEFT || b.button == SDL_BUTTON_RIGHT)) {
        drag = b.button == SDL_BUTTON_LEFT ? Drag::pan : Drag::box;
        drag_x = x;
        drag_y = y;
        drag_time = view.time();
        drag_value = view.value();
        drag_time_scale = view.time_scale();
        drag_value_scale = view.value_scale();
        pointer.x = x;
        pointer.y = y;
        return;
    }
    if (!down && b.button == SDL_BUTTON_LEFT && drag == Drag::pan) drag = Drag::none;
    if (!down && b.button == SDL_BUTTON_RIGHT && drag == Drag::box) {
        drag = Drag::none;
        overlays_changed = true;
        const int c0 = std::min(drag_x, x), c1 = std::max(drag_x, x);
        const int r0 = std::min(drag_y, y), r1 = std::max(drag_y, y);
        if (c1 - c0 + 1 < least_box || r1 - r0 + 1 < least_box) return;
        const Span t = between_pixels(view.time(), view.width(), c0, c1);
        const Span v = between_pixels(view.value(), view.height(), r0, r1);
        if (!showable(t, view.width()) || !showable(v, view.height())) return;
        view.set_time(t);
        view.set_value(v);
        chart_changed = true;
    }
}

void Tavo::pan_from(Span time, float time_scale, double columns, Span value, float value_scale,
                    double rows) {
    View& view = chart.get_view();
    if (time_scale > 0.0f)
        view.set_time(kept_inside(moved(time, columns / time_scale), chart.whole_time()));
    if (value_scale > 0.0f) {
        const Span v = moved(value, rows / value_scale);
        if (showable(v, view.height())) view.set_value(v);
    }
    chart_changed = true;
}

void Tavo::zoom_time(int column, double factor) {
    View& view = chart.get_view();
    view.set_time(
        kept_inside(zoom_about(view.time(), view.width(), column, factor), chart.whole_time()));
    chart_changed = true;
}

void Tavo::zoom_value(int row, double factor) {
    View& view = chart.get_view();
    view.set_value(zoom_about(view.value(), view.height(), row, factor));
    chart_changed = true;
}

void Tavo::fit_values() {
    // Both channels over the samples whose times lie in the time span.
    const Channel& a = chart.first_channel();
    const Channel& b = chart.second_channel();
    const Span t = chart.get_view().time();
    std::size_t first = 0, end = 0;
    Extremes e{0.0f, 0.0f};
    bool any = false;
    if (a.times_sorted) {
        first =
            static_cast<std::size_t>(std::lower_bound(a.times, a.times + a.size, t.low) - a.times);
        end =
            static_cast<std::size_t>(std::upper_bound(a.times, a.times + a.size, t.high) - a.times);
        if (first < end) {
            const Extremes ea = a.range(first, end), eb = b.range(first, end);
            e = {std::min(ea.low, eb.low), std::max(ea.high, eb.high)};
            any = true;
        }
    } else {
        for (std::size_t i = 0; i < a.size; ++i) {
            if (a.times[i] < t.low || a.times[i] > t.high) continue;
            const float lo = std::min(a.values[i], b.values[i]);
            const float hi = std::max(a.values[i], b.values[i]);
            e = any ? Extremes{std::min(e.low, lo), std::max(e.high, hi)} : Extremes{lo, hi};
            any = true;
        }
    }
    if (!any) return;
    const Range r = drawable_range(e.low, e.high, chart.get_view().height());
    chart.get_view().set_value({r.low, r.high});
    chart_changed = true;
}

void Tavo::take_update() {
    Loader::Update u = loader->take();
    if (u.kind == Loader::Update::Kind::nothing) return;
    if (u.kind == Loader::Update::Kind::failed) {
        if (has_data) return; // following ends; what is shown stays
        std::cout << "Failed to read: " << filename << "!" << std::endl;
        std::exit(1);
    }
    const std::string stop = stop_message(u.stop, filename);
    if (u.new_stop) std::cout << stop << std::endl;
    const bool first = !has_data;
    if (u.summary.size == 0 && (first || u.kind == Loader::Update::Kind::restarted))
        std::cout << "No samples in " << filename << std::endl;
    has_data = true;
    samples = std::move(u.samples);
    chart.set_samples(*samples, u.summary);
    chart.set_notice(!stop.empty() ? stop : u.summary.size == 0 ? "No samples in " + filename : "");
    chart_changed = true;
}

void Tavo::resize(int w, int h) {
    w = std::max(w, min_window_width);
    h = std::max(h, min_window_height);
    SDL_Surface* screen = SDL_SetVideoMode(w, h, bpp, SDL_ANYFORMAT | SDL_RESIZABLE);
    if (!screen) {
        std::cout << "Failed to setup SDL window!" << std::endl;
        std::exit(1);
    }
    surface = Surface::borrowed(screen);
    target = screen;
    width = w;
    height = h;
    chart.resize(w, h);
    overlay_boxes.clear();
    progress_shown = false; // a new screen, to be cleared
    chart_changed = true;
}

void Tavo::present() {
    if (!has_data) {
        const Uint32 now = SDL_GetTicks();
        if (now - load_started >= progress_after_ms && now - progress_drawn >= progress_every_ms) {
            draw_progress();
            progress_drawn = now;
        }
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
    std::vector<Box> changed = overlay_boxes;
    for (const Box& b : overlay_boxes) {
        SDL_Rect from{static_cast<Sint16>(b.x), static_cast<Sint16>(height - b.y - b.h),
                      static_cast<Uint16>(b.w), static_cast<Uint16>(b.h)};
        SDL_Rect to = from;
        SDL_BlitSurface(chart.get_surface(), &from, target, &to);
    }
    overlay_boxes.clear();
    draw_overlays(overlay_boxes);
    changed.insert(changed.end(), overlay_boxes.begin(), overlay_boxes.end());
    update_boxes(changed);
}

void Tavo::draw() {
    SDL_FillRect(target, nullptr, color);
    blit_surface(0, 0, chart.get_surface(), target);
    overlay_boxes.clear();
    draw_overlays(overlay_boxes);
    SDL_UpdateRect(target, 0, 0, 0, 0);
}

void Tavo::draw_overlays(std::vector<Box>& drawn) {
    auto fill = [&](Box b, Uint32 rgb) {
        SDL_Rect r{static_cast<Sint16>(b.x), static_cast<Sint16>(height - b.y - b.h),
                   static_cast<Uint16>(b.w), static_cast<Uint16>(b.h)};
        SDL_FillRect(target, &r,
                     SDL_MapRGB(target->format, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF));
        drawn.push_back(b);
    };
    if (drag == Drag::box) {
        const int x0 = std::min(drag_x, pointer.x), x1 = std::max(drag_x, pointer.x);
        const int y0 = std::min(drag_y, pointer.y), y1 = std::max(drag_y, pointer.y);
        fill({x0, y0, x1 - x0 + 1, 1}, box_outline_color);
        fill({x0, y1, x1 - x0 + 1, 1}, box_outline_color);
        fill({x0, y0, 1, y1 - y0 + 1}, box_outline_color);
        fill({x1, y0, 1, y1 - y0 + 1}, box_outline_color);
    }
    if (pointer.moved && pointer.inside && pointer.x >= 0 && pointer.x < width) {
        fill({pointer.x, 0, 1, height}, readout_line_color);
        const std::string text = readout_text(pointer.x);
        if (!text.empty()) {
            readout.set_text(text);
            readout.draw();
            if (const SDL_Surface* s = readout.get_surface()) {
                const Box at{readout_margin, height - s->h - readout_margin, s->w, s->h};
                blit_surface(at.x, at.y, readout.get_surface(), target);
                drawn.push_back(at);
            }
        }
    }
}

void Tavo::update_boxes(const std::vector<Box>& boxes) {
    std::vector<SDL_Rect> rects;
    for (const Box& b : boxes) {
        const int x0 = std::max(0, b.x), y0 = std::max(0, b.y);
        const int x1 = std::min(width, b.x + b.w), y1 = std::min(height, b.y + b.h);
        if (x1 <= x0 || y1 <= y0) continue;
        rects.push_back({static_cast<Sint16>(x0), static_cast<Sint16>(height - y1),
                         static_cast<Uint16>(x1 - x0), static_cast<Uint16>(y1 - y0)});
    }
    if (!rects.empty()) SDL_UpdateRects(target, static_cast<int>(rects.size()), rects.data());
}

std::string Tavo::readout_text(int column) const {
    const Channel& a = chart.first_channel();
    const Channel& b = chart.second_channel();
    if (a.size == 0) return "";
    const std::size_t i = nearest_sample(a, chart.get_view().time_at(column));
    return "t = " +
           told_apart(a.times, a.size, i, time_label_max_precision, whole_digits(a.times[i])) +
           " s   V1 = " + told_apart(a.values, a.size, i, float_label_max_precision) +
           "   V2 = " + told_apart(b.values, b.size, i, float_label_max_precision);
}

void Tavo::draw_progress() {
    // The screen is cleared once; then only the bar and its line change, so
    // that the display takes little from the threads that read.
    const std::uint64_t done = loader->bytes_read(), size = loader->size();
    const int bar_w = std::min(400, width - 40), bar_h = 16;
    const int x = (width - bar_w) / 2, y = height / 2;
    const Uint32 white = SDL_MapRGB(target->format, 255, 255, 255);
    const Uint32 fill = SDL_MapRGB(target->format, plot_a_color >> 16, plot_a_color >> 8 & 0xFF,
                                   plot_a_color & 0xFF);
    auto rect = [&](int bx, int by, int bw, int bh, Uint32 c) {
        SDL_Rect r{static_cast<Sint16>(bx), static_cast<Sint16>(height - by - bh),
                   static_cast<Uint16>(bw), static_cast<Uint16>(bh)};
        SDL_FillRect(target, &r, c);
    };
    if (!progress_shown) SDL_FillRect(target, nullptr, 0);
    const int text_h = 24; // room for the line under the bar
    const Box area{0, y - text_h - 8, width, bar_h + text_h + 8};
    rect(area.x, area.y, area.w, area.h, 0);
    rect(x, y, bar_w, bar_h, white);
    rect(x + 1, y + 1, bar_w - 2, bar_h - 2, 0);
    std::string text = "Reading " + filename + ": " + byte_count(done);
    if (size > 0) {
        const double part = std::min(1.0, static_cast<double>(done) / static_cast<double>(size));
        rect(x + 2, y + 2, static_cast<int>((bar_w - 4) * part), bar_h - 4, fill);
        text += " (" + std::to_string(static_cast<int>(part * 100)) + " %)";
    } else {
        // Size unknown: a block that moves along as bytes come in.
        const int block = bar_w / 8;
        const int at =
            static_cast<int>((done / 1'000'000) % static_cast<std::uint64_t>(bar_w - 4 - block));
        rect(x + 2 + at, y + 2, block, bar_h - 4, fill);
    }
    Text caption(text);
    caption.draw();
    if (const SDL_Surface* s = caption.get_surface())
        blit_surface((width - s->w) / 2, y - s->h - 8, caption.get_surface(), target);
    if (progress_shown)
        update_boxes({area});
    else
        SDL_UpdateRect(target, 0, 0, 0, 0);
    progress_shown = true;
}
