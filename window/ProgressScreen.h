#pragma once

#include "window/Screen.h"

#include <SDL.h>

#include <cstdint>
#include <string>

// What the window shows while the file is first read, when that takes long:
// a bar and the line "Reading F: 1.2 GB (45 %)", brought up to date a few
// times a second. For a pipe, whose size is unknown, a block moves along the
// bar as bytes come in. The screen is cleared once; then only the bar and its
// line are updated, leaving the processors to the reading. Once the file is
// read and its first chart is still being drawn, the line
// "Drawing F..." alone, without a bar, drawn once.
class ProgressScreen {
public:
    static constexpr Uint32 after_ms = 250; // loads shorter than this show no bar
    static constexpr Uint32 every_ms = 100;

    // Reading started at SDL tick `started`.
    explicit ProgressScreen(Uint32 started) : started(started) {}

    // Draws the progress at tick `now` where it is due: `done` bytes of
    // `size` (0 when unknown) of `file`.
    void tick(Screen& screen, Uint32 now, const std::string& file, std::uint64_t done,
              std::uint64_t size);
    // Milliseconds from tick `now` until the next drawing is due (0: it is).
    [[nodiscard]] Uint32 next_in(Uint32 now) const;
    // The screen is new: clear it at the next drawing.
    void screen_changed() {
        shown = false;
        drawing_shown = false;
    }
    // Shows that the first chart of `file` is being drawn, unless it does.
    void drawing(Screen& screen, const std::string& file);

private:
    void draw(Screen& screen, const std::string& file, std::uint64_t done, std::uint64_t size);

    Uint32 started;
    Uint32 drawn = 0;
    bool shown = false;         // the screen was cleared for the bar
    bool drawing_shown = false; // the screen says that the first chart is drawn
};
