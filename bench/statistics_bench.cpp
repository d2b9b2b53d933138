// The statistics of random time spans of a channel of 100M samples, from its
// indexes, and what the store's memory comes to a sample with and without
// the statistics indexes.
#include "data/Snapshot.h"
#include "data/StatisticsIndex.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr std::size_t samples = 100'000'000;

// Samples at 10 kHz of a 50 Hz sine of 2.5 V on an offset of 1000 V, with
// Gaussian noise and a missing value now and then.
void fill(Samples& store, std::size_t n) {
    std::mt19937 rng(1);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    Samples::Room room = store.room(n);
    if (room.size < n) std::abort();
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) * 1e-4;
        room.times[i] = t;
        room.first[i] = i % 100'003 == 0 ? NAN
                                         : 1000.0f + noise(rng) +
                                               static_cast<float>(2.5 * std::sin(314.159265 * t));
        room.second[i] = -room.first[i];
    }
    if (!store.add(n)) std::abort();
}

std::shared_ptr<Samples> store() {
    static std::shared_ptr<Samples> kept;
    if (!kept) {
        kept = std::make_shared<Samples>(samples);
        fill(*kept, samples);
    }
    return kept;
}

// Random spans of up to state.range(0) samples, one a query.
void BM_statistics_within(benchmark::State& state) {
    const Channel channel = Snapshot::of(store()).channel(0);
    const auto longest = static_cast<std::size_t>(state.range(0));
    std::mt19937 rng(2);
    std::vector<Span> spans(4096);
    for (Span& s : spans) {
        const std::size_t length = std::uniform_int_distribution<std::size_t>(1, longest)(rng);
        const std::size_t i =
            std::uniform_int_distribution<std::size_t>(0, channel.size - length)(rng);
        s = {channel.times[i], channel.times[i + length - 1]};
    }
    std::size_t k = 0;
    for (auto _ : state) {
        const Statistics s = channel.statistics_within(spans[k++ % spans.size()]);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_statistics_within)
    ->Arg(1'000)
    ->Arg(1'000'000)
    ->Arg(100'000'000)
    ->Unit(benchmark::kMicrosecond);

std::size_t resident_bytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    unsigned long long pages = 0, resident = 0;
    if (!f || std::fscanf(f, "%llu %llu", &pages, &resident) != 2) std::abort();
    std::fclose(f);
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Resident memory of a store of 100M samples, a sample, and the part of it
// that the two statistics indexes take (built alone, as the store builds
// them): the store before them is the difference.
void BM_store_bytes_per_sample(benchmark::State& state) {
    for (auto _ : state) {
        const std::size_t before = resident_bytes();
        Samples whole(samples);
        fill(whole, samples);
        const std::size_t with_store = resident_bytes();
        StatisticsIndex first(samples), second(samples);
        if (!first.extend(whole.first(), samples) || !second.extend(whole.second(), samples))
            state.SkipWithError("no memory");
        const std::size_t with_indexes = resident_bytes();
        const double n = static_cast<double>(samples);
        state.counters["store_bytes_a_sample"] = static_cast<double>(with_store - before) / n;
        state.counters["statistics_bytes_a_sample"] =
            static_cast<double>(with_indexes - with_store) / n;
    }
}
BENCHMARK(BM_store_bytes_per_sample)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
