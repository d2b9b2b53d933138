/*
 * Locates the font file, by a fixed name on Windows and by a fontconfig match elsewhere. The
 * cached accessor searches once, so an empty result also lasts for the whole process.
 */
#include "items/font_path.h"

#ifdef _WIN32
#include <cstdlib>
#else
#include <fontconfig/fontconfig.h>
#endif

const std::string& font_path() {
    static const std::string path = find_font_path();
    return path;
}

#ifdef _WIN32

std::string find_font_path() {
    // An unset SYSTEMROOT gives a path relative to the current drive's root,
    // which fails to open and is reported as it stands.
    std::string root;
    char* value = nullptr;
    size_t length = 0;
    if (_dupenv_s(&value, &length, "SYSTEMROOT") == 0 && value) root = value;
    // _dupenv_s allocates the copy; free accepts the null left for an unset variable.
    std::free(value);
    return root + "\\Fonts\\" + "verdana.ttf";
}

#else

std::string find_font_path() {
    std::string path;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(font_family));
    if (pattern) {
        // Both substitutions must precede FcFontMatch, which expects a completed pattern.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // Without the family installed, the best match can be another font.
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* file = nullptr;
            // `file` points into `match`, so it is copied before `match` is destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                path = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return path;
}

#endif
