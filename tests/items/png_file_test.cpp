#include "items/png_file.h"

#include "support/surfaces.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A PNG file as the test reads it back: the IHDR fields from the bytes
// themselves, the pixels through libpng's simplified reader as 8-bit RGB.
struct Png {
    std::string error; // what is wrong with the file, "" when it is a PNG
    Uint32 width = 0, height = 0;
    int bit_depth = 0, color_type = 0, interlace = 0;
    std::vector<png_byte> rgb; // rows from the top, 3 bytes a pixel
};

Uint32 big_endian(const std::vector<png_byte>& b, size_t at) {
    return Uint32(b[at]) << 24 | Uint32(b[at + 1]) << 16 | Uint32(b[at + 2]) << 8 | b[at + 3];
}

Png decode(const std::vector<png_byte>& bytes) {
    Png png;
    static const png_byte signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 33 || std::memcmp(bytes.data(), signature, 8) != 0 ||
        std::memcmp(&bytes[12], "IHDR", 4) != 0) {
        png.error = "not a PNG file";
        return png;
    }
    png.width = big_endian(bytes, 16);
    png.height = big_endian(bytes, 20);
    png.bit_depth = bytes[24];
    png.color_type = bytes[25];
    png.interlace = bytes[28];

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        png.error = image.message;
        return png;
    }
    image.format = PNG_FORMAT_RGB;
    png.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr))
        png.error = image.message;
    png_image_free(&image);
    return png;
}

std::vector<png_byte> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<png_byte> stream_bytes(std::FILE* f) {
    std::rewind(f);
    std::vector<png_byte> bytes;
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<png_byte>(c));
    return bytes;
}

struct Rgb {
    Uint8 r, g, b;
};

// The corners of the colour cube: exact in every format with a bit a channel.
const std::vector<Rgb> corners = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                  {255, 255, 0}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
// Colours that need 8 bits a channel, the graphs' among them.
const std::vector<Rgb> full = {{0x7C, 0x48, 0xE8}, {0x19, 0x79, 0x00}, {0x12, 0x34, 0x56},
                               {0xFE, 0xDC, 0xBA}, {0x01, 0x02, 0x03}, {0x80, 0x7F, 0x81},
                               {0, 0, 0},          {255, 255, 255},    {0xFF, 0x00, 0x01}};

// The colour of pixel (x, row) with row 0 at the top, as SDL stores it: no
// symmetry, so a flipped, mirrored or shifted picture differs.
Rgb pattern(const std::vector<Rgb>& colours, int x, int row) {
    return colours[(x * 5 + row * 3 + x * row) % colours.size()];
}

// Writes the pattern through SDL's own mapping, independent of the code under
// test. Alpha, where the format has it, varies unless `opaque`: the PNG has
// none and must not be touched by it.
void paint(SDL_Surface* s, const std::vector<Rgb>& colours, bool opaque = false) {
    const SDL_PixelFormat* f = s->format;
    for (int row = 0; row < s->h; ++row)
        for (int x = 0; x < s->w; ++x) {
            const Rgb c = pattern(colours, x, row);
            const Uint8 alpha = opaque ? 255 : Uint8(x * 37 + row);
            const Uint32 v = SDL_MapRGBA(s->format, c.r, c.g, c.b, alpha);
            Uint8* p = static_cast<Uint8*>(s->pixels) + row * s->pitch + x * f->BytesPerPixel;
            if (f->BytesPerPixel == 1) *p = Uint8(v);
            if (f->BytesPerPixel == 2) std::memcpy(p, &v, 2); // little-endian machine
            if (f->BytesPerPixel == 3)
                for (int i = 0; i < 3; ++i) p[i] = Uint8(v >> 8 * i);
            if (f->BytesPerPixel == 4) std::memcpy(p, &v, 4);
        }
}

void expect_pattern(const Png& png, int w, int h, const std::vector<Rgb>& colours) {
    ASSERT_EQ(png.error, "");
    EXPECT_EQ(png.bit_depth, 8);
    EXPECT_EQ(png.color_type, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png.interlace, PNG_INTERLACE_NONE);
    ASSERT_EQ(png.width, Uint32(w));
    ASSERT_EQ(png.height, Uint32(h));
    int wrong = 0;
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            const png_byte* p = &png.rgb[(size_t(row) * w + x) * 3];
            const Rgb c = pattern(colours, x, row);
            if (p[0] != c.r || p[1] != c.g || p[2] != c.b) {
                if (++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", row " << row << ") is " << int(p[0])
                                  << " " << int(p[1]) << " " << int(p[2]) << ", not " << int(c.r)
                                  << " " << int(c.g) << " " << int(c.b);
            }
        }
    EXPECT_EQ(wrong, 0);
}

