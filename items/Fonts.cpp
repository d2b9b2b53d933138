/*
 * Fonts are opened on first request and kept in one map keyed by point size, so drawing and
 * measuring at the same size share a handle. A failed open is not stored, so the next request
 * tries again. Pointers handed out by get() dangle after close_all().
 */
#include "items/Fonts.h"

#include "items/font_path.h"

#include <map>
#include <memory>

namespace {

struct FontCloser {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

std::map<int, std::unique_ptr<TTF_Font, FontCloser>>& open_fonts() {
    static std::map<int, std::unique_ptr<TTF_Font, FontCloser>> fonts;
    return fonts;
}

} // namespace

std::string Fonts::open(std::initializer_list<int> points) {
    // Stops at the first size that fails; sizes opened before it stay cached.
    for (int size : points)
        if (!get(size)) return font_path().empty() ? font_family : font_path();
    return "";
}

TTF_Font* Fonts::get(int points) {
    auto& fonts = open_fonts();
    auto found = fonts.find(points);
    if (found != fonts.end()) return found->second.get();
    const std::string& path = font_path();
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), points);
    if (font) fonts.emplace(points, std::unique_ptr<TTF_Font, FontCloser>(font));
    return font;
}

int Fonts::width_of(const std::string& text, int points) {
    int w = 0, h = 0;
    TTF_Font* font = get(points);
    if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

void Fonts::close_all() {
    open_fonts().clear();
}
