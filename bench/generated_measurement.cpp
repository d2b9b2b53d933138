/*
 * Turns a sample count, time order and layout into the path of a data file, running the generator
 * program only when that file is absent or empty. Paths already given out are kept in a map for
 * the life of the process, so a repeated request returns before touching the disk.
 */
#include "generated_measurement.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <tuple>
#include <utility>

#include <unistd.h>

namespace fs = std::filesystem;

const std::string& generated_measurement(long long samples, Times times, Layout layout) {
    // Callers keep references into this map; they stay valid because later insertions don't move
    // its entries.
    static std::map<std::tuple<long long, Times, Layout>, std::string> paths;
    const auto key = std::tuple{samples, times, layout};
    auto found = paths.find(key);
    if (found != paths.end()) return found->second;

    const char* chosen = std::getenv("TAVO_BENCH_DATA");
    const fs::path folder =
        chosen ? fs::path(chosen) : fs::temp_directory_path() / "tavo-bench-data";
    fs::create_directories(folder);
    const bool csv = layout == Layout::csv;
    const std::string order = times == Times::back_and_forth ? "back-and-forth"
                              : times == Times::sweeps       ? "sweeps"
                                                             : "";
    // For example, 1000000 samples in sweeps as csv give measurement-1000000-sweeps.csv.
    const fs::path path = folder / ("measurement-" + std::to_string(samples) +
                                    (order.empty() ? "" : "-" + order) + (csv ? ".csv" : ".dat"));
    std::error_code error;
    if (!fs::exists(path) || fs::file_size(path, error) == 0) {
        // Made in the same folder as the target, since a rename can't cross file systems.
        std::string unfinished = (folder / "unfinished-XXXXXX").string();
        const int fd = mkstemp(unfinished.data());
        if (fd < 0) throw std::runtime_error("cannot make a file in " + folder.string());
        close(fd);
        // The seed 1 can't be dropped: the tool looks for the order and csv words only after it.
        const std::string command = std::string("\"") + MAKE_MEASUREMENT_BINARY + "\" " +
                                    std::to_string(samples) + " '" + unfinished + "' 1" +
                                    (order.empty() ? "" : " " + order) + (csv ? " csv" : "");
        if (std::system(command.c_str()) != 0) {
            std::remove(unfinished.c_str());
            throw std::runtime_error("cannot write " + path.string());
        }
        fs::rename(unfinished, path);
    }
    return paths.emplace(key, path.string()).first->second;
}
