#include "window/save_picture.h"

#include "items/png_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

std::string numbered_name(const std::string& measurement_file, int number,
                          const std::string& extension) {
    constexpr std::size_t longest_name = 255; // NAME_MAX, in bytes
    std::string stem = std::filesystem::path(measurement_file).stem().string();
    const std::string end = "-" + std::to_string(number) + extension;
    if (stem.size() + end.size() > longest_name) {
        std::size_t cut = longest_name > end.size() ? longest_name - end.size() : 0;
        // Back to the first byte of a character: continuation bytes are 10xxxxxx.
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        stem.resize(cut);
    }
    return stem + end;
}

std::string picture_name(const std::string& measurement_file, int number) {
    return numbered_name(measurement_file, number, ".png");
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
