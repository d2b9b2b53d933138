#pragma once

#include <string>

// The family every text of the chart is set in.
inline constexpr const char* font_family = "Verdana";

// The font file for `font_family`, looked up on the first call and kept for the
// rest of the process. Empty when no file was found.
[[nodiscard]] const std::string& font_path();

// The same lookup without the cache: on Windows "%SYSTEMROOT%\Fonts\verdana.ttf",
// elsewhere the file fontconfig names as the best match for the family (the
// configuration is loaded afresh, so FONTCONFIG_FILE is read at every call).
[[nodiscard]] std::string find_font_path();
