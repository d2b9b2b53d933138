#pragma once

#include <string>

class Console;

// SDL_ttf, started for as long as this lives: every font is closed and
// SDL_ttf shut down when it goes. Surfaces need no video, so the PNG export
// needs this alone.
class TrueType {
public:
    TrueType();
    ~TrueType();
    TrueType(const TrueType&) = delete;
    TrueType& operator=(const TrueType&) = delete;

    // Started, with the font open at every size the chart writes in; false
    // after saying on the console what failed.
    [[nodiscard]] bool ready_for_chart(Console& console) const;

private:
    bool ok;
};
