/*
 * Wraps SDL's video surface and turns boxes with y up into SDL's rectangles with y down. Filling
 * changes the surface; the update calls bring it to the display.
 */
#include "window/Screen.h"

#include "window/display_connection.h"

namespace {
// 32 bits per pixel where the display allows, any other depth otherwise: the
// chart is drawn at 32 bits and converted when it is composed.
constexpr int color_depth = 32;
constexpr Uint32 video_flags = SDL_ANYFORMAT | SDL_RESIZABLE;
} // namespace

std::optional<Screen> Screen::open(int width, int height) {
    SDL_Surface* s = SDL_SetVideoMode(width, height, color_depth, video_flags);
    if (!s) return std::nullopt;
    return Screen(s);
}

bool Screen::resize(int width, int height) {
    // The earlier surface pointer is no longer valid after this, so callers must fetch surface()
    // again. On failure it is null, and width() and height() must not be called.
    screen = SDL_SetVideoMode(width, height, color_depth, video_flags);
    return screen != nullptr;
}

int Screen::input_fd() const {
    return display_connection_fd();
}

void Screen::set_caption(const std::string& caption) {
    SDL_WM_SetCaption(caption.c_str(), nullptr);
}

void Screen::fill(const Box& box, Uint32 rgb) {
    SDL_Rect r = sdl_rect(box, height());
    SDL_FillRect(screen, &r,
                 SDL_MapRGB(screen->format, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF));
}

void Screen::update_all() {
    // Four zeros mean the whole screen to SDL.
    SDL_UpdateRect(screen, 0, 0, 0, 0);
}

void Screen::update(const std::vector<Box>& boxes) {
    std::vector<SDL_Rect> rects;
    for (const Box& b : boxes) {
        // SDL_UpdateRects does no clipping itself: a box at x -5, 10 wide, must become x 0, 5
        // wide.
        const Box on = b.clipped(width(), height());
        if (!on.empty()) rects.push_back(sdl_rect(on, height()));
    }
    if (!rects.empty()) SDL_UpdateRects(screen, static_cast<int>(rects.size()), rects.data());
}
