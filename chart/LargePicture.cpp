#include "chart/LargePicture.h"

#include "chart/SeriesDrawing.h"

#include <tuple>

LargePicture::Key LargePicture::key_of(const Wanted& w) {
    return {w.view.time().span(), w.view.value().span(), w.view_b.value().span(),
            w.view.logarithmic(), w.view.width(),        w.view.height(),
            w.data.generation(),  w.data.size(),         w.series};
}

std::optional<Surface> LargePicture::take(const Wanted& wanted, BackgroundWork& work) {
    Key key = key_of(wanted);
    if (auto ended = beside.take(); ended && ended->key == key) {
        if (ended->result) return std::move(*ended->result);
        if (ended->failed) failed = key;
    }
    if (failed && *failed == key) return Surface{};
    if (beside.running_for(key)) return std::nullopt;
    Surface target = Surface::drawing_area(wanted.view.width(), wanted.view.height());
    if (!target) return Surface{}; // no memory for it
    SDL_SetColorKey(target.get(), 0, 0);
    std::vector<std::tuple<Channel, Uint32, View>> series;
    for (const auto& [channel, ink] : wanted.series)
        series.push_back(
            {wanted.data.channel(channel), ink, channel == 1 ? wanted.view_b : wanted.view});
    // Surfaces for the drawing's other cores, made here on the owner's
    // thread and let go of with the task, also here.
    std::vector<Surface> others =
        wanted.series.empty()
            ? std::vector<Surface>{}
            : scratch_for(wanted.data.channel(0), wanted.view.width(), wanted.view.height());
    // A drawing that no longer serves is stopped by this one.
    beside.start(
        work, std::move(key),
        [target = std::move(target), series = std::move(series), data = wanted.data,
         others =
             std::move(others)](const std::atomic<bool>& stop) mutable -> std::optional<Surface> {
            SeriesDrawing drawing;
            for (const auto& [channel, ink, view] : series) {
                // A new drawing area is black already: nothing to clear.
                if (!drawing.draw(target.get(), channel, view, ink, nullptr, &stop, false, &others))
                    return std::nullopt;
            }
            return std::move(target);
        });
    return std::nullopt;
}
