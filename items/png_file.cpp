#include "items/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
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

std::string check_png_path(const std::string& path, const std::string& keep) {
    return check_output_path(path, keep);
}

std::string save_png(SDL_Surface* surface, const std::string& path, const std::string& keep) {
    if (!surface) return "no picture to save";
    return write_whole_file(path, keep,
                            [surface](std::FILE* out) { return save_png(surface, out); });
}

PendingPng::PendingPng(SDL_Surface* surface, const std::string& meant_for)
    : PendingFile(meant_for, [surface](std::FILE* out) {
          return surface ? save_png(surface, out) : std::string("no picture to save");
      }) {}
