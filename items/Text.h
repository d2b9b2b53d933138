#pragma once

#include "items/SDL_Item.h"

#include <string>
#include <utility>

// One line of text in UTF-8, rendered anti-aliased in the item's colour on an
// opaque black box. The rendered surface is the text's size and has no colour key, so
// the whole box is copied when it is blitted.
class Text final : public SDL_Item {
public:
    Text() = default;
    explicit Text(std::string text);

    void set_text(std::string t) { text = std::move(t); }
    const std::string& get_text() const { return text; }
    // Point size used from the next draw(); 14 unless set.
    void set_font_size(int size) { font_size = size; }
    int get_font_size() const { return font_size; }

    // Renders the text into a new surface that replaces (and frees) the old one.
    // Text that cannot be rendered (empty text, or no font: see items/Fonts.h)
    // leaves the item without a surface, which users then skip.
    void draw() override;
    // Hands the rendered surface over to the caller; the text has none after.
    [[nodiscard]] Surface take_surface() { return std::move(surface); }

private:
    std::string text;
    int font_size = 14;
};
