// Reading generated measurement files whole: the file reader on every core
// the process may run on (one for files below its threshold; pin it with
// taskset to time a number of cores), in the original format and the same
// numbers as CSV, and building the min/max and the statistics index alone.
#include "data/MeasurementFile.h"
#include "data/MinMaxIndex.h"
#include "data/StatisticsIndex.h"
#include "generated_measurement.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

void read_file(benchmark::State& state, Layout layout) {
    const std::string& path = generated_measurement(state.range(0), Times::in_order, layout);
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    const auto format =
        layout == Layout::csv ? TableLayout::Format::table : TableLayout::Format::original;
    for (auto _ : state) {
        MeasurementFile file(path);
        if (!file.open() || !file.read() || file.layout().format != format ||
            file.samples()->size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("file not read whole");
            break;
        }
        benchmark::DoNotOptimize(file.samples()->times());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_read_file(benchmark::State& state) {
    read_file(state, Layout::original);
}
BENCHMARK(BM_read_file)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Arg(100'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same numbers as CSV: within 1.2 times the original format's time.
void BM_read_file_csv(benchmark::State& state) {
    read_file(state, Layout::csv);
}
BENCHMARK(BM_read_file_csv)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Arg(100'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The index of one channel, as reading builds it for each of the two.
void BM_index_build(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<float> values(n);
    for (std::size_t i = 0; i < n; ++i) values[i] = static_cast<float>(i % 977) * 0.01f;
    for (auto _ : state) {
        MinMaxIndex index(n);
        if (!index.extend(values.data(), n)) state.SkipWithError("no memory");
        benchmark::DoNotOptimize(index.covered());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_index_build)->Arg(10'000'000)->Arg(100'000'000)->Unit(benchmark::kMillisecond);

// The statistics index of one channel, which reading also builds for each.
void BM_statistics_index_build(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<float> values(n);
    for (std::size_t i = 0; i < n; ++i) values[i] = static_cast<float>(i % 977) * 0.01f;
    for (auto _ : state) {
        StatisticsIndex index(n);
        if (!index.extend(values.data(), n)) state.SkipWithError("no memory");
        benchmark::DoNotOptimize(index.covered());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_statistics_index_build)
    ->Arg(10'000'000)
    ->Arg(100'000'000)
    ->Unit(benchmark::kMillisecond);

} // namespace
