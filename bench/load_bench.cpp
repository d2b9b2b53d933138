#include "window/MeasurementFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>

namespace {

// Measurement files of a given number of samples, written once per run into
// the temporary directory and removed at exit: a 10 kHz time in seconds, a
// 50 Hz sine and a decay in volts, both with noise; about 27 bytes a row.
class GeneratedFiles {
public:
    const std::string& path(long long samples) {
        auto found = paths.find(samples);
        if (found != paths.end()) return found->second;
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("tavo_load_bench_" + std::to_string(samples) + ".dat"))
                                     .string();
        write(path, samples);
        return paths.emplace(samples, path).first->second;
    }
    ~GeneratedFiles() {
        for (const auto& [samples, path] : paths) std::remove(path.c_str());
    }

private:
    static void write(const std::string& path, long long samples) {
        std::FILE* out = std::fopen(path.c_str(), "w");
        if (!out) return;
        std::mt19937 rng(1);
        std::normal_distribution<double> noise(0.0, 0.05);
        constexpr double pi = 3.14159265358979323846;
        std::fputs("t V1 V2\n", out);
        for (long long i = 0; i < samples; ++i) {
            const double t = i * 1e-4;
            const double a = 2.5 * std::sin(2 * pi * 50 * t) + noise(rng);
            const double b = 4.0 * std::exp(-t / (samples * 4e-5)) - 1.0 + noise(rng);
            std::fprintf(out, "%.4f %.5f %.5f\n", t, a, b);
        }
        std::fclose(out);
    }

    std::map<long long, std::string> paths;
};

GeneratedFiles files;

void BM_read_measurement(benchmark::State& state) {
    const std::string& path = files.path(state.range(0));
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
    std::ifstream in(files.path(state.range(0)), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (auto _ : state) {
        Measurement m = parse_measurement(text);
        benchmark::DoNotOptimize(m);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_parse_measurement)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace
