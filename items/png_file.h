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

// Writes the picture to `path` whole or not at all: into a new temporary file
// in the same folder, renamed over `path` once complete, so that a failure, a
// full disk or a signal (see PendingPng::abandon_all) leaves an old file there
// as it was and no temporary file behind. A symbolic link at `path` is
// followed: the file it names is replaced. A path that is no regular file,
// such as /dev/stdout, is written directly. Refuses the file `keep` (the
// measurement file; "" for none), see check_png_path.
[[nodiscard]] std::string save_png(SDL_Surface* surface, const std::string& path,
                                   const std::string& keep = "");

// Why save_png would refuse `path` now, before any picture is drawn: "" when
// nothing speaks against it. Refused are the file `keep` (same device and
// inode, or the same path: also through symbolic or hard links), a file that
// may not be written, and a folder where no file can be made.
[[nodiscard]] std::string check_png_path(const std::string& path, const std::string& keep);

// The reason given for a path that is the measurement file.
inline constexpr const char* is_measurement_file = "it is the measurement file";

// Whether the two paths name one file: the same device and inode where both
// exist, else the same absolute path once symbolic links at their ends are
// followed.
[[nodiscard]] bool same_file(const std::string& a, const std::string& b);

// A picture written to a new temporary file beside the name it is meant for,
// then given a name in one step: no one ever sees the name half-written, and
// a name changes only when the picture is complete. The temporary file is
// removed when this goes, unless it got a name.
class PendingPng {
public:
    // Writes `surface` into a temporary file in the folder of `meant_for`,
    // named after it: ".NAME.XXXXXX.part". error() says why, when it could not.
    PendingPng(SDL_Surface* surface, const std::string& meant_for);
    ~PendingPng();
    PendingPng(const PendingPng&) = delete;
    PendingPng& operator=(const PendingPng&) = delete;

    // "" when the picture is complete in its temporary file.
    const std::string& error() const { return error_; }

    // Renames the picture over `path` (in the same folder as `meant_for`),
    // replacing a file there, whose permissions it takes. 0 or the errno.
    [[nodiscard]] int replace(const std::string& path);
    // Gives the picture the name `path` only if no file has it: 0, EEXIST
    // when one has, or another errno.
    [[nodiscard]] int take_name(const std::string& path);

    // For a thread that ends the program in the middle (on a signal): removes
    // every temporary file now being written, and keeps later ones from being
    // made or named (those fail with ECANCELED). Any thread; once only.
    static void abandon_all();

private:
    std::string temporary; // "" once it has a name, or when none was made
    std::string error_;
};
