#include "generated_measurement.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace {

class GeneratedFiles {
public:
    const std::string& path(long long samples) {
        auto found = paths.find(samples);
        if (found != paths.end()) return found->second;
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("tavo_bench_" + std::to_string(samples) + ".dat"))
                                     .string();
        const std::string command = std::string("\"") + MAKE_MEASUREMENT_BINARY + "\" " +
                                    std::to_string(samples) + " " + path;
        if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot write " + path);
        return paths.emplace(samples, path).first->second;
    }
    ~GeneratedFiles() {
        for (const auto& [samples, path] : paths) std::remove(path.c_str());
    }

private:
    std::map<long long, std::string> paths;
};

} // namespace

const std::string& generated_measurement(long long samples) {
    static GeneratedFiles files;
    return files.path(samples);
}
