#pragma once

#include <cstddef>
#include <string_view>

// How the bytes of a measurement text are to be read, decided once from its
// start: past a UTF-8 byte order mark, with carriage returns alone as line
// ends (old Mac files), or not at all, as UTF-16, which tables here are never
// read as. The block reader (data/BlockReader.h) reads the text so: the
// parsers see UTF-8 lines that end at a line feed.
class TextEncoding {
public:
    enum class Kind {
        utf8,    // or ASCII, Latin-1: any text of bytes
        utf16le, // with or without its byte order mark
        utf16be
    };

    // The encoding of a text that starts with `start` (all of the text when
    // it is shorter). Carriage returns are line ends where the start has at
    // least one and no line feed at all.
    [[nodiscard]] static TextEncoding of(std::string_view start);

    Kind kind() const { return form; }
    bool utf16() const { return form != Kind::utf8; }
    // Bytes of a byte order mark at the start, passed over: 0 or 3.
    std::size_t mark_bytes() const { return mark; }
    bool carriage_returns_end_lines() const { return carriage_returns; }

    // Makes every carriage return of [text, text + n) a line feed, where
    // they end lines: the text keeps its length, and so its offsets.
    void translate(char* text, std::size_t n) const;

private:
    Kind form = Kind::utf8;
    std::size_t mark = 0;
    bool carriage_returns = false;
};
