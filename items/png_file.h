#pragma once

#include <SDL.h>

#include <cstdio>
#include <string>

// Writes the whole surface as an 8-bit RGB PNG (no alpha), row 0 of the file
// = the surface's top row. Takes any SDL surface format; alpha and colour key
// are ignored. Locks the surface while reading it where SDL says it must.
// "" on success, else the reason: strerror's text for file errors (such as
// "No space left on device"), libpng's message otherwise.

// Writes to an open stream and flushes it; the stream stays open.
[[nodiscard]] std::string save_png(SDL_Surface* surface, std::FILE* out);

// Creates or replaces the file at `path`. On failure no partial file is left
// (a regular file that was made or truncated is removed).
[[nodiscard]] std::string save_png(SDL_Surface* surface, const std::string& path);
