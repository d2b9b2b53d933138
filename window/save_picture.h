#pragma once

#include <SDL.h>

#include <string>

// "<name of the measurement file without its folder and extension>-<n>.png":
// TAVO.DAT and 1 give TAVO-1.png, "data/run 1.dat" and 2 give "run 1-2.png".
[[nodiscard]] std::string picture_name(const std::string& measurement_file, int number);

// A picture written, or not: its file name, and why it failed ("" when it
// did not).
struct SavedPicture {
    std::string name;
    std::string error;
};

// Writes `picture` as a PNG into the current folder under the first free
// picture_name, taken as it is made, so that no file is overwritten.
[[nodiscard]] SavedPicture save_picture(SDL_Surface* picture, const std::string& measurement_file);
