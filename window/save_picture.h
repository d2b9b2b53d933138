#pragma once

#include <SDL.h>

#include <string>

// "<name of the measurement file without its folder and extension>-<n><extension>",
// at most NAME_MAX (255) bytes: a longer stem is cut at a whole UTF-8
// character, so that the name can be given on any file system.
[[nodiscard]] std::string numbered_name(const std::string& measurement_file, int number,
                                        const std::string& extension);

// numbered_name with ".png": TAVO.DAT and 1 give TAVO-1.png, "data/run 1.dat"
// and 2 give "run 1-2.png".
[[nodiscard]] std::string picture_name(const std::string& measurement_file, int number);

// A picture written, or not: its file name, and why it failed ("" when it
// did not).
struct SavedPicture {
    std::string name;
    std::string error;
};

// Writes `picture` as a PNG into the current folder under the first free
// picture_name, given to it only once complete: no file is ever overwritten, and none is left
// half-written or behind when writing fails. On failure, the name is the one
// that could not be given (the first, when the picture could not be written).
[[nodiscard]] SavedPicture save_picture(SDL_Surface* picture, const std::string& measurement_file);
