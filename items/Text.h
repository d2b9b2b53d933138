#pragma once

#include "items/SDL_Item.h"

#include <functional>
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
    // The whole text, also where it is drawn shortened.
    const std::string& get_text() const { return text; }
    // Point size used from the next draw(); 14 unless set.
    void set_font_size(int size) { font_size = size; }
    int get_font_size() const { return font_size; }
    // From the next draw(), a text wider than `pixels` is drawn shortened to
    // fit (shortened_to_fit); 0, the default, for no limit.
    void set_max_width(int pixels) { max_width = pixels; }
    int get_max_width() const { return max_width; }
    // Whether the text drawn would be drawn otherwise under the limit set
    // now: it was shortened, or its surface is wider than the limit.
    [[nodiscard]] bool limit_changes_it() const;

    // Renders the text into a new surface that replaces (and frees) the old one.
    // Text that cannot be rendered (empty text, or no font: see items/Fonts.h)
    // leaves the item without a surface, which users then skip.
    void draw() override;
    // Hands the rendered surface over to the caller; the text has none after.
    [[nodiscard]] Surface take_surface() { return std::move(surface); }

private:
    std::string text;
    int font_size = 14;
    int max_width = 0;
    bool shortened = false; // by the last draw
};

// The ellipsis that ends a shortened text, "…" in UTF-8.
inline constexpr const char* ellipsis = "\xE2\x80\xA6";

// `text` itself where `width(text)` (pixels) is at most `max_width`;
// otherwise its longest start of whole UTF-8 characters, white space at its
// end left out, followed by an ellipsis, that fits; the ellipsis alone where
// no character fits with it, and "" where not even it fits. `width` grows
// with the text (a longer start is never narrower).
[[nodiscard]] std::string shortened_to_fit(const std::string& text, int max_width,
                                           const std::function<int(const std::string&)>& width);
