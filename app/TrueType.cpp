/*
 * Ties SDL_ttf to the object's lifetime: fonts are closed before TTF_Quit, since they need the
 * library still running, and a failed start leaves nothing to undo.
 */
#include "app/TrueType.h"

#include "app/Console.h"
#include "chart/geometry.h"
#include "items/Fonts.h"

#include <SDL_ttf.h>

TrueType::TrueType() : ok(TTF_Init() == 0) {}

TrueType::~TrueType() {
    if (!ok) return;
    Fonts::close_all();
    TTF_Quit();
}

bool TrueType::ready_for_chart(Console& console) const {
    if (!ok) {
        console.setup_failed(Console::Setup::ttf, SDL_GetError());
        return false;
    }
    using G = Geometry;
    const std::string missing = Fonts::open({G::label_points, G::title_points, G::legend_points,
                                             G::readout_points, G::progress_points});
    // An empty string means every size opened; otherwise it goes into the failure message.
    if (!missing.empty()) {
        console.font_failed(missing);
        return false;
    }
    return true;
}
