/*
 * Each draw renders the text afresh with a font from the shared cache and replaces the item's
 * surface.
 */
#include "items/Text.h"

#include "items/Fonts.h"

#include <utility>

Text::Text(std::string text) : text(std::move(text)) {}

void Text::draw() {
    TTF_Font* font = Fonts::get(font_size);
    // 0xFF8000 splits into red 255, green 128, blue 0.
    const SDL_Color foreground{static_cast<Uint8>(color >> 16 & 0xFF),
                               static_cast<Uint8>(color >> 8 & 0xFF),
                               static_cast<Uint8>(color & 0xFF), 0};
    const SDL_Color background{0, 0, 0, 0};
    surface = Surface::owned(
        font ? TTF_RenderUTF8_Shaded(font, text.c_str(), foreground, background) : nullptr);
}
