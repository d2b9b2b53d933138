#include "data/OriginalFormat.h"

#include "data/read_float.h"
#include "data/table_fields.h"

#include <algorithm>
#include <vector>

namespace {

bool original_number(std::string_view token) {
    if (token == "nan" || token == "NaN" || token == "NA") return true;
    const char* const last = token.data() + token.size();
    const FloatRead r = scan_float(token.data(), last);
    return r.status == ReadStatus::ok && r.end == last;
}

// Tokens apart by white space.
std::vector<std::string_view> tokens_of(const TextLine& line) {
    std::vector<std::string_view> tokens;
    for (const char* p = line.first; p != line.last;) {
        if (is_white_space(*p)) {
            ++p;
            continue;
        }
        const char* const start = p;
        while (p != line.last && !is_white_space(*p)) ++p;
        tokens.emplace_back(start, static_cast<std::size_t>(p - start));
    }
    return tokens;
}

bool is_sample(const TextLine& line) {
    const std::vector<std::string_view> tokens = tokens_of(line);
    return tokens.size() == 3 && std::all_of(tokens.begin(), tokens.end(), original_number);
}

class OriginalCursor final : public TextCursor {
public:
    explicit OriginalCursor(const ParseState& s) : state(s) {}
    std::unique_ptr<TextCursor> copy() const override {
        return std::make_unique<OriginalCursor>(*this);
    }
    PieceResult parse(const char* first, const char* last, bool final, SampleOutput& out) override {
        const ParseResult r = parse_original(first, last, final, state, out);
        return {r.end, r.stop, r.stop_line, 0, {}};
    }
    long long line() const override { return state.line; }
    long long skipped() const override { return state.skipped; }
    long long line_of_last_sample() const override { return state.sample_line; }
    bool in_header() const override { return state.in_header; }
    bool at_guessed_start() const override { return !state.in_header && state.numbers == 0; }
    bool continue_from(const TextCursor& before, double& shift) override {
        const auto& b = static_cast<const OriginalCursor&>(before);
        state.line += b.state.line;
        state.sample_line += b.state.line;
        state.skipped += b.state.skipped;
        shift = 0.0;
        return true;
    }

private:
    ParseState state;
};

} // namespace

OriginalFormat::OriginalFormat(bool header) : header(header) {
    described.format = Description::Format::original;
}

bool OriginalFormat::fits(std::string_view prefix, bool whole) {
    const std::vector<TextLine> lines = text_lines(prefix, whole);
    // Two names over rows of three numbers name the last two columns of a
    // table (R's write.table, pandas' to_string), not channels of a sample.
    if (!lines.empty() && lines.size() > 1) {
        const std::vector<std::string_view> names = tokens_of(lines[0]);
        if (names.size() == 2 && !original_number(names[0]) && !original_number(names[1]))
            return false;
        // A comment of three names names a table's columns (numpy's savetxt
        // writes "# t x y").
        if (names.size() == 4 && (names[0] == "#" || names[0] == "%") &&
            std::none_of(names.begin() + 1, names.end(), original_number))
            return false;
    }
    // A first line of three numbers or infinities is no header.
    bool headerless = false;
    if (!lines.empty()) {
        const std::vector<std::string_view> first = tokens_of(lines[0]);
        headerless =
            first.size() == 3 && std::all_of(first.begin(), first.end(), [](auto t) {
                return original_number(t) || is_infinity_word(t.data(), t.data() + t.size());
            });
        for (const std::string_view token : first)
            if (headerless && is_infinity_word(token.data(), token.data() + token.size()))
                return false;
    }
    bool first_line = true;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (!lines[i].counts) continue;
        const std::vector<std::string_view> tokens = tokens_of(lines[i]);
        // Without a header (Octave's save -ascii), an infinity makes a table,
        // which reads it as a missing value; the original format stops there.
        for (const std::string_view token : tokens)
            if (headerless && is_infinity_word(token.data(), token.data() + token.size()))
                return false;
        const bool last_of_text = whole && i + 1 == lines.size();
        if (tokens.size() != 3 && !(last_of_text && tokens.size() < 3 && !first_line)) return false;
        if (first_line && !std::all_of(tokens.begin(), tokens.end(), original_number)) return false;
        first_line = false;
    }
    return true;
}

bool OriginalFormat::starts_with_sample(std::string_view prefix, bool whole) {
    // A line alone may be a header of numbers: a sample must have others like it.
    const std::vector<TextLine> lines = text_lines(prefix, whole);
    const bool more = std::any_of(lines.begin() + std::min<std::size_t>(1, lines.size()),
                                  lines.end(), [](const TextLine& l) { return l.counts; });
    return !lines.empty() && is_sample(lines[0]) && more && fits(prefix, whole);
}

std::unique_ptr<TextCursor> OriginalFormat::start() const {
    ParseState s;
    s.in_header = header;
    return std::make_unique<OriginalCursor>(s);
}

std::unique_ptr<TextCursor> OriginalFormat::guessed_start() const {
    // Lines counted from 0 at the block's start, samples skipped from 0.
    ParseState s;
    s.in_header = false;
    s.line = 0;
    return std::make_unique<OriginalCursor>(s);
}
