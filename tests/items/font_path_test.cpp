/*
 * Checks that find_font_path names a font SDL_ttf can open and gives an empty string when nothing
 * matches, and that font_path keeps its first answer. Two tests switch fontconfig's configuration
 * through ScopedEnv. It puts the old value back even when an assertion returns early.
 */
#include "items/font_path.h"

#include "support/surfaces.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name(name) {
        if (const char* old = std::getenv(name)) saved = old, had = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had)
            setenv(name, saved.c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    std::string saved;
    // Tells a variable that was set to an empty string from one not set, which the destructor must
    // unset.
    bool had = false;
};

TEST(FontPath, NamesAFontFileThatOpens) {
    const std::string path = find_font_path();
    ASSERT_FALSE(path.empty());
    TTF_Font* font = TTF_OpenFont(path.c_str(), 14);
    EXPECT_NE(font, nullptr) << path;
    if (font) TTF_CloseFont(font);
}

TEST(FontPath, EmptyWhenNoFontMatches) {
    ScopedEnv env("FONTCONFIG_FILE", fixture("text_no_fonts.conf"));
    EXPECT_EQ(find_font_path(), "");
}

TEST(FontPath, LookedUpOncePerProcess) {
    const std::string first = font_path();
    ASSERT_FALSE(first.empty());
    ScopedEnv env("FONTCONFIG_FILE", fixture("text_no_fonts.conf"));
    EXPECT_EQ(font_path(), first);
}

} // namespace
