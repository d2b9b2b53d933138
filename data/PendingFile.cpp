#include "data/PendingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>

namespace {

namespace fs = std::filesystem;

// The temporary files of every PendingFile now being written, for abandon_all;
// files are made, named and removed under the lock.
std::mutex pending_lock;
bool abandoned = false; // by abandon_all: no file is made or named any more
std::set<std::string>& pending() {
    static std::set<std::string> files;
    return files;
}

// `path` with the symbolic links at its end followed, also to a file that
// does not exist yet: where a file meant for `path` must go. (Links among
// the folders on the way are the system's to follow.)
std::string followed(std::string path) {
    for (int links = 0; links < 40; ++links) {
        std::error_code error;
        const fs::path target = fs::read_symlink(path, error);
        if (error) break;
        path = target.is_absolute() ? target.string()
                                    : (fs::path(path).parent_path() / target).string();
    }
    return path;
}

std::string folder_of(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

// Into an existing file that is no regular one (a device, a pipe): there is
// nothing in it to lose, and nothing that could be renamed over it.
std::string write_in_place(const std::string& path, const FileWriter& write) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return std::strerror(errno);
    std::string reason = write(out);
    errno = 0;
    if (std::fclose(out) != 0 && reason.empty()) reason = std::strerror(errno != 0 ? errno : EIO);
    return reason;
}

// Where a file meant for a path goes, or why it cannot.
struct Destination {
    std::string path;
    bool in_place = false; // written into the existing file, not renamed over it
    std::string error;
};

Destination destination(const std::string& path) {
    if (path.empty()) return {path, false, std::strerror(ENOENT)};
    std::string target = path;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return {path, false, std::strerror(EISDIR)};
        // A file we may not write is not ours to replace either.
        if (access(path.c_str(), W_OK) != 0) return {path, false, std::strerror(errno)};
        if (!S_ISREG(st.st_mode)) return {path, true, ""};
        // A link that only the system can follow, such as /dev/stdout's:
        // the file behind it has no name to rename over.
        target = followed(path);
        struct stat at {};
        if (stat(target.c_str(), &at) != 0 || at.st_dev != st.st_dev || at.st_ino != st.st_ino)
            return {path, true, ""};
    } else if (errno != ENOENT) {
        return {path, false, std::strerror(errno)};
    } else {
        target = followed(path);
    }
    if (access(folder_of(target).c_str(), W_OK | X_OK) != 0)
        return {target, false, std::strerror(errno)};
    return {target, false, ""};
}

} // namespace

bool same_file(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    struct stat sa {};
    struct stat sb {};
    if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::error_code ea, eb;
    const fs::path pa = fs::absolute(followed(a), ea).lexically_normal();
    const fs::path pb = fs::absolute(followed(b), eb).lexically_normal();
    return !ea && !eb && pa == pb;
}

std::string check_output_path(const std::string& path, const std::string& keep) {
    if (!keep.empty() && same_file(path, keep)) return is_measurement_file;
    return destination(path).error;
}

std::string write_whole_file(const std::string& path, const std::string& keep,
                             const FileWriter& write) {
    if (!keep.empty() && same_file(path, keep)) return is_measurement_file;
    const Destination to = destination(path);
    if (!to.error.empty()) return to.error;
    if (to.in_place) return write_in_place(to.path, write);
    PendingFile file(to.path, write);
    if (!file.error().empty()) return file.error();
    if (const int error = file.replace(to.path); error != 0) return std::strerror(error);
    return "";
}

PendingFile::PendingFile(const std::string& meant_for, const FileWriter& write) {
    // A hidden name that says what it is for, short enough for any name.
    const fs::path meant(meant_for);
    const std::string start =
        (meant.parent_path() / ("." + meant.filename().string().substr(0, 200) + ".")).string();
    int fd = -1;
    {
        const std::lock_guard<std::mutex> lock(pending_lock);
        if (abandoned) {
            error_ = std::strerror(ECANCELED);
            return;
        }
        std::random_device random;
        std::string name;
        for (int tries = 0; tries < 100 && fd < 0; ++tries) {
            char number[16];
            std::snprintf(number, sizeof number, "%08x", static_cast<unsigned>(random()));
            name = start + number + ".part";
            // 0666 less the umask, as for any new file.
            fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) {
            error_ = std::strerror(errno);
            return;
        }
        temporary = name;
        pending().insert(temporary);
    }
    std::FILE* out = fdopen(fd, "wb");
    if (!out) {
        error_ = std::strerror(errno);
        close(fd);
    } else {
        error_ = write(out);
        // On the disk before it has a name: after a crash the name holds the
        // old file or the new one, never an empty file.
        errno = 0;
        if (error_.empty() && fsync(fileno(out)) != 0) error_ = std::strerror(errno);
        errno = 0;
        if (std::fclose(out) != 0 && error_.empty())
            error_ = std::strerror(errno != 0 ? errno : EIO);
    }
    if (!error_.empty()) {
        const std::lock_guard<std::mutex> lock(pending_lock);
        if (pending().erase(temporary) != 0) unlink(temporary.c_str());
        temporary.clear();
    }
}

PendingFile::~PendingFile() {
    if (temporary.empty()) return;
    const std::lock_guard<std::mutex> lock(pending_lock);
    // Unless abandon_all removed it already.
    if (pending().erase(temporary) != 0) unlink(temporary.c_str());
}

int PendingFile::replace(const std::string& path) {
    if (temporary.empty()) return ENOENT;
    const std::lock_guard<std::mutex> lock(pending_lock);
    if (abandoned) return ECANCELED;
    struct stat old {};
    if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        chmod(temporary.c_str(), old.st_mode & 0777);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) return errno;
    pending().erase(temporary);
    temporary.clear();
    return 0;
}

int PendingFile::take_name(const std::string& path) {
    if (temporary.empty()) return ENOENT;
    const std::lock_guard<std::mutex> lock(pending_lock);
    if (abandoned) return ECANCELED;
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
        // A file system that cannot rename without replacing: a second name
        // (which is never given to an existing file), then the first goes.
        if (link(temporary.c_str(), path.c_str()) != 0) return errno;
        unlink(temporary.c_str());
    }
    pending().erase(temporary);
    temporary.clear();
    return 0;
}

void PendingFile::abandon_all() {
    const std::lock_guard<std::mutex> lock(pending_lock);
    for (const std::string& file : pending()) unlink(file.c_str());
    pending().clear();
    abandoned = true;
}
