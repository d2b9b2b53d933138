#pragma once

#include "items/SDL_Item.h"

#include <SDL_ttf.h>

#include <memory>
#include <string>

// One line of text, rendered anti-aliased in the item's colour on an opaque
// black box. The rendered surface is the text's size and has no colour key, so
// the whole box is copied when it is blitted. The font is opened and closed
// within every draw().
class Text : public SDL_Item {
public:
    Text() = default;
    explicit Text(std::string text);

    // Point size used from the next draw(); 14 unless set.
    void set_font_size(int size) { font_size = size; }
    int get_font_size() const { return font_size; }

    // Renders the text into a new surface that replaces (and frees) the old one.
    // A font that cannot be opened ends the process with exit code 1; text that
    // cannot be rendered (empty text, for one) is reported and leaves the item
    // without a surface, which users then skip.
    void draw() override;

private:
    struct FontCloser {
        void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
    };

    std::string text;
    std::unique_ptr<TTF_Font, FontCloser> font; // open only while draw() runs
    int font_size = 14;
};
