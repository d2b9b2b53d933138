#include "data/MeasurementFile.h"

#include "data/huge_pages.h"
#include "data/read_float.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include <sys/mman.h>
#include <sys/stat.h>

namespace {

constexpr std::size_t default_block_bytes = std::size_t{1} << 20;

// Samples read before the sample vectors are sized for the whole text.
constexpr std::size_t samples_before_estimate = 4096;

// Line feeds per byte of a text of `size` bytes, counted in windows spread
// evenly over it; `read_window(offset, length)` gives the window's bytes as a
// string_view (empty on failure). 0 when the text is too short to need it.
template <class ReadWindow> double line_feeds_per_byte(std::size_t size, ReadWindow read_window) {
    constexpr std::size_t windows = 16, window_bytes = std::size_t{1} << 16;
    if (size < 4 * windows * window_bytes) return 0.0;
    std::size_t line_feeds = 0, counted = 0;
    for (std::size_t i = 0; i < windows; ++i) {
        const std::string_view window =
            read_window((size - window_bytes) / (windows - 1) * i, window_bytes);
        line_feeds += std::count(window.begin(), window.end(), '\n');
        counted += window.size();
    }
    return counted ? static_cast<double>(line_feeds) / static_cast<double>(counted) : 0.0;
}

// Parses a measurement text handed over in consecutive pieces, so that a file
// can be read a block at a time. Lines are counted from 1, the header.
class MeasurementParser {
public:
    // `size_hint`: the expected length of the whole text in bytes, 0 if unknown;
    // `line_feed_density`: line feeds per byte over the whole text, 0 if
    // unknown. Both only serve to size the sample vectors.
    MeasurementParser(std::size_t size_hint, double line_feed_density)
        : size_hint(size_hint), line_feed_density(line_feed_density) {
        const std::size_t most_samples = size_hint / 6 + 1; // "0 0 0\n" per sample
        reserve(std::min(samples_before_estimate, most_samples));
    }

    // Parses [first, last), the text that follows what earlier calls took.
    // Unless `final`, a number that runs up to `last` may go on in the next
    // piece: it is left untaken, and the result points at it, to be handed
    // over again at the start of the next piece. Otherwise the result is last.
    const char* feed(const char* first, const char* last, bool final);

    // True once reading has stopped: later text is not looked at.
    [[nodiscard]] bool stopped() const { return has_stopped; }

    [[nodiscard]] Measurement finish();

private:
    void stop(Measurement::Stop why, long long at_line) {
        m.stop = why;
        m.stop_line = at_line;
        has_stopped = true;
    }
    void reserve(std::size_t samples) {
        for (std::vector<float>* v : {&m.times, &m.first, &m.second}) {
            v->reserve(samples);
            advise_huge_pages(v->data(), v->capacity() * sizeof(float));
        }
    }
    void reserve_for_rest(std::size_t bytes_taken, long long data_lines);

    Measurement m{{}, {}, {}, Measurement::Stop::end_of_data, 0};
    std::size_t size_hint;
    double line_feed_density;
    std::size_t offset = 0;     // bytes taken by earlier pieces
    std::size_t data_start = 0; // offset of the first byte after the header
    bool in_header = true;
    bool has_stopped = false;
    long long line = 1;
    int numbers_in_sample = 0; // of the sample being read: 0, 1 or 2
    float time = 0.0f, first_value = 0.0f;
    long long sample_line = 0; // where the first number of that sample stands
};

const char* MeasurementParser::feed(const char* first, const char* last, bool final) {
    if (has_stopped) return last;
    const char* p = first;
    if (in_header && p != last) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', last - p));
        if (lf) {
            p = lf + 1;
            in_header = false;
            line = 2;
            data_start = offset + (p - first);
        } else {
            p = last;
        }
    }
    if (!in_header) {
        // The reading state in locals while the loop runs, stored back after.
        long long at_line = line, first_number_line = sample_line;
        int count = numbers_in_sample;
        float t = time, a = first_value;
        for (;;) {
            while (p != last && is_white_space(*p)) {
                at_line += *p == '\n';
                ++p;
            }
            if (p == last) break;
            const FloatRead number = scan_float(p, last);
            if (number.end == last && !final) break;
            if (number.status != FloatRead::Status::ok) {
                stop(number.status == FloatRead::Status::out_of_range
                         ? Measurement::Stop::out_of_range
                         : Measurement::Stop::not_a_number,
                     at_line);
                return last;
            }
            p = number.end;
            if (count == 0) {
                t = number.value;
                first_number_line = at_line;
                count = 1;
            } else if (count == 1) {
                a = number.value;
                count = 2;
            } else {
                m.times.push_back(t);
                m.first.push_back(a);
                m.second.push_back(number.value);
                count = 0;
                if (m.times.size() == samples_before_estimate) {
                    reserve_for_rest(offset + (p - first), at_line - 2);
                }
            }
        }
        line = at_line;
        sample_line = first_number_line;
        numbers_in_sample = count;
        time = t;
        first_value = a;
    }
    offset += p - first;
    if (!final) return p;
    if (numbers_in_sample != 0) {
        stop(Measurement::Stop::incomplete_sample, sample_line);
    } else {
        stop(Measurement::Stop::end_of_data, 0);
    }
    return last;
}

