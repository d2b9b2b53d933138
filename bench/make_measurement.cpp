// make_measurement SAMPLES OUTPUT [SEED [back-and-forth | sweeps] [csv]]
// Writes a measurement file of SAMPLES rows: time in seconds at 10 kHz, then
// two channels in volts: a 50 Hz mains-like sine with noise, and a slow decay
// with noise and an occasional spike. About 27 bytes per row.
// back-and-forth: the rows' times jump across the whole span at every row:
// the first time, the last, the second, the one before the last, and so on.
// sweeps: the rows come in sweeps of 1000, each across the whole span: row
// i of sweep k is the sample at k + i × (SAMPLES / 1000).
// csv: the same numbers as a table of fields apart by commas, under a header
// of names.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SAMPLES OUTPUT [SEED [back-and-forth] [csv]]\n", argv[0]);
        return 2;
    }
    const long long samples = std::atoll(argv[1]);
    std::FILE* out = std::fopen(argv[2], "w");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    std::mt19937 rng(argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1u);
    std::normal_distribution<double> noise(0.0, 0.05);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    constexpr double pi = 3.14159265358979323846;

    bool back_and_forth = false, sweeps = false, csv = false;
    for (int i = 4; i < argc; ++i) {
        back_and_forth |= std::string(argv[i]) == "back-and-forth";
        sweeps |= std::string(argv[i]) == "sweeps";
        csv |= std::string(argv[i]) == "csv";
    }
    std::fputs(csv ? "t,V1,V2\n" : "t V1 V2\n", out);
    const char* const row_format = csv ? "%.4f,%.5f,%.5f\n" : "%.4f %.5f %.5f\n";
    for (long long i = 0; i < samples; ++i) {
        long long row = back_and_forth ? (i % 2 ? samples - 1 - i / 2 : i / 2) : i;
        if (sweeps) row = (i % 1000) * std::max(1LL, samples / 1000) + i / 1000;
        const double t = row * 1e-4;
        const double a = 2.5 * std::sin(2 * pi * 50 * t) + noise(rng);
        double b = 4.0 * std::exp(-t / (samples * 4e-5 + 1e-3)) - 1.0 + noise(rng);
        if (uniform(rng) < 1e-4) b += 2.0;
        std::fprintf(out, row_format, t, a, b);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