struct Format {
    const char* name;
    int depth;
    Uint32 r, g, b, a;
    int extra; // bytes at the end of each row beyond SDL's own pitch
    const std::vector<Rgb>* colours;
};

const std::vector<Format> formats = {
    {"32-bit 0xRRGGBB", 32, 0xFF0000, 0x00FF00, 0x0000FF, 0, 0, &full},
    {"32-bit rows padded by 3 pixels", 32, 0xFF0000, 0x00FF00, 0x0000FF, 0, 3 * 4, &full},
    {"32-bit rows of an odd length", 32, 0xFF0000, 0x00FF00, 0x0000FF, 0, 5, &full},
    {"32-bit 0xBBGGRR", 32, 0x0000FF, 0x00FF00, 0xFF0000, 0, 0, &full},
    {"32-bit RGBA", 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, &full},
    {"32-bit ARGB", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 0, &full},
    {"24-bit", 24, 0xFF0000, 0x00FF00, 0x0000FF, 0, 0, &full},
    {"24-bit BGR", 24, 0x0000FF, 0x00FF00, 0xFF0000, 0, 0, &full},
    {"16-bit 565", 16, 0xF800, 0x07E0, 0x001F, 0, 0, &corners},
    {"16-bit 565 padded", 16, 0xF800, 0x07E0, 0x001F, 0, 6, &corners},
    {"15-bit 555", 15, 0x7C00, 0x03E0, 0x001F, 0, 0, &corners},
    {"16-bit 4444 with alpha", 16, 0x0F00, 0x00F0, 0x000F, 0xF000, 0, &corners},
    {"8-bit palette", 8, 0, 0, 0, 0, 0, &full},
};

OwnedSurface make(const Format& f, int w, int h, bool opaque = false) {
    const int pitch = w * ((f.depth + 7) / 8) + f.extra;
    OwnedSurface s =
        f.extra != 0
            ? surface_over_memory(w, h, f.depth, pitch, f.r, f.g, f.b, f.a)
            : OwnedSurface{nullptr, Surface::owned(SDL_CreateRGBSurface(
                                        SDL_SWSURFACE, w, h, f.depth, f.r, f.g, f.b, f.a))};
    if (f.depth == 8) {
        std::vector<SDL_Color> palette;
        for (const Rgb& c : *f.colours) palette.push_back({c.r, c.g, c.b, 0});
        SDL_SetColors(s.get(), palette.data(), 0, int(palette.size()));
    }
    paint(s.get(), *f.colours, opaque);
    return s;
}

class PngFile : public testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/tavo-png-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const std::string& name) const { return dir + "/" + name; }

    std::string dir;
};

TEST_F(PngFile, EveryPixelOfEveryFormatThroughAPath) {
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        const OwnedSurface s = make(f, 7, 5);
        ASSERT_TRUE(s);
        ASSERT_EQ(save_png(s.get(), path("chart.png")), "");
        expect_pattern(decode(file_bytes(path("chart.png"))), 7, 5, *f.colours);
    }
}

TEST_F(PngFile, EveryPixelThroughAStreamThatStaysOpen) {
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        const OwnedSurface s = make(f, 9, 4);
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(save_png(s.get(), out), "");
        expect_pattern(decode(stream_bytes(out)), 9, 4, *f.colours);
        EXPECT_EQ(std::fputc('x', out), 'x'); // still ours to use and close
        EXPECT_EQ(std::fclose(out), 0);
    }
}

TEST_F(PngFile, SizesFromOnePixelToWideAndTall) {
    const Format& f = formats[0];
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {1, 300}, {3000, 2}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const OwnedSurface s = make(f, w, h);
        ASSERT_EQ(save_png(s.get(), path("size.png")), "");
        expect_pattern(decode(file_bytes(path("size.png"))), w, h, *f.colours);
    }
}