// Sizes the vectors for the whole text, plus 1 %, by what the data taken so
// far shows (`bytes_taken` from the start of the text, `data_lines` whole lines
// after the header): its samples per line times the lines that the counted
// windows promise, or without those counts, its samples per byte.
void MeasurementParser::reserve_for_rest(std::size_t bytes_taken, long long data_lines) {
    if (size_hint <= bytes_taken || bytes_taken <= data_start) return;
    const double samples = static_cast<double>(m.times.size());
    const double data_bytes = static_cast<double>(size_hint - data_start);
    double expected = 0.0;
    if (line_feed_density > 0.0 && data_lines > 0) {
        expected = data_bytes * line_feed_density * samples / static_cast<double>(data_lines);
    } else {
        expected = data_bytes * samples / static_cast<double>(bytes_taken - data_start);
    }
    reserve(static_cast<std::size_t>(expected * 1.01) + 16);
}

Measurement MeasurementParser::finish() {
    // The estimate can be far off for oddly laid out files: give back what
    // would stay unused in a large way.
    const std::size_t size = m.times.size();
    if (m.times.capacity() > size + size / 8) {
        m.times.shrink_to_fit();
        m.first.shrink_to_fit();
        m.second.shrink_to_fit();
    }
    return std::move(m);
}

} // namespace

Measurement parse_measurement(std::string_view text) {
    MeasurementParser parser(
        text.size(), line_feeds_per_byte(text.size(), [text](std::size_t at, std::size_t n) {
            return text.substr(at, n);
        }));
    (void)parser.feed(text.data(), text.data() + text.size(), true);
    return parser.finish();
}

std::optional<Measurement> read_measurement(const char* path) {
    return read_measurement(path, default_block_bytes);
}

std::optional<Measurement> read_measurement(const char* path, std::size_t block_bytes) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"),
                                                               &std::fclose);
    if (!file) return std::nullopt;
    struct stat status {};
    if (fstat(fileno(file.get()), &status) != 0 || S_ISDIR(status.st_mode)) return std::nullopt;
    const std::size_t size_hint = S_ISREG(status.st_mode) ? status.st_size : 0;

    std::vector<char> window;
    const double density =
        line_feeds_per_byte(size_hint, [&](std::size_t at, std::size_t n) -> std::string_view {
            window.resize(n);
            if (std::fseek(file.get(), static_cast<long>(at), SEEK_SET) != 0) return {};
            return {window.data(), std::fread(window.data(), 1, n, file.get())};
        });
    if (!window.empty()) {
        window = {};
        if (std::fseek(file.get(), 0, SEEK_SET) != 0) return std::nullopt;
    }
    MeasurementParser parser(size_hint, density);
    // A small file is read whole in one go, without a block larger than itself.
    if (size_hint > 0) block_bytes = std::min(block_bytes, size_hint + 1);
    std::vector<char> block(std::max<std::size_t>(block_bytes, 1));
    std::size_t kept = 0; // bytes at the start of the block left by the last piece
    for (;;) {
        if (kept == block.size()) block.resize(block.size() * 2); // a very long number
        const std::size_t got = std::fread(block.data() + kept, 1, block.size() - kept, file.get());
        if (std::ferror(file.get())) return std::nullopt;
        const bool final = std::feof(file.get()) != 0;
        const char* const end = block.data() + kept + got;
        const char* const rest = parser.feed(block.data(), end, final);
        if (final || parser.stopped()) break;
        kept = end - rest;
        std::memmove(block.data(), rest, kept);
    }
    return parser.finish();
}

std::string stop_message(const Measurement& m, const std::string& filename) {
    const char* reason = "";
    switch (m.stop) {
    case Measurement::Stop::end_of_data:
        return "";
    case Measurement::Stop::not_a_number:
        reason = "not a number";
        break;
    case Measurement::Stop::out_of_range:
        reason = "number out of range";
        break;
    case Measurement::Stop::incomplete_sample:
        reason = "incomplete sample";
        break;
    }
    return "Stopped reading " + filename + " at line " + std::to_string(m.stop_line) + ": " +
           reason;
}
