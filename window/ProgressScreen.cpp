/*
 * Paints the reading progress straight onto the screen and decides when a repaint is due. The
 * window's loop offers every turn to tick(), which mostly returns at once, and takes from
 * next_in() how long it may sleep; both apply the same two waits, so they must change together.
 * The first painting clears and sends the whole screen, later ones only the strip of bar and
 * caption. drawing() then paints over that same strip, so both must work out its place alike.
 */
#include "window/ProgressScreen.h"

#include "chart/geometry.h"
#include "items/Text.h"
#include "items/raster.h"

#include <algorithm>
#include <cstdio>

namespace {

using G = Geometry;

// Mega- or gigabytes with one decimal.
std::string byte_count(std::uint64_t bytes) {
    char text[32];
    // Decimal units, switched before rounding: 999,999,999 bytes give "1000.0 MB", one byte more
    // gives "1.0 GB".
    if (bytes >= 1'000'000'000)
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
    else
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

} // namespace

void ProgressScreen::tick(Screen& screen, Uint32 now, const std::string& file, std::uint64_t done,
                          std::uint64_t size) {
    // Both waits must be over: with a start at tick 1000, 1249 draws nothing, 1250 draws, and the
    // next drawing comes at 1350 or later.
    if (now - started < after_ms || now - drawn < every_ms) return;
    draw(screen, file, done, size);
    drawn = now;
}

Uint32 ProgressScreen::next_in(Uint32 now) const {
    // Ticks wrap after 49 days: differences stay right across it.
    const Uint32 since_start = now - started, since_drawn = now - drawn;
    const Uint32 to_start = since_start < after_ms ? after_ms - since_start : 0;
    const Uint32 to_frame = since_drawn < every_ms ? every_ms - since_drawn : 0;
    // The longer wait counts, as tick() needs both: 200 ms after the start with no recent drawing,
    // this gives max(50, 0) = 50.
    return std::max(to_start, to_frame);
}

void ProgressScreen::draw(Screen& screen, const std::string& file, std::uint64_t done,
                          std::uint64_t size) {
    const int width = screen.width(), height = screen.height();
    const int bar_w = std::min(G::progress_bar_width, width - 2 * G::progress_bar_margin);
    const int bar_h = G::progress_bar_height;
    // y is the bar's lower edge, as boxes count upwards; the caption hangs below it.
    const int x = (width - bar_w) / 2, y = height / 2;
    if (!shown) screen.fill({0, 0, width, height}, Palette::background);
    // The bar and the strip of its line, under it.
    const Box area{0, y - G::progress_text_height - G::progress_text_gap, width,
                   bar_h + G::progress_text_height + G::progress_text_gap};
    // Captions differ in width and the block moves, so the old ones must be wiped each time.
    screen.fill(area, Palette::background);
    screen.fill({x, y, bar_w, bar_h}, Palette::progress_frame);
    const int frame = G::progress_frame, inset = G::progress_fill_inset;
    screen.fill({x + frame, y + frame, bar_w - 2 * frame, bar_h - 2 * frame}, Palette::background);
    std::string text = "Reading " + file + ": " + byte_count(done);
    if (size > 0) {
        // Capped so that more bytes than `size` cannot push the fill out of its frame.
        const double part = std::min(1.0, static_cast<double>(done) / static_cast<double>(size));
        screen.fill(
            {x + inset, y + inset, static_cast<int>((bar_w - 2 * inset) * part), bar_h - 2 * inset},
            Palette::plot_a);
        text += " (" + std::to_string(static_cast<int>(part * 100)) + " %)";
    } else {
        // Size unknown: a block that moves along as bytes come in.
        const int block = bar_w / G::progress_block_part;
        // One pixel per million bytes, starting again at the left: with 240 pixels of room, 250 MB
        // stand at 10. The remainder is taken in 64 bits, before the narrowing to int.
        const int at = static_cast<int>((done / 1'000'000) %
                                        static_cast<std::uint64_t>(bar_w - 2 * inset - block));
        screen.fill({x + inset + at, y + inset, block, bar_h - 2 * inset}, Palette::plot_a);
    }
    Text caption(text);
    caption.set_font_size(G::progress_points);
    caption.draw();
    if (SDL_Surface* s = caption.get_surface())
        blit_surface((width - s->w) / 2, y - s->h - G::progress_text_gap, s, screen.surface());
    // `shown` still tells of the drawing before this one, so it is set only afterwards.
    if (shown)
        screen.update({area});
    else
        screen.update_all();
    shown = true;
}

void ProgressScreen::drawing(Screen& screen, const std::string& file) {
    if (drawing_shown) return;
    drawing_shown = true;
    // Only the strip of the bar and its line, where the bar was: filling and
    // sending a whole screen of 16383 × 16383 pixels would hold up the
    // window for seconds.
    const int width = screen.width(), height = screen.height();
    const int y = height / 2;
    const Box area{0, y - G::progress_text_height - G::progress_text_gap, width,
                   G::progress_bar_height + G::progress_text_height + G::progress_text_gap};
    // This also wipes the bar that tick() left.
    screen.fill(area, Palette::background);
    Text caption("Drawing " + file + "...");
    caption.set_font_size(G::progress_points);
    caption.draw();
    if (SDL_Surface* s = caption.get_surface())
        blit_surface((width - s->w) / 2, y - s->h - G::progress_text_gap, s, screen.surface());
    screen.update({area});
}
