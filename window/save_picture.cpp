#include "window/save_picture.h"

#include "items/png_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

std::string picture_name(const std::string& measurement_file, int number) {
    return std::filesystem::path(measurement_file).stem().string() + "-" + std::to_string(number) +
           ".png";
}

SavedPicture save_picture(SDL_Surface* picture, const std::string& measurement_file) {
    constexpr int most_tries = 100000;
    // Written once, then given the first free name: a name is taken only by
    // a complete picture, and never from a file that has it already, so the
    // measurement file (also by a link of such a name) is never written.
    std::string name = picture_name(measurement_file, 1);
    PendingPng png(picture, name);
    if (!png.error().empty()) return {name, png.error()};
    for (int n = 1; n <= most_tries; ++n) {
        name = picture_name(measurement_file, n);
        const int error = png.take_name(name);
        if (error == 0) return {name, ""};
        if (error != EEXIST) return {name, std::strerror(error)};
    }
    return {name, std::strerror(EEXIST)};
}
