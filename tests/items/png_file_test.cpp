#include "items/png_file.h"

#include "support/surfaces.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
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

// The files in a folder, by name: what a save leaves behind.
std::set<std::string> names(const std::string& folder) {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        found.insert(entry.path().filename().string());
    return found;
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string text_of(const std::string& path) {
    const std::vector<png_byte> bytes = file_bytes(path);
    return {bytes.begin(), bytes.end()};
}

ino_t inode(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The file size limit stands for a disk that fills up half-way: EFBIG where
// it would be ENOSPC.
struct FileSizeLimit {
    rlimit saved{};
    void (*handler)(int) = SIG_DFL;
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        handler = std::signal(SIGXFSZ, SIG_IGN); // EFBIG instead of the signal
        rlimit small = saved;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);
    }
};

// A picture that stops growing half-way leaves neither a truncated file nor
// its temporary file, and an old file under its name as it was.
TEST_F(PngFile, AFailedWriteLeavesTheOldFileWholeAndNothingElse) {
    const OwnedSurface s = make(formats[0], 1000, 1000);
    for (const bool old : {false, true}) {
        SCOPED_TRACE(old ? "replacing a file" : "a new file");
        if (old) write_text(path("big.png"), "the old picture");
        std::string reason;
        {
            FileSizeLimit limit(5000);
            reason = save_png(s.get(), path("big.png"));
        }
        EXPECT_EQ(reason, "File too large");
        if (old) {
            EXPECT_EQ(text_of(path("big.png")), "the old picture");
            EXPECT_EQ(names(dir), std::set<std::string>{"big.png"});
        } else {
            EXPECT_EQ(names(dir), std::set<std::string>{});
        }
    }
}

