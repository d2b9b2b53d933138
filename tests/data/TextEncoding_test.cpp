#include "data/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = TextEncoding::Kind;

// The encoding decided from the start of a text.
TEST(TextEncoding, TellsFromTheStart) {
    using namespace std::string_literals;
    const struct {
        std::string start;
        Kind kind;
        std::size_t mark;
        bool carriage_returns;
    } cases[] = {
        {"t,a\n0,1\n", Kind::utf8, 0, false},
        {"t,a\r\n0,1\r\n", Kind::utf8, 0, false},
        {"\xEF\xBB\xBFt,a\n0,1\n", Kind::utf8, 3, false},
        {"\xEF\xBB\xBF", Kind::utf8, 3, false},
        {"\xEF\xBBt,a\n", Kind::utf8, 0, false},
        // Carriage returns alone: none is followed by a line feed anywhere.
        {"t,a\r0,1\r1,2\r", Kind::utf8, 0, true},
        {"\xEF\xBB\xBFt,a\r0,1", Kind::utf8, 3, true},
        {"t,a\r0,1\r\n1,2\r\n", Kind::utf8, 0, false},
        {"t,a\r0,1\n", Kind::utf8, 0, false},
        // UTF-16, with its mark or without.
        {"\xFF\xFEt\0,\0a\0"s, Kind::utf16le, 0, false},
        {"\xFE\xFF\0t\0,\0a"s, Kind::utf16be, 0, false},
        {"t\0,\0a\0\n\0000\0,\0001\0\n\0"s, Kind::utf16le, 0, false},
        {"\0t\0,\0a\0\n\0000\0,\0001\0\n"s, Kind::utf16be, 0, false},
        // A few NULs in a text are no UTF-16.
        {"t,a\n0,1\0\n1,2\n3,4\n"s, Kind::utf8, 0, false},
        {"", Kind::utf8, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.start));
        const TextEncoding e = TextEncoding::of(c.start);
        EXPECT_EQ(e.kind(), c.kind);
        EXPECT_EQ(e.utf16(), c.kind != Kind::utf8);
        EXPECT_EQ(e.mark_bytes(), c.mark);
        EXPECT_EQ(e.carriage_returns_end_lines(), c.carriage_returns);
    }
}

// Carriage returns become line feeds in place, where they end lines only.
TEST(TextEncoding, TranslatesCarriageReturnsInPlace) {
    std::string text = "t,a\r0,1\r\r1,2";
    TextEncoding::of(text).translate(text.data(), text.size());
    EXPECT_EQ(text, "t,a\n0,1\n\n1,2");
    std::string crlf = "t,a\r\n0,1\r\n";
    TextEncoding::of(crlf).translate(crlf.data(), crlf.size());
    EXPECT_EQ(crlf, "t,a\r\n0,1\r\n");
}

} // namespace
