#include "data/TextEncoding.h"

#include <algorithm>
#include <cstring>

namespace {

// Of the first pairs of bytes, how many have a NUL at `at` (0 or 1) and none
// at the other: ASCII text in UTF-16 without its byte order mark.
std::size_t pairs_with_nul_at(std::string_view start, std::size_t at) {
    std::size_t n = 0;
    const std::size_t pairs = std::min<std::size_t>(start.size(), 4096) / 2;
    for (std::size_t i = 0; i < pairs; ++i)
        n += start[2 * i + at] == '\0' && start[2 * i + 1 - at] != '\0';
    return n;
}

} // namespace

TextEncoding TextEncoding::of(std::string_view start) {
    TextEncoding e;
    const auto starts_with = [start](std::string_view mark) {
        return start.substr(0, mark.size()) == mark;
    };
    if (starts_with("\xFF\xFE")) {
        e.form = Kind::utf16le;
        return e;
    }
    if (starts_with("\xFE\xFF")) {
        e.form = Kind::utf16be;
        return e;
    }
    // Without a mark: nine in ten pairs of bytes an ASCII character and a NUL.
    const std::size_t pairs = std::min<std::size_t>(start.size(), 4096) / 2;
    if (pairs >= 4) {
        if (10 * pairs_with_nul_at(start, 1) >= 9 * pairs) e.form = Kind::utf16le;
        if (10 * pairs_with_nul_at(start, 0) >= 9 * pairs) e.form = Kind::utf16be;
        if (e.utf16()) return e;
    }
    if (starts_with("\xEF\xBB\xBF")) e.mark = 3;
    e.carriage_returns =
        start.find('\r') != std::string_view::npos && start.find('\n') == std::string_view::npos;
    return e;
}

void TextEncoding::translate(char* text, std::size_t n) const {
    if (!carriage_returns) return;
    for (char* p = text; (p = static_cast<char*>(std::memchr(p, '\r', text + n - p)));) *p++ = '\n';
}
