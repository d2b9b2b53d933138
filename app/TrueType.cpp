#include "app/TrueType.h"

#include "chart/geometry.h"
#include "items/Fonts.h"

#include <SDL_ttf.h>

TrueType::TrueType() : ok(TTF_Init() == 0) {}

TrueType::~TrueType() {
    if (!ok) return;
    Fonts::close_all();
    TTF_Quit();
}

std::string TrueType::open_chart_fonts() const {
    using G = Geometry;
    return Fonts::open({G::label_points, G::title_points, G::legend_points, G::readout_points,
                        G::progress_points});
}
