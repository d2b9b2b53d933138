#include "chart/LargePicture.h"

#include "chart/SeriesDrawing.h"

#include <new>

LargePicture::Key LargePicture::key_of(const Wanted& w) {
    return {w.view.time().span(), w.view.value().span(), w.view.width(), w.view.height(),
            w.data.generation(),  w.data.size(),         w.series};
}

bool LargePicture::shows(const Wanted& wanted) const {
    return shown && *shown == key_of(wanted);
}

std::optional<Surface> LargePicture::take(const Wanted& wanted, Painter& painter) {
    const Key key = key_of(wanted);
    if (job) {
        if (!job->done.load(std::memory_order_acquire)) {
            if (!(job->key == key)) job->stop = true;
            return std::nullopt;
        }
        std::shared_ptr<Job> ended = std::move(job);
        // Taken when whole; also when memory ran out, which no new try mends.
        if (ended->key == key && (ended->finished || !ended->stop)) {
            shown = key;
            return std::move(ended->target);
        }
    }
    auto next = std::make_shared<Job>();
    next->key = key;
    next->view = wanted.view;
    for (const auto& [channel, ink] : wanted.series)
        next->series.push_back({wanted.data.channel(channel), ink});
    next->target = Surface::drawing_area(wanted.view.width(), wanted.view.height());
    if (!next->target) return Surface{}; // no memory for it
    SDL_SetColorKey(next->target.get(), 0, 0);
    job = next;
    painter.run([next] {
        try {
            bool whole = true;
            bool clear = true;
            for (const auto& [channel, ink] : next->series) {
                SeriesDrawing drawing;
                whole = whole && drawing.draw(next->target.get(), channel, next->view, ink, nullptr,
                                              &next->stop, clear);
                clear = false;
            }
            next->finished = whole;
        } catch (const std::bad_alloc&) {
            next->finished = false;
        }
        next->done.store(true, std::memory_order_release);
    });
    return std::nullopt;
}

void LargePicture::stop() {
    if (job) job->stop = true;
}
