#include "data/date_time.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t text_count = 10'000'000;

struct Texts {
    std::string bytes;
    std::vector<std::uint32_t> starts; // one more than texts
};

const Texts& iso_texts(bool fraction) {
    static Texts t[2];
    Texts& texts = t[fraction];
    if (!texts.starts.empty()) return texts;
    std::mt19937_64 rng(7);
    texts.bytes.reserve(text_count * 28);
    char buffer[64];
    for (std::size_t i = 0; i < text_count; ++i) {
        const std::time_t s = 1798761600 + static_cast<std::time_t>(rng() % 31536000);
        std::tm tm{};
        gmtime_r(&s, &tm);
        int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d",
                              tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                              tm.tm_min, tm.tm_sec);
        if (fraction) n += std::snprintf(buffer + n, sizeof buffer - n, ".%06d", static_cast<int>(rng() % 1000000));
        texts.starts.push_back(static_cast<std::uint32_t>(texts.bytes.size()));
        texts.bytes.append(buffer, n);
    }
    texts.starts.push_back(static_cast<std::uint32_t>(texts.bytes.size()));
    return texts;
}

void BM_read_date_time(benchmark::State& state) {
    const Texts& texts = iso_texts(state.range(0) != 0);
    const char* base = texts.bytes.data();
    for (auto _ : state) {
        double sum = 0;
        for (std::size_t i = 0; i < text_count; ++i) {
            const DateTimeRead r = read_date_time(base + texts.starts[i], base + texts.starts[i + 1]);
            sum += r.ok ? r.seconds : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text_count));
}
BENCHMARK(BM_read_date_time)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
