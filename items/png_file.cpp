#include "items/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <vector>

namespace {

// What the libpng callbacks hand back. Plain data only: libpng leaves its
// errors by longjmp, which skips destructors.
struct WriteState {
    std::FILE* out;
    int file_error;    // errno of a failed write, 0 if none
    char message[200]; // libpng's message when it gave up
};

void on_error(png_structp png, png_const_charp message) {
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings (such as a text chunk's odd keyword) never concern a picture we make.
void on_warning(png_structp, png_const_charp) {}

void on_write(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    errno = 0;
    if (std::fwrite(data, 1, length, state->out) != length) {
        state->file_error = errno != 0 ? errno : EIO;
        png_error(png, "write error");
    }
}

void on_flush(png_structp png) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    errno = 0;
    if (std::fflush(state->out) != 0) {
        state->file_error = errno != 0 ? errno : EIO;
        png_error(png, "write error");
    }
}

// A pixel of any alignment: pitches that are not a multiple of 4 exist.
template <typename T> T load(const Uint8* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Row `y` (0 = top) of `s` as w triples of 8-bit R, G, B.
void row_to_rgb(const SDL_Surface* s, int y, png_bytep rgb) {
    const SDL_PixelFormat* f = s->format;
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    if (f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0) {
        // 8 bits a channel at any position: the screen's and the items' format.
        for (int x = 0; x < s->w; ++x, p += 4, rgb += 3) {
            const Uint32 v = load<Uint32>(p);
            rgb[0] = static_cast<png_byte>(v >> f->Rshift);
            rgb[1] = static_cast<png_byte>(v >> f->Gshift);
            rgb[2] = static_cast<png_byte>(v >> f->Bshift);
        }
        return;
    }
    for (int x = 0; x < s->w; ++x, p += f->BytesPerPixel, rgb += 3) {
        Uint32 v = 0;
        switch (f->BytesPerPixel) {
        case 1:
            v = *p;
            break;
        case 2:
            v = load<Uint16>(p);
            break;
        case 3:
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
            v = p[0] | p[1] << 8 | p[2] << 16;
#else
            v = p[0] << 16 | p[1] << 8 | p[2];
#endif
            break;
        default:
            v = load<Uint32>(p);
            break;
        }
        SDL_GetRGB(v, f, &rgb[0], &rgb[1], &rgb[2]);
    }
}

// The libpng calls, apart from the caller so that nothing with a destructor
// is alive between setjmp and a longjmp. false when libpng gave up.
bool write_png(png_structp png, png_infop info, const SDL_Surface* s, png_bytep row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(s->w), static_cast<png_uint_32>(s->h), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < s->h; ++y) {
        row_to_rgb(s, y, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

// Holds a surface locked while its pixels are read, where SDL says it must be.
class ReadLock {
public:
    explicit ReadLock(SDL_Surface* s) : s_(SDL_MUSTLOCK(s) ? s : nullptr) {
        if (s_ && SDL_LockSurface(s_) != 0) {
            s_ = nullptr;
            failed_ = true;
        }
    }
    ~ReadLock() {
        if (s_) SDL_UnlockSurface(s_);
    }
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;
    bool failed() const { return failed_; }

private:
    SDL_Surface* s_;
    bool failed_ = false;
};

} // namespace

std::string save_png(SDL_Surface* surface, std::FILE* out) {
    if (!surface) return "no picture to save";
    if (!out) return std::strerror(EBADF);

    WriteState state{out, 0, ""};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return std::strerror(ENOMEM);
    }
    png_set_write_fn(png, &state, on_write, on_flush);

    std::vector<png_byte> row(static_cast<size_t>(surface->w > 0 ? surface->w : 0) * 3);
    bool written = false;
    {
        ReadLock lock(surface);
        if (lock.failed()) {
            png_destroy_write_struct(&png, &info);
            return std::string("cannot read the picture: ") + SDL_GetError();
        }
        written = write_png(png, info, surface, row.data());
    }
    png_destroy_write_struct(&png, &info);

    if (state.file_error != 0) return std::strerror(state.file_error);
    if (!written) return state.message;
    // Buffered bytes fail only now, on a full disk for instance.
    errno = 0;
    if (std::fflush(out) != 0 || std::ferror(out)) return std::strerror(errno != 0 ? errno : EIO);
    return "";
}

namespace {

namespace fs = std::filesystem;

// The temporary files of every PendingPng now being written, for abandon_all;
// files are made, named and removed under the lock.
std::mutex pending_lock;
bool abandoned = false; // by abandon_all: no file is made or named any more
std::set<std::string>& pending() {
    static std::set<std::string> files;
    return files;
}

// `path` with the symbolic links at its end followed, also to a file that
// does not exist yet: where a picture meant for `path` must go. (Links among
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
std::string save_in_place(SDL_Surface* surface, const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return std::strerror(errno);
    std::string reason = save_png(surface, out);
    errno = 0;
    if (std::fclose(out) != 0 && reason.empty()) reason = std::strerror(errno != 0 ? errno : EIO);
    return reason;
}

// Where a picture meant for a path goes, or why it cannot.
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

std::string check_png_path(const std::string& path, const std::string& keep) {
    if (!keep.empty() && same_file(path, keep)) return is_measurement_file;
    return destination(path).error;
}

std::string save_png(SDL_Surface* surface, const std::string& path, const std::string& keep) {
    if (!surface) return "no picture to save";
    if (!keep.empty() && same_file(path, keep)) return is_measurement_file;
    const Destination to = destination(path);
    if (!to.error.empty()) return to.error;
    if (to.in_place) return save_in_place(surface, to.path);
    PendingPng png(surface, to.path);
    if (!png.error().empty()) return png.error();
    if (const int error = png.replace(to.path); error != 0) return std::strerror(error);
    return "";
}

PendingPng::PendingPng(SDL_Surface* surface, const std::string& meant_for) {
    if (!surface) {
        error_ = "no picture to save";
        return;
    }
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
        error_ = save_png(surface, out);
        // On the disk before it has a name: after a crash the name holds the
        // old picture or the new one, never an empty file.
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

PendingPng::~PendingPng() {
    if (temporary.empty()) return;
    const std::lock_guard<std::mutex> lock(pending_lock);
    // Unless abandon_all removed it already.
    if (pending().erase(temporary) != 0) unlink(temporary.c_str());
}

int PendingPng::replace(const std::string& path) {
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

int PendingPng::take_name(const std::string& path) {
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

void PendingPng::abandon_all() {
    const std::lock_guard<std::mutex> lock(pending_lock);
    for (const std::string& file : pending()) unlink(file.c_str());
    pending().clear();
    abandoned = true;
}
