#pragma once

#include "data/PendingFile.h"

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

// Writes the picture to `path` whole or not at all: into a new temporary file
// in the same folder, renamed over `path` once complete, so that a failure, a
// full disk or a signal (see PendingFile::abandon_all) leaves an old file there
// as it was and no temporary file behind. A symbolic link at `path` is
// followed: the file it names is replaced. A path that is no regular file,
// such as /dev/stdout, is written directly. Refuses the file `keep` (the
// measurement file; "" for none), see check_png_path. (data/PendingFile.h's
// write_whole_file with the picture.)
[[nodiscard]] std::string save_png(SDL_Surface* surface, const std::string& path,
                                   const std::string& keep = "");

// Why save_png would refuse `path` now, before any picture is drawn: "" when
// nothing speaks against it. Refused are the file `keep` (same device and
// inode, or the same path: also through symbolic or hard links), a file that
// may not be written, and a folder where no file can be made.
[[nodiscard]] std::string check_png_path(const std::string& path, const std::string& keep);

// A picture written to a new temporary file beside the name it is meant for,
// then given a name in one step (data/PendingFile.h).
class PendingPng : public PendingFile {
public:
    // Writes `surface` into a temporary file in the folder of `meant_for`,
    // named after it: ".NAME.XXXXXXXX.part". error() says why, when it could not.
    PendingPng(SDL_Surface* surface, const std::string& meant_for);
};
