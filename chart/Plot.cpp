#include "chart/Plot.h"

#include <new>
#include <utility>

namespace {
// Drawing here costs little where the samples' times never go back (a few
// samples per column through the index) or the samples are few, and the
// surface is no larger than quick_area; else it goes to the painter.
constexpr std::size_t quick_samples = 20000;
} // namespace

Plot::~Plot() {
    stop_drawing();
}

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

void Plot::draw() {
    fit_surface();
    SDL_Surface* s = surface.get();
    if (!s) return;
    const Key key = key_now();
    if (has_drawing && key == drawn) return;
    drawn = key;
    has_drawing = true;
    if (view) drawing.draw(s, channel, *view, color, columns);
}

bool Plot::draw_with(Painter& painter) {
    fit_surface();
    if (!surface) return true;
    const Key key = key_now();
    if (has_drawing && key == drawn) return true;
    if (job) {
        if (!job->done.load(std::memory_order_acquire)) {
            // Stop a drawing that no longer serves; this is asked again when it ends.
            if (!(job->key == key)) job->stop = true;
            return false;
        }
        std::shared_ptr<Job> ended = std::move(job);
        // Taken when whole; also when memory ran out, which no new try mends.
        if (ended->key == key && (ended->finished || !ended->stop)) {
            spare = std::exchange(surface, std::move(ended->target));
            drawn = key;
            has_drawing = true;
            return true;
        }
        if (!spare) spare = std::move(ended->target);
    }
    if (quick(key) || !view) {
        draw();
        return true;
    }
    auto next = std::make_shared<Job>();
    next->key = key;
    next->channel = channel;
    next->view = *view;
    if (spare && spare.get()->w == key.w && spare.get()->h == key.h)
        next->target = std::move(spare);
    else
        next->target = Surface::drawing_area(key.w, key.h);
    if (!next->target) return true; // no memory for it: the last drawing stays
    SDL_SetColorKey(next->target.get(), SDL_SRCCOLORKEY, 0);
    job = next;
    const Uint32 ink = color;
    painter.run([next, ink] {
        try {
            next->finished = next->drawing.draw(next->target.get(), next->channel, next->view, ink,
                                                nullptr, &next->stop);
        } catch (const std::bad_alloc&) {
            next->finished = false; // the last drawing stays
        }
        next->done.store(true, std::memory_order_release);
    });
    return false;
}

void Plot::stop_drawing() {
    if (job) job->stop = true;
}