// Surfaces kept run-length encoded by SDL have no pixels until they are
// locked; both ways SDL gets there (colour key, per-pixel alpha). Opaque,
// since SDL's encoding forgets the colour of transparent pixels.
TEST_F(PngFile, LocksASurfaceThatMustBeLocked) {
    for (const bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "per-pixel alpha" : "colour key");
        const Format& f = alpha ? formats[5] : formats[0];
        OwnedSurface s = make(f, 8, 6, true);
        if (alpha)
            SDL_SetAlpha(s.get(), SDL_SRCALPHA | SDL_RLEACCEL, 255);
        else
            SDL_SetColorKey(s.get(), SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
        Surface target = make_surface(8, 6);
        SDL_BlitSurface(s.get(), nullptr, target.get(), nullptr); // encodes it
        // SDL 1.2 then holds the pixels only encoded until the surface is
        // locked. Its compatibility layer on SDL 2 (versions 1.2.50 and up)
        // keeps them readable and says that nothing need be locked.
        if (SDL_Linked_Version()->patch < 50) {
            ASSERT_TRUE(SDL_MUSTLOCK(s.get()));
        }
        ASSERT_EQ(save_png(s.get(), path("rle.png")), "");
        EXPECT_EQ(s.get()->locked, 0) << "left locked";
        expect_pattern(decode(file_bytes(path("rle.png"))), 8, 6, *f.colours);
    }
}

TEST_F(PngFile, ReplacesALongerFileWhole) {
    {
        std::ofstream old(path("old.png"), std::ios::binary);
        old << std::string(100000, 'z');
    }
    const OwnedSurface s = make(formats[0], 7, 5);
    ASSERT_EQ(save_png(s.get(), path("old.png")), "");
    expect_pattern(decode(file_bytes(path("old.png"))), 7, 5, full);
}

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

TEST_F(PngFile, FilesThatCannotBeCreated) {
    const OwnedSurface s = make(formats[0], 7, 5);
    EXPECT_EQ(save_png(s.get(), path("missing/chart.png")), "No such file or directory");
    EXPECT_FALSE(exists(path("missing")));
    EXPECT_EQ(save_png(s.get(), dir), "Is a directory");
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_EQ(save_png(s.get(), std::string()), "No such file or directory");
    EXPECT_EQ(save_png(nullptr, path("none.png")), "no picture to save");
    EXPECT_FALSE(exists(path("none.png")));
}

// Writes that fail only when the buffer is flushed must not pass for success.
TEST_F(PngFile, AFullDeviceIsReported) {
    const OwnedSurface s = make(formats[0], 7, 5);
    EXPECT_EQ(save_png(s.get(), std::string("/dev/full")), "No space left on device");
    struct stat st;
    ASSERT_EQ(stat("/dev/full", &st), 0) << "a device is never removed";
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    std::FILE* out = std::fopen("/dev/full", "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(save_png(s.get(), out), "No space left on device");
    std::fclose(out);

    // A picture larger than the stream's buffer fails in the middle instead.
    const OwnedSurface big = make(formats[0], 1000, 1000);
    out = std::fopen("/dev/full", "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(save_png(big.get(), out), "No space left on device");
    std::fclose(out);
}

TEST_F(PngFile, AStreamOpenForReadingOnly) {
    const OwnedSurface s = make(formats[0], 7, 5);
    { std::ofstream(path("read-only.png")) << "x"; }
    std::FILE* in = std::fopen(path("read-only.png").c_str(), "rb");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(save_png(s.get(), in), "Bad file descriptor");
    std::fclose(in);
}

// A file that stops growing half-way (here: the file size limit) is removed,
// not left behind truncated.
TEST_F(PngFile, APartlyWrittenFileIsRemoved) {
    struct Limit {
        rlimit saved{};
        void (*handler)(int) = SIG_DFL;
        Limit() {
            getrlimit(RLIMIT_FSIZE, &saved);
            handler = std::signal(SIGXFSZ, SIG_IGN); // EFBIG instead of the signal
            rlimit small = saved;
            small.rlim_cur = 5000;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        ~Limit() {
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, handler);
        }
    };
    const OwnedSurface s = make(formats[0], 1000, 1000);
    std::string reason;
    {
        Limit limit;
        reason = save_png(s.get(), path("big.png"));
    }
    EXPECT_EQ(reason, "File too large");
    EXPECT_FALSE(exists(path("big.png")));
}

TEST_F(PngFile, AnEmptySurfaceGivesLibpngsReason) {
    const Surface s = Surface::owned(
        SDL_CreateRGBSurface(SDL_SWSURFACE, 0, 0, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0));
    ASSERT_TRUE(s);
    const std::string reason = save_png(s.get(), path("empty.png"));
    EXPECT_NE(reason, ""); // libpng's words, which its versions choose
    EXPECT_FALSE(exists(path("empty.png")));
}

} // namespace
