// Parsing measurement text already in memory with parse_text, single-threaded:
// bytes and samples a second on files from make_measurement.
#include "data/TextParser.h"
#include "generated_measurement.h"

#include <benchmark/benchmark.h>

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
            parse_text(text.data(), text.data() + text.size(), true, parse_state, out);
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

} // namespace
