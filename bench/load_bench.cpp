#include "generated_measurement.h"
#include "data/MeasurementFile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

void BM_read_measurement(benchmark::State& state) {
    const std::string& path = generated_measurement(state.range(0));
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        std::optional<Measurement> m = read_measurement(path.c_str());
        benchmark::DoNotOptimize(m);
        if (!m || m->times.size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("file not read whole");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_read_measurement)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

// Parsing alone, on text already in memory.
void BM_parse_measurement(benchmark::State& state) {
    std::ifstream in(generated_measurement(state.range(0)), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (auto _ : state) {
        Measurement m = parse_measurement(text);
        benchmark::DoNotOptimize(m);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_parse_measurement)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace
