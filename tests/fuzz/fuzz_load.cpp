// Fuzzes the measurement text parser on its own, fast: on every input it must
// read exactly what a float stream reads by the same rules, stop where the
// stream stops and name the same line, whether it gets the text whole or in
// two pieces with little room for samples.
#include "data/OriginalParser.h"
#include "support/measurement_reference.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Parses `text` in two pieces cut at `cut` (the whole text when cut is its
// size), each in a buffer of its own, with room for `room` (> 0) more samples
// at each call, as a file reader calls parse_original.
ReferenceRead parse(const std::string& text, std::size_t cut, std::size_t room) {
    const std::size_t most = text.size() / 2 + 2;
    ReferenceRead r{std::vector<double>(most), std::vector<float>(most), std::vector<float>(most),
                    ParseStop::none, 0};
    SampleOutput out{r.times.data(), r.first.data(), r.second.data(), 0, 0};
    ParseState state;
    std::size_t begin = 0, end_of_piece = cut;
    for (int calls = 0;; ++calls) {
        if (calls > 1000000) std::abort();
        const bool final = end_of_piece == text.size();
        const std::size_t length = end_of_piece - begin;
        const std::unique_ptr<char[]> piece(new char[length]);
        std::memcpy(piece.get(), text.data() + begin, length);
        out.capacity = std::min(most, out.size + room);
        const ParseResult result =
            parse_original(piece.get(), piece.get() + length, final, state, out);
        r.stop = result.stop;
        r.stop_line = result.stop_line;
        if (result.stop != ParseStop::none) break;
        const std::size_t end = begin + (result.end - piece.get());
        if (end == end_of_piece) {
            if (final) break;
            end_of_piece = text.size();
        } else if (out.size != out.capacity) {
            end_of_piece = text.size(); // a token left for the next piece
        }
        begin = end;
    }
    r.skipped = state.skipped;
    r.times.resize(out.size);
    r.first.resize(out.size);
    r.second.resize(out.size);
    return r;
}

void expect_same(const ReferenceRead& got, const ReferenceRead& expected, const char* how) {
    const std::string d = difference(got, expected);
    if (!d.empty()) {
        std::fprintf(stderr, "parser (%s) and %s differ: %s\n", how, "stream", d.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ReferenceRead expected = stream_read(text);
    expect_same(parse(text, text.size(), text.size() + 1), expected, "whole");
    // The cut and the room from a hash of the text, so that a finding repeats.
    std::uint64_t hash = 1469598103934665603ull;
    for (const std::uint8_t c : text) hash = (hash ^ c) * 1099511628211ull;
    expect_same(parse(text, hash % (size + 1), 1 + (hash >> 32) % 3), expected, "in two pieces");
    return 0;
}