// The picture is written beside the old file and renamed over it: a hard link
// to the old file keeps the old bytes (it was never written into), the name
// gets a new file with the old one's permissions, and nothing else is left.
TEST_F(PngFile, ReplacesThroughATemporaryFile) {
    write_text(path("chart.png"), "the old picture");
    ASSERT_EQ(chmod(path("chart.png").c_str(), 0640), 0);
    ASSERT_EQ(link(path("chart.png").c_str(), path("kept").c_str()), 0);
    const ino_t before = inode(path("chart.png"));

    const OwnedSurface s = make(formats[0], 7, 5);
    ASSERT_EQ(save_png(s.get(), path("chart.png")), "");
    expect_pattern(decode(file_bytes(path("chart.png"))), 7, 5, full);
    EXPECT_NE(inode(path("chart.png")), before);
    EXPECT_EQ(text_of(path("kept")), "the old picture");
    struct stat st {};
    ASSERT_EQ(stat(path("chart.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(names(dir), (std::set<std::string>{"chart.png", "kept"}));
}

// A symbolic link at the name is kept: the file it names gets the picture,
// also one that does not exist yet.
TEST_F(PngFile, FollowsSymbolicLinks) {
    write_text(path("real.png"), "the old picture");
    ASSERT_EQ(symlink("real.png", path("link.png").c_str()), 0);
    ASSERT_EQ(symlink(path("new.png").c_str(), path("dangling.png").c_str()), 0);
    const OwnedSurface s = make(formats[0], 7, 5);
    for (const char* name : {"link.png", "dangling.png"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(save_png(s.get(), path(name)), "");
        EXPECT_TRUE(std::filesystem::is_symlink(path(name)));
        expect_pattern(decode(file_bytes(path(name))), 7, 5, full);
    }
    expect_pattern(decode(file_bytes(path("real.png"))), 7, 5, full);
    expect_pattern(decode(file_bytes(path("new.png"))), 7, 5, full);
    EXPECT_EQ(names(dir),
              (std::set<std::string>{"real.png", "link.png", "new.png", "dangling.png"}));
}

// The measurement file is never written, by whatever name it is given.
TEST_F(PngFile, RefusesTheMeasurementFile) {
    const std::string data = path("run.dat");
    write_text(data, "t V1 V2\n0 1 2\n");
    ASSERT_EQ(symlink("run.dat", path("link.png").c_str()), 0);
    ASSERT_EQ(symlink("link.png", path("link-to-link.png").c_str()), 0);
    ASSERT_EQ(link(data.c_str(), path("hard.png").c_str()), 0);
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    const std::set<std::string> before = names(dir);

    const OwnedSurface s = make(formats[0], 7, 5);
    const std::string same[] = {data,
                                dir + "/./run.dat",
                                dir + "/sub/../run.dat",
                                dir + "//run.dat",
                                path("link.png"),
                                path("link-to-link.png"),
                                path("hard.png")};
    for (const std::string& out : same) {
        SCOPED_TRACE(out);
        EXPECT_EQ(check_png_path(out, data), is_measurement_file);
        EXPECT_EQ(save_png(s.get(), out, data), is_measurement_file);
        EXPECT_EQ(text_of(data), "t V1 V2\n0 1 2\n");
        EXPECT_EQ(names(dir), before);
    }
    // Also as the measurement file names it, relative to the current folder.
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    const std::string relative = save_png(s.get(), "run.dat", "./sub/../run.dat");
    const std::string through_link = save_png(s.get(), "hard.png", "run.dat");
    ASSERT_EQ(chdir(here), 0);
    EXPECT_EQ(relative, is_measurement_file);
    EXPECT_EQ(through_link, is_measurement_file);
    EXPECT_EQ(text_of(data), "t V1 V2\n0 1 2\n");

    // A file of the same bytes elsewhere is another file.
    write_text(path("copy.dat"), "t V1 V2\n0 1 2\n");
    EXPECT_EQ(check_png_path(path("copy.dat"), data), "");
    EXPECT_EQ(save_png(s.get(), path("copy.dat"), data), "");
    expect_pattern(decode(file_bytes(path("copy.dat"))), 7, 5, full);
}

TEST(SameFile, ByInodeOrByPath) {
    struct Case {
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {"/dev/null", "/dev/null", true},
        {"/dev/null", "/dev/../dev/null", true},
        {"/dev/null", "/dev/full", false},
        {"/no/such/file", "/no/such/./file", true}, // neither exists: by path
        {"/no/such/file", "/no/such/other", false},
        {"/dev/null", "/no/such/file", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " | " + c.b);
        EXPECT_EQ(same_file(c.a, c.b), c.same);
        EXPECT_EQ(same_file(c.b, c.a), c.same);
    }
}

// Places where no file can be made, also by root: the reason, and nothing
// written before the picture is drawn (check_png_path says it first).
TEST_F(PngFile, PlacesWhereNoFileCanBeMade) {
    const OwnedSurface s = make(formats[0], 7, 5);
    write_text(path("plain"), "a file, not a folder");
    struct Case {
        std::string out, reason;
    };
    const Case cases[] = {
        {path("missing/chart.png"), "No such file or directory"},
        {path("plain/chart.png"), "Not a directory"},
        {dir, "Is a directory"},
        {"", "No such file or directory"},
        {"/proc/chart.png", ""}, // the system's reason, which check_png_path may not foresee
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const std::string reason = save_png(s.get(), c.out);
        if (c.reason.empty()) {
            EXPECT_NE(reason, "");
        } else {
            EXPECT_EQ(check_png_path(c.out, ""), c.reason);
            EXPECT_EQ(reason, c.reason);
        }
    }
    EXPECT_EQ(save_png(nullptr, path("none.png")), "no picture to save");
    EXPECT_EQ(names(dir), std::set<std::string>{"plain"});
    EXPECT_EQ(text_of(path("plain")), "a file, not a folder");

    // Permissions hold for everyone but root.
    if (geteuid() == 0) return;
    ASSERT_EQ(mkdir(path("locked").c_str(), 0555), 0);
    EXPECT_EQ(check_png_path(path("locked/chart.png"), ""), "Permission denied");
    EXPECT_EQ(save_png(s.get(), path("locked/chart.png")), "Permission denied");
    EXPECT_TRUE(names(path("locked")).empty());
    ASSERT_EQ(chmod(path("plain").c_str(), 0444), 0);
    EXPECT_EQ(save_png(s.get(), path("plain")), "Permission denied");
    EXPECT_EQ(text_of(path("plain")), "a file, not a folder");
}

// take_name gives the picture a name that no file has, and never replaces one.
TEST_F(PngFile, TakingANameNeverReplacesAFile) {
    write_text(path("taken.png"), "someone else's");
    ASSERT_EQ(symlink(path("nowhere.png").c_str(), path("link.png").c_str()), 0);
    const OwnedSurface s = make(formats[0], 7, 5);
    {
        PendingPng png(s.get(), path("taken.png"));
        ASSERT_EQ(png.error(), "");
        EXPECT_EQ(names(dir).size(), 3u) << "the picture waits in a temporary file";
        EXPECT_EQ(png.take_name(path("taken.png")), EEXIST);
        EXPECT_EQ(png.take_name(path("link.png")), EEXIST); // even a link to nothing
        EXPECT_EQ(png.take_name(path("free.png")), 0);
    }
    EXPECT_EQ(text_of(path("taken.png")), "someone else's");
    EXPECT_FALSE(exists(path("nowhere.png")));
    expect_pattern(decode(file_bytes(path("free.png"))), 7, 5, full);
    EXPECT_EQ(names(dir), (std::set<std::string>{"taken.png", "link.png", "free.png"}));

    // A picture that gets no name leaves nothing.
    { PendingPng unnamed(s.get(), path("other.png")); }
    EXPECT_EQ(names(dir), (std::set<std::string>{"taken.png", "link.png", "free.png"}));
}

// What a signal's handler does before the program ends: every temporary file
// goes, and none is made or named afterwards. Once done, it holds for the
// whole process, so the test runs in a child process of its own.
TEST_F(PngFile, AbandonedPicturesLeaveNothingAndNoNameChanges) {
    write_text(path("chart.png"), "the old picture");
    const OwnedSurface s = make(formats[0], 7, 5);
    EXPECT_EXIT(
        {
            int wrong = 0;
            auto check = [&](bool ok, const char* what) {
                if (!ok) {
                    std::fprintf(stderr, "wrong: %s\n", what);
                    ++wrong;
                }
            };
            PendingPng png(s.get(), path("chart.png"));
            check(png.error().empty() && names(dir).size() == 2, "a temporary file is written");
            PendingPng::abandon_all();
            check(names(dir) == std::set<std::string>{"chart.png"}, "it is removed");
            check(png.replace(path("chart.png")) == ECANCELED, "no rename");
            check(png.take_name(path("free.png")) == ECANCELED, "no new name");
            PendingPng later(s.get(), path("chart.png"));
            check(later.error() == std::strerror(ECANCELED), "no later file");
            check(save_png(s.get(), path("chart.png")) == std::strerror(ECANCELED), "no save");
            check(names(dir) == std::set<std::string>{"chart.png"}, "nothing is left");
            check(text_of(path("chart.png")) == "the old picture", "the old file is whole");
            std::_Exit(wrong);
        },
        testing::ExitedWithCode(0), "");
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
