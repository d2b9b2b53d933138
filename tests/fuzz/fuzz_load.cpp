// Fuzzes the measurement reader on its own, fast: on every input it must
// read exactly what a float stream reads by the same rules, stop where the
// stream stops and name the same line.
#include "support/measurement_reference.h"
#include "data/MeasurementFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Measurement got = parse_measurement(text);
    const Measurement expected = stream_reference(text);
    if (!same_bits(got.times, expected.times) || !same_bits(got.first, expected.first) ||
        !same_bits(got.second, expected.second) || got.stop != expected.stop ||
        got.stop_line != expected.stop_line) {
        std::fprintf(stderr, "reader and stream differ: %zu/%zu samples, stop %d/%d at %lld/%lld\n",
                     got.times.size(), expected.times.size(), static_cast<int>(got.stop),
                     static_cast<int>(expected.stop), got.stop_line, expected.stop_line);
        std::abort();
    }
    return 0;
}
