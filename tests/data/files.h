#pragma once

// Files for the reading and following tests: a folder of the test's own,
// files written, appended to and read back as samples.

#include "data/MeasurementFile.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace test_files {

using Sample = std::array<double, 3>; // time, first channel, second channel

// A folder of the test's own, removed with everything in it.
struct TempFolder {
    std::string path;
    TempFolder() {
        char pattern[] = "/tmp/tavo-read-XXXXXX";
        if (mkdtemp(pattern)) path = pattern;
    }
    ~TempFolder() {
        if (!path.empty()) [[maybe_unused]]
            int ignored =
                std::system(("chmod -R u+rwx '" + path + "'; rm -rf '" + path + "'").c_str());
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
inline void append_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

inline std::vector<Sample> samples_of(const Samples& s, std::size_t n) {
    std::vector<Sample> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back({s.times()[i], s.first()[i], s.second()[i]});
    return out;
}
// Every sample the file holds now.
inline std::vector<Sample> samples_of(const MeasurementFile& f) {
    return f.samples() ? samples_of(*f.samples(), f.samples()->size()) : std::vector<Sample>{};
}

// Samples alike, missing values (NaN) at the same places.
inline bool same_samples(const std::vector<Sample>& x, const std::vector<Sample>& y) {
    const auto same = [](double a, double b) { return a == b || (a != a && b != b); };
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [&](const Sample& a, const Sample& b) {
                          return same(a[0], b[0]) && same(a[1], b[1]) && same(a[2], b[2]);
                      });
}

} // namespace test_files
