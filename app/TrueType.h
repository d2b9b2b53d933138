#pragma once

#include <string>

// SDL_ttf, started for as long as this lives: every font is closed and
// SDL_ttf shut down when it goes. Surfaces need no video, so the PNG export
// needs this alone.
class TrueType {
public:
    TrueType();
    ~TrueType();
    TrueType(const TrueType&) = delete;
    TrueType& operator=(const TrueType&) = delete;

    bool started() const { return ok; }
    // Opens the font at every size the chart writes in: "" when all opened,
    // otherwise the font that could not be (items/Fonts.h).
    [[nodiscard]] std::string open_chart_fonts() const;

private:
    bool ok;
};
