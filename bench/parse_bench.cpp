// Parsing measurement text already in memory, single-threaded: bytes and
// samples a second on files from make_measurement, in the original format
// (parse_original) and as tables of the same numbers (TableParser).
#include "data/OriginalParser.h"
#include "data/TableLayout.h"
#include "data/TableParser.h"
#include "generated_measurement.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string& generated_text(long long samples) {
    static std::map<long long, std::string> texts;
    std::string& text = texts[samples];
    if (text.empty()) {
        std::ifstream in(generated_measurement(samples), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text;
}

// The generated rows with their times moved on by 1677.7216 s, the first time
// with eight digits ("1677.7216 2.12345 -0.98765"), as rows 16777216 and on
// of a file of 100 million samples have them.
const std::string& late_text(long long samples) {
    static std::map<long long, std::string> texts;
    std::string& text = texts[samples];
    if (!text.empty()) return text;
    const std::string& early = generated_text(samples);
    std::size_t at = early.find('\n') + 1;
    text = early.substr(0, at);
    char time[32];
    for (long long row = 0; at < early.size(); ++row) {
        const std::size_t space = early.find(' ', at), lf = early.find('\n', at);
        std::snprintf(time, sizeof time, "%.4f", static_cast<double>(row + 16777216) * 1e-4);
        text += time;
        text.append(early, space, lf + 1 - space);
        at = lf + 1;
    }
    return text;
}

void parse(benchmark::State& state, const std::string& text) {
    const auto samples = static_cast<std::size_t>(state.range(0));
    std::vector<double> times(samples);
    std::vector<float> first(samples), second(samples);
    for (auto _ : state) {
        ParseState parse_state;
        SampleOutput out{times.data(), first.data(), second.data(), samples, 0};
        const ParseResult r =
            parse_original(text.data(), text.data() + text.size(), true, parse_state, out);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
        if (r.stop != ParseStop::none || out.size != samples) {
            state.SkipWithError("text not parsed whole");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(samples));
}

void BM_parse_text(benchmark::State& state) {
    parse(state, generated_text(state.range(0)));
}
BENCHMARK(BM_parse_text)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

// Times of eight digits and more, as far into a long file.
void BM_parse_text_late_times(benchmark::State& state) {
    parse(state, late_text(state.range(0)));
}
BENCHMARK(BM_parse_text_late_times)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The generated rows as a table: fields apart by `delimiter`, with `decimal`
// as the point, under a header of names.
const std::string& table_text(long long samples, char delimiter, char decimal) {
    static std::map<std::string, std::string> texts;
    std::string& text = texts[std::to_string(samples) + delimiter + decimal];
    if (!text.empty()) return text;
    const std::string& original = generated_text(samples);
    const std::size_t body = original.find('\n') + 1;
    text = std::string("t") + delimiter + "V1" + delimiter + "V2\n";
    text.append(original, body, std::string::npos);
    for (std::size_t i = body; i < text.size(); ++i) {
        if (text[i] == ' ')
            text[i] = delimiter;
        else if (text[i] == '.')
            text[i] = decimal;
    }
    return text;
}

void parse_table(benchmark::State& state, const std::string& text) {
    const auto samples = static_cast<std::size_t>(state.range(0));
    const DetectedLayout detected = detect_layout(text, false);
    const TableParser parser(detected.layout);
    if (detected.layout.format != TableLayout::Format::table) {
        state.SkipWithError("not read as a table");
        return;
    }
    std::vector<double> times(samples);
    std::vector<float> first(samples), second(samples);
    for (auto _ : state) {
        TableState table_state;
        SampleOutput out{times.data(), first.data(), second.data(), samples, 0};
        const TableParseResult r =
            parser.parse(text.data(), text.data() + text.size(), true, table_state, out);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
        if (r.stop != ParseStop::none || out.size != samples) {
            state.SkipWithError("text not parsed whole");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(samples));
}

// The same numbers as CSV: to be read within 1.2 times the original's time.
void BM_parse_table_csv(benchmark::State& state) {
    parse_table(state, table_text(state.range(0), ',', '.'));
}
BENCHMARK(BM_parse_table_csv)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

// As spreadsheets write them in many countries: ';' apart, decimal commas.
void BM_parse_table_semicolon_decimal_comma(benchmark::State& state) {
    parse_table(state, table_text(state.range(0), ';', ','));
}
BENCHMARK(BM_parse_table_semicolon_decimal_comma)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace
