#include "data/SoundFile.h"

#include "data/Samples.h"

#include <sndfile.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

namespace {

// libsndfile's MP3 decoder sets up mpg123's shared tables on every open, and
// no library promises that opening on two threads at once is safe: one at a
// time, also across files.
std::mutex opening;

// A read position of its own on a descriptor that others share: pread never
// moves the descriptor's offset. libsndfile reads through these.
struct Position {
    int fd = -1;
    sf_count_t length = 0; // bytes
    sf_count_t at = 0;
};

sf_count_t position_length(void* user) {
    return static_cast<Position*>(user)->length;
}

sf_count_t position_seek(sf_count_t offset, int whence, void* user) {
    Position& p = *static_cast<Position*>(user);
    const sf_count_t base = whence == SEEK_CUR ? p.at : whence == SEEK_END ? p.length : 0;
    if (base + offset < 0) return -1;
    p.at = base + offset;
    return p.at;
}

sf_count_t position_read(void* into, sf_count_t count, void* user) {
    Position& p = *static_cast<Position*>(user);
    sf_count_t got = 0;
    while (got < count) {
        const ssize_t r = pread(p.fd, static_cast<char*>(into) + got,
                                static_cast<std::size_t>(count - got), p.at + got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += r;
    }
    p.at += got;
    return got;
}

sf_count_t position_write(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t position_tell(void* user) {
    return static_cast<Position*>(user)->at;
}

// Encodings whose frame n libsndfile finds exactly by arithmetic, with their
// bytes per sample; 0 for the others (compressed: seeking decodes or guesses).
int exact_sample_bytes(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

constexpr float missing = std::numeric_limits<float>::quiet_NaN();

// Channels a and b of n interleaved frames of `channels`, each value through
// `value`, into x and y.
template <class T, class Value>
void split(const T* in, std::size_t n, int channels, int a, int b, float* x, float* y,
           Value value) {
    if (channels == 1) {
        for (std::size_t i = 0; i < n; ++i) x[i] = y[i] = value(in[i]);
    } else if (channels == 2 && a == 0 && b == 1) {
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = value(in[2 * i]);
            y[i] = value(in[2 * i + 1]);
        }
    } else {
        const auto c = static_cast<std::size_t>(channels);
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = value(in[i * c + a]);
            y[i] = value(in[i * c + b]);
        }
    }
}

// libsndfile's float scaling of 16-bit samples: v / 0x8000, exact in a float.
float from_short(short v) {
    return static_cast<float>(v) * (1.0f / 32768.0f);
}

// A float as the store takes it: infinities (only float files hold them) are
// no values, and a NaN of any kind is the quiet one.
float from_float(float v) {
    return std::fabs(v) <= FLT_MAX ? v : missing;
}

} // namespace

struct SoundFile::Handle {
    Position position;
    SF_VIRTUAL_IO io{position_length, position_seek, position_read, position_write, position_tell};
    SF_INFO info{};
    SNDFILE* file = nullptr;
    long long frame = 0; // the frame libsndfile reads next

    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (file) sf_close(file);
    }

    // libsndfile's handle on `fd` (`length` bytes), or none and why not.
    static std::unique_ptr<Handle> open(int fd, sf_count_t length, std::string& why_not) {
        auto h = std::make_unique<Handle>();
        h->position.fd = fd;
        h->position.length = length;
        std::lock_guard<std::mutex> lock(opening);
        h->file = sf_open_virtual(&h->io, SFM_READ, &h->info, &h->position);
        if (!h->file) {
            const int error = sf_error(nullptr);
            why_not = error == SF_ERR_UNRECOGNISED_FORMAT ? "not a sound file libsndfile reads"
                                                          : sf_error_number(error);
            return nullptr;
        }
        return h;
    }
};

// Reads two channels through one handle, a block of frames at a time, into
// the store's arrays. 16-bit files are read as integers and scaled here
// (libsndfile would read them through a small buffer of its own, many more
// calls); everything else as libsndfile's floats.
struct SoundFile::Source : FrameSource {
    Handle& handle;
    int a, b;
    bool shorts;
    std::size_t block; // frames per library call
    std::vector<short> short_buffer;
    std::vector<float> float_buffer;

    Source(Handle& h, int first, int second)
        : handle(h), a(first), b(second),
          shorts((h.info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16) {
        // About 1 MiB of interleaved samples at most, in the cache.
        const auto c = static_cast<std::size_t>(handle.info.channels);
        block = std::clamp<std::size_t>((std::size_t{1} << 18) / c, 256, std::size_t{1} << 16);
        if (shorts)
            short_buffer.resize(block * c);
        else
            float_buffer.resize(block * c);
    }

    std::size_t read(long long from, std::size_t n, float* x, float* y) override {
        // Some encodings do not seek at all: only where the frames asked for
        // are not the next.
        if (from != handle.frame) {
            if (sf_seek(handle.file, from, SEEK_SET) != from) return 0;
            handle.frame = from;
        }
        const int c = handle.info.channels;
        std::size_t done = 0;
        while (done < n) {
            const auto want = static_cast<sf_count_t>(std::min(n - done, block));
            const sf_count_t got = shorts ? sf_readf_short(handle.file, short_buffer.data(), want)
                                          : sf_readf_float(handle.file, float_buffer.data(), want);
            if (got <= 0) break;
            const auto m = static_cast<std::size_t>(got);
            if (shorts)
                split(short_buffer.data(), m, c, a, b, x + done, y + done, from_short);
            else
                split(float_buffer.data(), m, c, a, b, x + done, y + done, from_float);
            done += m;
            handle.frame += got;
            if (got < want) break;
        }
        return done;
    }
};

SoundFile::SoundFile() = default;
SoundFile::~SoundFile() = default;

namespace {

bool at(std::string_view s, std::size_t offset, std::string_view magic) {
    return s.size() >= offset + magic.size() && s.substr(offset, magic.size()) == magic;
}

unsigned byte(std::string_view s, std::size_t i) {
    return static_cast<unsigned char>(s[i]);
}

// The length in bytes of the MPEG audio frame whose header starts at `i`, or
// 0 when there is none there (or its length is not in the header).
std::size_t mpeg_frame(std::string_view s, std::size_t i) {
    if (s.size() < i + 4 || byte(s, i) != 0xFF || (byte(s, i + 1) & 0xE0) != 0xE0) return 0;
    const unsigned version = (byte(s, i + 1) >> 3) & 3; // 0: 2.5, 2: 2, 3: 1
    const unsigned layer = (byte(s, i + 1) >> 1) & 3;   // 3: I, 2: II, 1: III
    const unsigned bitrate = byte(s, i + 2) >> 4;
    const unsigned rate = (byte(s, i + 2) >> 2) & 3;
    const unsigned padding = (byte(s, i + 2) >> 1) & 1;
    if (version == 1 || layer == 0 || bitrate == 0 || bitrate == 15 || rate == 3) return 0;
    // kbit/s by version (1 or 2/2.5) and layer.
    static constexpr unsigned kbits[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static constexpr unsigned hertz[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const unsigned bits_per_s = 1000 * kbits[mpeg1 ? 0 : 1][3 - layer][bitrate];
    const unsigned samples_per_s = hertz[rate] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    if (layer == 3) return (12 * bits_per_s / samples_per_s + padding) * 4;
    const unsigned slots = layer == 1 && !mpeg1 ? 72 : 144;
    return slots * bits_per_s / samples_per_s + padding;
}

} // namespace

bool SoundFile::detect(std::string_view s) {
    const bool wave = at(s, 8, "WAVE");
    if ((at(s, 0, "RIFF") || at(s, 0, "RIFX") || at(s, 0, "RF64")) && wave) return true;
    if (at(s, 0, "FORM") &&
        (at(s, 8, "AIFF") || at(s, 8, "AIFC") || at(s, 8, "8SVX") || at(s, 8, "16SV")))
        return true;
    // Sony Wave64: the GUIDs of its riff and wave chunks.
    if (at(s, 0, std::string_view("riff\x2e\x91\xcf\x11\xa5\xd6\x28\xdb\x04\xc1\x00\x00", 16)) &&
        at(s, 24, std::string_view("wave\xf3\xac\xd3\x11\x8c\xd1\x00\xc0\x4f\x8e\xdb\x8a", 16)))
        return true;
    // Ogg holding audio libsndfile decodes: the codec's mark in the first packet.
    if (at(s, 0, "OggS"))
        return at(s, 28, "\x01vorbis") || at(s, 28, "OpusHead") ||
               at(s, 28,
                  "\x7f"
                  "FLAC") ||
               at(s, 28, "Speex   ");
    for (std::string_view magic :
         {".snd", "dns.", "fLaC", " paf", "fap ", "NIST_1A", "Creative Voice File", "PVF1\n",
          "Extended Instrument: ", "ALawSoundFile**", "2BIT", "MATLAB 5.0 MAT-file"})
        if (at(s, 0, magic)) return true;
    if (at(s, 0, "caff") && at(s, 8, "desc")) return true;
    if (s.size() >= 4) {
        // IRCAM (Berkeley, CARL): a mark that holds the machine's byte order.
        if ((byte(s, 0) == 0x64 && byte(s, 1) == 0xA3 && (byte(s, 2) & 0xF8) == 0 &&
             byte(s, 3) == 0) ||
            (byte(s, 0) == 0 && (byte(s, 1) & 0xF8) == 0 && byte(s, 2) == 0xA3 &&
             byte(s, 3) == 0x64))
            return true;
        // MIDI sample dump: a system-exclusive message of its own.
        if (byte(s, 0) == 0xF0 && byte(s, 1) == 0x7E && (byte(s, 2) & 0x80) == 0 &&
            byte(s, 3) == 0x01)
            return true;
    }
    // MATLAB 4 (Octave 2.0) files as libsndfile writes them: the first
    // matrix's type, rows and columns, in either byte order.
    if (at(s, 0, std::string_view("\0\0\x03\xe8\0\0\0\x01\0\0\0\x01", 12)) ||
        at(s, 0, std::string_view("\0\0\0\0\x01\0\0\0\x01\0\0\0", 12)))
        return true;
    // MP3 and its kin: a tag before the audio, or two frames in a row (one
    // frame's header alone is found in too many other files, UTF-16 text
    // among them).
    if (at(s, 0, "ID3") && s.size() >= 4 && byte(s, 3) >= 2 && byte(s, 3) <= 4) return true;
    const std::size_t frame = mpeg_frame(s, 0);
    return frame > 0 && mpeg_frame(s, frame) > 0 && ((byte(s, 1) ^ byte(s, frame + 1)) & 0x1E) == 0;
}

bool SoundFile::open(int file, std::string& why_not) {
    handle.reset();
    channels.clear();
    fd = -1;
    struct stat st {};
    if (fstat(file, &st) != 0) {
        why_not = std::strerror(errno);
        return false;
    }
    std::unique_ptr<Handle> h = Handle::open(file, st.st_size, why_not);
    if (!h) return false;
    const SF_INFO& info = h->info;
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
        why_not = "a sound file without channels or sampling rate";
        return false;
    }
    for (int c = 0; c < info.channels; ++c) {
        std::string label = std::to_string(c + 1);
        if (info.channels == 2) label = c == 0 ? "left" : "right";
        channels.push_back({label, "", static_cast<double>(info.samplerate), info.frames});
    }
    handle = std::move(h);
    fd = file;
    return true;
}

ReadStop SoundFile::read(Samples& store, int first, int second, const std::atomic<bool>& cancel,
                         std::atomic<std::uint64_t>& bytes_done, std::uint64_t parallel_above) {
    const int count = static_cast<int>(channels.size());
    if (!handle || first < 0 || first >= count || second >= count) return {};
    if (second < 0) second = first;
    const SF_INFO& info = handle->info;
    const int bytes = exact_sample_bytes(info.format);
    FrameReading how;
    how.frames = info.frames;
    how.rate = static_cast<double>(info.samplerate);
    how.frame_bytes = info.frames > 0 ? static_cast<double>(handle->position.length) /
                                            static_cast<double>(info.frames)
                                      : 0.0;
    how.parallel = bytes > 0 && info.seekable &&
                   static_cast<std::uint64_t>(info.frames) * info.channels * bytes > parallel_above;
    Source source(*handle, first, second);
    // Another thread's own handle, on the same descriptor; none when the
    // file does not open again as it did.
    std::vector<std::unique_ptr<Handle>> others;
    auto another_source = [&]() -> std::unique_ptr<FrameSource> {
        std::string ignored;
        std::unique_ptr<Handle> other = Handle::open(fd, handle->position.length, ignored);
        if (!other || other->info.frames != info.frames || other->info.channels != info.channels ||
            other->info.format != info.format)
            return nullptr;
        others.push_back(std::move(other));
        return std::make_unique<Source>(*others.back(), first, second);
    };
    return read_frames(store, how, source, another_source, cancel, bytes_done);
}
