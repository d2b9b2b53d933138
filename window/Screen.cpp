#include "window/Screen.h"

#include "window/display_connection.h"

#include <cstring>

namespace {
// 32 bits per pixel where the display allows, any other depth otherwise: the
// chart is drawn at 32 bits and converted when it is composed.
constexpr int color_depth = 32;
constexpr Uint32 video_flags = SDL_ANYFORMAT | SDL_RESIZABLE;

// The compatibility layer's frame is 1000 / the display's refresh rate in
// milliseconds, or 15 where it is not known; an update held back is shown by
// a pump at most a frame after it. Pumps a 60 Hz frame apart, three times,
// cover rates down to 20 Hz.
constexpr Uint32 frame_ms = 17;
constexpr int frames_to_check = 3;

// The compatibility layer calls itself 1.2.50 and up; SDL 1.2 itself stopped at 1.2.15.
bool layer_holds_parts_back() {
    const SDL_version* v = SDL_Linked_Version();
    return v->major == 1 && v->minor == 2 && v->patch >= 50;
}
} // namespace

Screen::Screen(SDL_Surface* s) : screen(s), holds_parts_back(layer_holds_parts_back()) {}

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
    SDL_UpdateRect(screen, 0, 0, 0, 0);
    parts_updated = false; // the whole screen is shown at once, parts before it too
}

void Screen::update(const std::vector<Box>& boxes) {
    std::vector<SDL_Rect> rects;
    for (const Box& b : boxes) {
        const Box on = b.clipped(width(), height());
        if (!on.empty()) rects.push_back(sdl_rect(on, height()));
    }
    if (rects.empty()) return;
    SDL_UpdateRects(screen, static_cast<int>(rects.size()), rects.data());
    if (!holds_parts_back) return;
    parts_updated = true;
    parts_updated_at = SDL_GetTicks();
}

bool Screen::may_leave_to_display() const {
    char driver[32] = "";
    if (!screen || !SDL_VideoDriverName(driver, sizeof driver) || std::strcmp(driver, "x11") != 0)
        return false;
    return static_cast<std::size_t>(screen->pitch) * static_cast<std::size_t>(screen->h) >=
           leave_bytes;
}

int Screen::show_in(Uint32 now) const {
    if (!parts_updated) return -1;
    const Uint32 since = now - parts_updated_at;
    if (since >= frames_to_check * frame_ms) return -1;
    return static_cast<int>(frame_ms - since % frame_ms);
}
