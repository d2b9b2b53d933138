/*
 * Writes the samples of a time span to a CSV file and gives it the first free numbered name,
 * trying 1, 2, 3 and so on.
 */
#include "window/save_samples.h"

#include "data/PendingFile.h"
#include "data/csv_export.h"

#include <cerrno>
#include <cstring>

std::string samples_name(const std::string& measurement_file, int number) {
    return numbered_name(measurement_file, number, ".csv");
}

SavedPicture save_samples(const Description& file, const Snapshot& data, Span span,
                          const std::string& measurement_file) {
    constexpr int most_tries = 100000;
    // Written once, then given the first free name, as save_picture does.
    std::string name = samples_name(measurement_file, 1);
    PendingFile csv(name, [&](std::FILE* out) { return write_csv(out, file, data, span); });
    if (!csv.error().empty()) return {name, csv.error()};
    // With TAVO-1.csv and TAVO-2.csv present, the third turn takes TAVO-3.csv.
    for (int n = 1; n <= most_tries; ++n) {
        name = samples_name(measurement_file, n);
        const int error = csv.take_name(name);
        if (error == 0) return {name, ""};
        // Only a name already in use is worth another number; other errors end the search at once.
        if (error != EEXIST) return {name, std::strerror(error)};
    }
    return {name, std::strerror(EEXIST)};
}
