#pragma once

#include <cstdio>
#include <functional>
#include <string>

// Files written whole or not at all, for the pictures and the exports that
// must never destroy data: into a new temporary file beside the name they
// are meant for, then given that name in one step, only once complete.

// What writes a file's bytes into an open stream: "" on success, else the
// reason (strerror's text for file errors, such as "No space left on device").
using FileWriter = std::function<std::string(std::FILE*)>;

// The reason given for a path that is the measurement file.
inline constexpr const char* is_measurement_file = "it is the measurement file";

// Whether the two paths name one file: the same device and inode where both
// exist, else the same absolute path once symbolic links at their ends are
// followed.
[[nodiscard]] bool same_file(const std::string& a, const std::string& b);

// Why write_whole_file would refuse `path` now, before anything is made to
// go there: "" when nothing speaks against it. Refused are the file `keep`
// (same device and inode, or the same path: also through symbolic or hard
// links), a file that may not be written, and a folder where no file can be
// made.
[[nodiscard]] std::string check_output_path(const std::string& path, const std::string& keep);

// Writes to `path` whole or not at all: into a new temporary file in the same
// folder, renamed over `path` once complete, so that a failure, a full disk
// or a signal (see PendingFile::abandon_all) leaves an old file there as it
// was and no temporary file behind. A symbolic link at `path` is followed:
// the file it names is replaced. A path that is no regular file, such as
// /dev/stdout, is written directly. Refuses the file `keep` (the measurement
// file; "" for none), see check_output_path. "" on success, else the reason.
[[nodiscard]] std::string write_whole_file(const std::string& path, const std::string& keep,
                                           const FileWriter& write);

// A file written to a new temporary file beside the name it is meant for,
// then given a name in one step: no one ever sees the name half-written, and
// a name changes only when the file is complete. The temporary file is
// removed when this goes, unless it got a name.
class PendingFile {
public:
    // Writes through `write` into a temporary file in the folder of
    // `meant_for`, named after it: ".NAME.XXXXXXXX.part", and puts it on the
    // disk. error() says why, when it could not.
    PendingFile(const std::string& meant_for, const FileWriter& write);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // "" when the file is complete in its temporary file.
    const std::string& error() const { return error_; }

    // Renames the file over `path` (in the same folder as `meant_for`),
    // replacing a file there, whose permissions it takes. 0 or the errno.
    [[nodiscard]] int replace(const std::string& path);
    // Gives the file the name `path` only if no file has it: 0, EEXIST when
    // one has, or another errno.
    [[nodiscard]] int take_name(const std::string& path);

    // For a thread that ends the program in the middle (on a signal): removes
    // every temporary file now being written, and keeps later ones from being
    // made or named (those fail with ECANCELED). Any thread; once only.
    static void abandon_all();

private:
    std::string temporary; // "" once it has a name, or when none was made
    std::string error_;
};
