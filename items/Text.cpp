#include "items/Text.h"

#include "items/font_path.h"

#include <cstdlib>
#include <iostream>
#include <utility>

Text::Text(std::string text) : text(std::move(text)) {}

void Text::draw() {
    const std::string& path = font_path();
    if (!font && !path.empty()) font.reset(TTF_OpenFont(path.c_str(), font_size));
    if (!font) {
        std::cout << "Failed to open font: " << (path.empty() ? font_family : path) << "!"
                  << std::endl;
        std::exit(1);
    }

    const SDL_Color foreground{static_cast<Uint8>(color >> 16 & 0xFF),
                               static_cast<Uint8>(color >> 8 & 0xFF),
                               static_cast<Uint8>(color & 0xFF), 0};
    const SDL_Color background{0, 0, 0, 0};
    surface =
        Surface::owned(TTF_RenderText_Shaded(font.get(), text.c_str(), foreground, background));
    if (!surface) std::cout << "Could not render text: " << SDL_GetError() << std::endl;

    font.reset();
}
