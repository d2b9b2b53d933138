/*
 * Turns a string into a rendered surface, cut to a pixel limit first where one is set. draw()
 * fetches the font and hands shortened_to_fit a callback that measures with SDL_ttf, so the search
 * itself needs no font. limit_changes_it() looks at what the last draw() left behind, against the
 * limit set now.
 */
#include "items/Text.h"

#include "items/Fonts.h"

#include <utility>
#include <vector>

Text::Text(std::string text) : text(std::move(text)) {}

void Text::draw() {
    TTF_Font* font = Fonts::get(font_size);
    const SDL_Color foreground{static_cast<Uint8>(color >> 16 & 0xFF),
                               static_cast<Uint8>(color >> 8 & 0xFF),
                               static_cast<Uint8>(color & 0xFF), 0};
    const SDL_Color background{0, 0, 0, 0};
    std::string shown;
    if (font && max_width > 0) {
        const auto width = [font](const std::string& t) {
            int w = 0, h = 0;
            // A failed measurement counts as width 0, so the text then passes as fitting and is
            // drawn whole.
            return TTF_SizeUTF8(font, t.c_str(), &w, &h) == 0 ? w : 0;
        };
        shown = shortened_to_fit(text, max_width, width);
    }
    const std::string& drawn = font && max_width > 0 ? shown : text;
    shortened = drawn.size() != text.size();
    surface = Surface::owned(
        font && !drawn.empty() ? TTF_RenderUTF8_Shaded(font, drawn.c_str(), foreground, background)
                               : nullptr);
}

bool Text::limit_changes_it() const {
    return shortened || (surface && max_width > 0 && surface.get()->w > max_width);
}

std::string shortened_to_fit(const std::string& text, int max_width,
                             const std::function<int(const std::string&)>& width) {
    if (width(text) <= max_width) return text;
    // Where each character begins: bytes that do not continue one.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    auto with_ellipsis = [&](std::size_t characters) {
        std::string start =
            text.substr(0, characters < starts.size() ? starts[characters] : text.size());
        // For a start that is all blanks, npos + 1 wraps to 0 and everything is erased, leaving
        // the ellipsis alone.
        start.erase(start.find_last_not_of(" \t") + 1);
        return start + ellipsis;
    };
    // The most characters that fit, between `fits` (that many fit) and `fails`.
    std::size_t fits = 0, fails = starts.size();
    if (width(with_ellipsis(0)) > max_width) return "";
    // With five characters of which three fit, mid runs 2, 3, 4 and ends at fits = 3, fails = 4.
    while (fails - fits > 1) {
        const std::size_t mid = fits + (fails - fits) / 2;
        if (width(with_ellipsis(mid)) <= max_width)
            fits = mid;
        else
            fails = mid;
    }
    return with_ellipsis(fits);
}
