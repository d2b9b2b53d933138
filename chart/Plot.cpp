#include "chart/Plot.h"

#include <utility>

namespace {
// Drawing here costs little where the samples' times never go back (a few
// samples per column through the index) or the samples are few, and the
// surface is no larger than quick_area; else it is drawn beside.
constexpr std::size_t quick_samples = 20000;
} // namespace

Plot::Key Plot::key_now() const {
    return {channel.generation,
            channel.values,
            channel.size,
            view ? *view : View{},
            rect.w,
            rect.h,
            color};
}

bool Plot::quick(const Key& key) const {
    const std::size_t area = std::size_t{static_cast<std::size_t>(key.w)} * key.h;
    return area <= quick_area && (channel.times_sorted || channel.size <= quick_samples);
}

void Plot::shows(const Key& key) {
    drawn = key;
    has_drawing = true;
    ++drawn_count;
}

void Plot::draw() {
    fit_surface();
    SDL_Surface* s = surface.get();
    if (!s) return;
    const Key key = key_now();
    if (has_drawing && key == drawn) return;
    shows(key);
    if (!view) return;
    if (scratch.empty() || scratch.front().get()->w != s->w || scratch.front().get()->h != s->h)
        scratch = scratch_for(channel, s->w, s->h);
    drawing.draw(s, channel, *view, color, columns, nullptr, true, &scratch);
}

bool Plot::draw_with(BackgroundWork& work) {
    fit_surface();
    if (!surface) return true;
    const Key key = key_now();
    if (has_drawing && key == drawn) return true;
    if (auto ended = beside.take()) {
        if (ended->key == key && ended->result) {
            spare = std::exchange(surface, std::move(*ended->result));
            shows(key);
            return true;
        }
        if (ended->key == key && ended->failed) failed = key;
        if (ended->result && !spare) spare = std::move(*ended->result);
    }
    if (failed && *failed == key) return true; // no new try would mend it
    if (beside.running_for(key)) return false;
    if (quick(key) || !view) {
        beside.stop();
        draw();
        return true;
    }
    Surface target = spare && spare.get()->w == key.w && spare.get()->h == key.h
                         ? std::move(spare)
                         : Surface::drawing_area(key.w, key.h);
    if (!target) return true; // no memory for it: the last drawing stays
    SDL_SetColorKey(target.get(), SDL_SRCCOLORKEY, 0);
    // A drawing that no longer serves is stopped by this one.
    // Surfaces for the drawing's other cores are made here, on the owner's
    // thread, and let go of with the task, also here.
    beside.start(work, key,
                 [target = std::move(target), c = channel, v = *view, ink = color, owner = samples,
                  others = scratch_for(channel, key.w, key.h)](
                     const std::atomic<bool>& stop) mutable -> std::optional<Surface> {
                     SeriesDrawing series;
                     if (!series.draw(target.get(), c, v, ink, nullptr, &stop, true, &others))
                         return std::nullopt;
                     return std::move(target);
                 });
    return false;
}
