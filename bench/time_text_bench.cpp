// Reading times from text already in memory, single-threaded: 10 million
// texts of one form a run, rising through 2027, through read_time with the
// column's pattern, and ISO 8601 also through read_date_time directly (the
// two should cost the same). Time per run / 10M = ns per text.
#include "data/date_time.h"
#include "data/time_text.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t text_count = 10'000'000;

// The values run from 0 without gaps, because the benchmarks pass them as arguments through
// DenseRange and cast them back. The three ISO forms stay together at the start for
// BM_read_date_time, and `forms` stays last: it is no form of text but marks a Texts that is still
// empty.
enum Form {
    iso,
    iso_micro,
    iso_nano,
    clock,
    clock_micro,
    clock_twelve_hour,
    date_us,
    date_named,
    date_clock_us_micro,
    date_clock_named,
    date_clock_named_twelve_hour_zoned,
    bracketed,
    forms
};

// The text of form f for the time s (seconds since 1970) and fraction.
int write(char* out, std::size_t size, Form f, std::time_t s, int micro, int nano) {
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Broken down as UTC, so the texts do not depend on the time zone of the machine, and the form
    // that ends in "UTC" tells the truth.
    std::tm t{};
    gmtime_r(&s, &t);
    // The hour on a twelve-hour clock: 0 gives 11 % 12 + 1 = 12, 12 gives 23 % 12 + 1 = 12, and 13
    // gives 24 % 12 + 1 = 1.
    const int year = t.tm_year + 1900, month = t.tm_mon + 1, h12 = (t.tm_hour + 11) % 12 + 1;
    const char* const meridiem = t.tm_hour < 12 ? "AM" : "PM";
    switch (f) {
    case iso:
        return std::snprintf(out, size, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, t.tm_mday,
                             t.tm_hour, t.tm_min, t.tm_sec);
    case iso_micro:
        return std::snprintf(out, size, "%04d-%02d-%02dT%02d:%02d:%02d.%06d", year, month,
                             t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, micro);
    case iso_nano:
        // Nine digits in two parts: micro 42 and nano 7 give ".000042007".
        return std::snprintf(out, size, "%04d-%02d-%02dT%02d:%02d:%02d.%06d%03d", year, month,
                             t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, micro, nano);
    case clock:
        return std::snprintf(out, size, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    case clock_micro:
        return std::snprintf(out, size, "%02d:%02d:%02d.%06d", t.tm_hour, t.tm_min, t.tm_sec,
                             micro);
    case clock_twelve_hour:
        return std::snprintf(out, size, "%d:%02d:%02d %s", h12, t.tm_min, t.tm_sec, meridiem);
    case date_us:
        return std::snprintf(out, size, "%d/%d/%d", month, t.tm_mday, year);
    case date_named:
        return std::snprintf(out, size, "%s %d, %d", months[t.tm_mon], t.tm_mday, year);
    case date_clock_us_micro:
        return std::snprintf(out, size, "%02d/%02d/%d %02d:%02d:%02d.%06d", month, t.tm_mday, year,
                             t.tm_hour, t.tm_min, t.tm_sec, micro);
    case date_clock_named:
        return std::snprintf(out, size, "%02d-%s-%d %02d:%02d:%02d", t.tm_mday, months[t.tm_mon],
                             year, t.tm_hour, t.tm_min, t.tm_sec);
    case date_clock_named_twelve_hour_zoned:
        return std::snprintf(out, size, "%s %d, %d %d:%02d:%02d %s UTC", months[t.tm_mon],
                             t.tm_mday, year, h12, t.tm_min, t.tm_sec, meridiem);
    case bracketed:
        return std::snprintf(out, size, "[%lld.%06d]", static_cast<long long>(s), micro);
    default:
        return 0;
    }
}

// The texts lie end to end without separators, so a text ends only where the next one starts.
// 32-bit offsets are enough: the longest form takes 29 characters, about 290 MB for all texts.
struct Texts {
    Form form = forms;
    std::string bytes;
    std::vector<std::uint32_t> starts; // text i is [starts[i], starts[i + 1])
    TimePattern pattern;
    bool has_pattern = false;
};

// The texts of one form; only the last form asked for is kept.
const Texts& texts_of(Form form) {
    // Building takes place outside the timed loop, and calling a benchmark again with the same
    // form finds the texts ready. Asking for another form overwrites what an earlier reference
    // points to.
    static Texts texts;
    if (texts.form == form) return texts;
    texts = Texts{};
    texts.form = form;
    std::mt19937_64 rng(2027);
    char buffer[96];
    std::vector<TimePattern> patterns;
    // Times rising through 2027 by 0 to 6 s, as a logger writes them.
    auto s = static_cast<std::time_t>(1798761600);
    for (std::size_t i = 0; i < text_count; ++i) {
        // The steps average 3 s, so 10 million of them cover about 347 days and stay within the
        // year. A step of 0 repeats the second before.
        s += static_cast<std::time_t>(rng() % 7);
        const int n = write(buffer, sizeof buffer, form, s, static_cast<int>(rng() % 1000000),
                            static_cast<int>(rng() % 1000));
        texts.starts.push_back(static_cast<std::uint32_t>(texts.bytes.size()));
        texts.bytes.append(buffer, static_cast<std::size_t>(n));
        // The pattern comes from the first 100 texts only, as a sample of the column.
        if (i < 100)
            if (const auto p = time_pattern_of(buffer, buffer + n, '.')) patterns.push_back(*p);
    }
    // One offset more than there are texts, so that the last text has an end too.
    texts.starts.push_back(static_cast<std::uint32_t>(texts.bytes.size()));
    const auto common = common_pattern(patterns);
    // A single text without a pattern among the first 100 leaves 99 here, and the form counts as
    // having none.
    texts.has_pattern = common && patterns.size() == 100;
    if (common) texts.pattern = *common;
    return texts;
}

// read_one takes the two ends of a text and returns a result with `ok` and `seconds`. It is a
// template parameter, so the call can be inlined and adds no indirect call to each text.
template <class Read> void run(benchmark::State& state, const Texts& texts, Read read_one) {
    const char* const base = texts.bytes.data();
    const std::uint32_t* const starts = texts.starts.data();
    for (auto _ : state) {
        // As a reader of tables does: stop at the first text refused.
        double sum = 0;
        bool refused = false;
        for (std::size_t i = 0; i < text_count; ++i) {
            const auto r = read_one(base + starts[i], base + starts[i + 1]);
            if (!r.ok) {
                refused = true;
                break;
            }
            sum += r.seconds;
        }
        // Keeps the compiler from dropping the reads, whose sum is not used otherwise.
        benchmark::DoNotOptimize(sum);
        if (refused) {
            state.SkipWithError("a text was refused");
            break;
        }
    }
    // The first text serves as the label, as an example of the form; starts[1] is its length
    // because it begins at 0.
    state.SetLabel(std::string(base, starts[1]));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text_count));
}

void BM_read_date_time(benchmark::State& state) {
    run(state, texts_of(static_cast<Form>(state.range(0))),
        [](const char* first, const char* last) { return read_date_time(first, last); });
}
BENCHMARK(BM_read_date_time)->DenseRange(iso, iso_nano)->Unit(benchmark::kMillisecond);

void BM_read_time(benchmark::State& state) {
    const Texts& texts = texts_of(static_cast<Form>(state.range(0)));
    // Checked before any timing, since read_time needs a pattern to read by.
    if (!texts.has_pattern) {
        state.SkipWithError("no common pattern");
        return;
    }
    const TimePattern pattern = texts.pattern;
    run(state, texts, [&pattern](const char* first, const char* last) {
        return read_time(pattern, first, last);
    });
}
// The range ends at the last form by name, so a form added after `bracketed` runs only if this end
// moves too.
BENCHMARK(BM_read_time)->DenseRange(iso, bracketed)->Unit(benchmark::kMillisecond);

} // namespace
