#include "window/save_picture.h"

#include "items/png_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

std::string picture_name(const std::string& measurement_file, int number) {
    return std::filesystem::path(measurement_file).stem().string() + "-" + std::to_string(number) +
           ".png";
}

SavedPicture save_picture(SDL_Surface* picture, const std::string& measurement_file) {
    constexpr int most_tries = 100000;
    std::string name;
    int fd = -1;
    for (int n = 1; n <= most_tries && fd < 0; ++n) {
        name = picture_name(measurement_file, n);
        fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return {name, std::strerror(errno)};
    std::FILE* out = fdopen(fd, "wb");
    if (!out) {
        const std::string reason = std::strerror(errno);
        close(fd);
        std::remove(name.c_str());
        return {name, reason};
    }
    std::string error = save_png(picture, out);
    if (std::fclose(out) != 0 && error.empty()) error = std::strerror(errno);
    if (!error.empty()) {
        std::remove(name.c_str());
        return {name, error};
    }
    return {name, ""};
}
