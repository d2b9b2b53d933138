#include "data/SoundFile.h"

#include "data/Samples.h"
#include "files.h"
#include "recordings.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Sound files written here with libsndfile's own writer, from known
// integers, and read back through SoundFile into a store.

namespace {

using test_files::TempFolder;
using namespace test_recordings;

enum class Kind { u8, s16, s24, s32, f32 };

struct Encoding {
    Kind kind;
    int format; // major | subtype
    int bits;   // of the integers written; 0 for floats
};

// Sample v of channel c in frame i: integers over the encoding's whole range,
// its two ends among them.
long long integer_sample(int bits, long long i, int c) {
    const long long low = -(1LL << (bits - 1)), high = (1LL << (bits - 1)) - 1;
    if (i == 0) return c % 2 ? low : high;
    if (i == 1) return c % 2 ? high : low;
    // A walk that differs between channels and reaches far into the range.
    const long long span = high - low + 1;
    const long long v = (i * 7919 + c * 104729 + i * i * 31) % span;
    return low + v;
}

float float_sample(long long i, int c) {
    return static_cast<float>(std::sin(0.01 * static_cast<double>(i) + c) * (1.5 + c));
}

// What libsndfile's float reading gives for the integer v of `bits`: v over
// the full scale, in float arithmetic.
float expected_value(const Encoding& e, long long i, int c) {
    if (e.kind == Kind::f32) return float_sample(i, c);
    const long long v = integer_sample(e.bits, i, c);
    return static_cast<float>(v) / static_cast<float>(1LL << (e.bits - 1));
}

// Writes `frames` frames of `channels` in encoding `e`; false when
// libsndfile refuses.
bool write_sound(const std::string& path, const Encoding& e, int channels, int rate,
                 long long frames) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = e.format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    // Integers left-justified in libsndfile's 32-bit ints, so that every bit
    // written is one of the file's.
    std::vector<int> ints;
    std::vector<float> floats;
    for (long long i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            if (e.kind == Kind::f32)
                floats.push_back(float_sample(i, c));
            else
                ints.push_back(static_cast<int>(
                    static_cast<std::uint32_t>(integer_sample(e.bits, i, c)) << (32 - e.bits)));
        }
    const sf_count_t written = e.kind == Kind::f32 ? sf_writef_float(f, floats.data(), frames)
                                                   : sf_writef_int(f, ints.data(), frames);
    return sf_close(f) == 0 && written == frames;
}

const Encoding u8{Kind::u8, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8};
const Encoding s16{Kind::s16, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16};
const Encoding s24{Kind::s24, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 24};
const Encoding s32{Kind::s32, SF_FORMAT_WAV | SF_FORMAT_PCM_32, 32};
const Encoding f32{Kind::f32, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0};

// The store holds frames [0, n) of channels a and b (b < 0: a again) as
// libsndfile reads them, at rate `rate`.
void expect_frames(const Samples& store, std::size_t n, const Encoding& e, double rate, int a,
                   int b) {
    ASSERT_EQ(store.size(), n);
    // Frame times are a grid: none of them takes memory.
    EXPECT_FALSE(store.times_written());
    if (b < 0) b = a;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < n && wrong < 5; ++i) {
        const auto frame = static_cast<long long>(i);
        const bool ok = store.times()[i] == static_cast<double>(i) / rate &&
                        store.first()[i] == expected_value(e, frame, a) &&
                        store.second()[i] == expected_value(e, frame, b);
        if (!ok) {
            ++wrong;
            ADD_FAILURE() << "frame " << i << ": " << store.times()[i] << " " << store.first()[i]
                          << " " << store.second()[i] << ", want " << expected_value(e, frame, a)
                          << " " << expected_value(e, frame, b);
        }
    }
}

TEST(SoundFile, ReadsEveryEncodingAndChannelChoiceAsLibsndfileScalesIt) {
    struct Case {
        const char* name;
        Encoding encoding;
        int channels, rate, first, second;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"8-bit unsigned mono", u8, 1, 8000, 0, -1, {"1"}},
        {"16-bit stereo", s16, 2, 44100, 0, 1, {"left", "right"}},
        {"16-bit stereo, channels swapped", s16, 2, 44100, 1, 0, {"left", "right"}},
        {"24-bit stereo, right alone", s24, 2, 96000, 1, -1, {"left", "right"}},
        {"32-bit mono", s32, 1, 48000, 0, -1, {"1"}},
        {"32-bit float stereo", f32, 2, 22050, 0, 1, {"left", "right"}},
        {"16-bit, 4 channels: 3 and 1", s16, 4, 16000, 2, 0, {"1", "2", "3", "4"}},
        {"float, 4 channels: 4 and 2", f32, 4, 11025, 3, 1, {"1", "2", "3", "4"}},
        {"24-bit, 4 channels: 2 twice", s24, 4, 32000, 1, 1, {"1", "2", "3", "4"}},
    };
    TempFolder folder;
    const long long frames = 3001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file("sound.wav");
        ASSERT_TRUE(write_sound(path, c.encoding, c.channels, c.rate, frames));
        EXPECT_TRUE(SoundFile::detect(file_start(path)));

        Fd fd(path);
        SoundFile sound;
        std::string why;
        ASSERT_TRUE(sound.open(fd.fd, why)) << why;
        ASSERT_EQ(sound.signals().size(), c.labels.size());
        for (std::size_t k = 0; k < c.labels.size(); ++k) {
            EXPECT_EQ(sound.signals()[k].label, c.labels[k]);
            EXPECT_EQ(sound.signals()[k].unit, "");
            EXPECT_EQ(sound.signals()[k].rate, c.rate);
            EXPECT_EQ(sound.signals()[k].samples, frames);
        }
        Samples store(1 << 20);
        const Read r = read_whole(sound, store, c.first, c.second);
        EXPECT_EQ(r.stop.reason, ReadStop::Reason::none);
        expect_frames(store, frames, c.encoding, c.rate, c.first, c.second);
        // The progress ends at the file's size.
        EXPECT_EQ(r.bytes, file_start(path, 1 << 20).size());

        // The summary is the one the store works out itself.
        std::vector<double> times(store.size());
        for (std::size_t i = 0; i < times.size(); ++i) times[i] = store.times()[i];
        const PieceSummary all =
            summary_of(times.data(), store.first(), store.second(), store.size());
        const SampleSummary& sum = store.summary();
        EXPECT_TRUE(sum.times_sorted);
        EXPECT_EQ(sum.times.low, 0.0);
        EXPECT_EQ(sum.times.high, static_cast<double>(frames - 1) / c.rate);
        EXPECT_EQ(sum.values.low, std::min(all.first.low, all.second.low));
        EXPECT_EQ(sum.values.high, std::max(all.first.high, all.second.high));
        EXPECT_EQ(sum.missing_first + sum.missing_second, 0u);
    }
}

// 16-bit samples are read as integers and scaled by SoundFile: every one of
// the 65536 values is the float that libsndfile's own float reading gives,
// in WAV and in FLAC.
TEST(SoundFile, SixteenBitScalingIsLibsndfilesForEveryValue) {
    TempFolder folder;
    for (int format : {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                       SF_FORMAT_AIFF | SF_FORMAT_PCM_16}) {
        SCOPED_TRACE(format);
        const std::string path = folder.file("all");
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = format;
        std::vector<short> all;
        for (int v = -32768; v <= 32767; ++v) all.push_back(static_cast<short>(v));
        SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(sf_writef_short(out, all.data(), 65536), 65536);
        sf_close(out);

        SF_INFO in_info{};
        SNDFILE* in = sf_open(path.c_str(), SFM_READ, &in_info);
        ASSERT_NE(in, nullptr);
        std::vector<float> reference(65536);
        ASSERT_EQ(sf_readf_float(in, reference.data(), 65536), 65536);
        sf_close(in);

        Fd fd(path);
        SoundFile sound;
        std::string why;
        ASSERT_TRUE(sound.open(fd.fd, why)) << why;
        Samples store(1 << 17);
        ASSERT_EQ(read_whole(sound, store, 0, -1).stop.reason, ReadStop::Reason::none);
        ASSERT_EQ(store.size(), 65536u);
        EXPECT_EQ(std::memcmp(store.first(), reference.data(), 65536 * sizeof(float)), 0);
        EXPECT_EQ(store.first()[0], -1.0f);
        EXPECT_EQ(store.first()[32768], 0.0f);
        EXPECT_EQ(store.first()[65535], 32767.0f / 32768.0f);
    }
}

// Float files may hold values that are no numbers: infinities and NaNs of
// any kind are missing values (quiet NaN), values beyond +-1 stay.
TEST(SoundFile, FloatFilesKeepLargeValuesAndMissNonFiniteOnes) {
    TempFolder folder;
    const std::string path = folder.file("float.wav");
    SF_INFO info{};
    info.samplerate = 1000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    const float inf = std::numeric_limits<float>::infinity();
    const float written[] = {2.5f,  -inf, inf, std::numeric_limits<float>::quiet_NaN(),
                             -7.0f, 0.25f};
    SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(sf_writef_float(out, written, 3), 3);
    sf_close(out);

    Fd fd(path);
    SoundFile sound;
    std::string why;
    ASSERT_TRUE(sound.open(fd.fd, why)) << why;
    Samples store(100);
    ASSERT_EQ(read_whole(sound, store, 0, 1).stop.reason, ReadStop::Reason::none);
    ASSERT_EQ(store.size(), 3u);
    EXPECT_EQ(store.first()[0], 2.5f);
    EXPECT_TRUE(std::isnan(store.second()[0]));
    EXPECT_TRUE(std::isnan(store.first()[1]));
    EXPECT_TRUE(std::isnan(store.second()[1]));
    EXPECT_EQ(store.first()[2], -7.0f);
    EXPECT_EQ(store.second()[2], 0.25f);
    EXPECT_EQ(store.summary().missing_first, 1u);
    EXPECT_EQ(store.summary().missing_second, 2u);
    EXPECT_EQ(store.summary().values.low, -7.0f);
    EXPECT_EQ(store.summary().values.high, 2.5f);
}

// Every format that libsndfile writes and that has a mark of its own is
// recognised by its first bytes, and opens and reads.
TEST(SoundFile, DetectsAndReadsEveryMarkedFormatLibsndfileWrites) {
    TempFolder folder;
    int majors = 0, subtypes = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &majors, sizeof majors);
    sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE_COUNT, &subtypes, sizeof subtypes);
    int tried = 0;
    for (int m = 0; m < majors; ++m) {
        SF_FORMAT_INFO major{};
        major.format = m;
        sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &major, sizeof major);
        const int kind = major.format & SF_FORMAT_TYPEMASK;
        // Headerless, or known by a file's length or its resource fork alone.
        if (kind == SF_FORMAT_RAW || kind == SF_FORMAT_SD2 || kind == SF_FORMAT_HTK ||
            kind == SF_FORMAT_MPC2K)
            continue;
        // The first subtype libsndfile writes mono 8 kHz in (e.g. Vorbis in Ogg).
        for (int s = 0; s < subtypes; ++s) {
            SF_FORMAT_INFO subtype{};
            subtype.format = s;
            sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE, &subtype, sizeof subtype);
            SF_INFO info{};
            info.samplerate = 8000;
            info.channels = 1;
            info.format = major.format | subtype.format;
            if (!sf_format_check(&info)) continue;
            SCOPED_TRACE(std::string(major.name) + ", " + subtype.name);
            const std::string path = folder.file(std::string("sound.") + major.extension);
            SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
            if (!out) continue;
            std::vector<short> values(4000);
            for (std::size_t i = 0; i < values.size(); ++i)
                values[i] = static_cast<short>(8000 * std::sin(0.05 * static_cast<double>(i)));
            const sf_count_t written = sf_writef_short(out, values.data(), 4000);
            sf_close(out);
            ASSERT_EQ(written, 4000);
            ++tried;

            EXPECT_TRUE(SoundFile::detect(file_start(path)));
            Fd fd(path);
            SoundFile sound;
            std::string why;
            ASSERT_TRUE(sound.open(fd.fd, why)) << why;
            ASSERT_EQ(sound.signals().size(), 1u);
            const long long frames = sound.signals()[0].samples;
            // Lossy codecs add frames of their own at the ends.
            EXPECT_GE(frames, 3000);
            Samples store(1 << 16);
            EXPECT_EQ(read_whole(sound, store, 0, -1).stop.reason, ReadStop::Reason::none);
            EXPECT_EQ(static_cast<long long>(store.size()), frames);
            break;
        }
    }
    EXPECT_GE(tried, 20);
}

TEST(SoundFile, DetectsNothingElse) {
    TempFolder folder;
    const std::string wav = folder.file("a.wav");
    ASSERT_TRUE(write_sound(wav, s16, 2, 8000, 100));
    const std::string wave_start = file_start(wav);
    // A UTF-16 text starts with what looks like an MPEG frame's header.
    const std::string utf16 = std::string("\xff\xfe", 2) + std::string("t\0i\0m\0e\0\n\0", 10);
    struct Case {
        const char* name;
        std::string start;
    };
    const Case cases[] = {
        {"empty", ""},
        {"text", "time first second\n0 1 2\n1 2 3\n"},
        {"PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"ELF", std::string("\x7f"
                            "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                            16)},
        {"JPEG", std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11)},
        {"UTF-16 text", utf16},
        {"truncated WAV header", wave_start.substr(0, 10)},
        {"RIFF that is no WAVE", "RIFF\x10\0\0\0AVI LIST"},
        {"Ogg of video", std::string("OggS\0\x02", 6) + std::string(22, '\0') + "\x80theora"},
        {"EDF", "0       patient"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(SoundFile::detect(c.start));
    }
    EXPECT_TRUE(SoundFile::detect(wave_start));
}

TEST(SoundFile, OpenFailsWithAReason) {
    TempFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"text", "time first second\n0 1 2\n"},
        {"a header cut short", "RIFF\x24\x10\0\0WAVEfmt "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file("not");
        test_files::write_file(path, c.bytes);
        Fd fd(path);
        SoundFile sound;
        std::string why;
        EXPECT_FALSE(sound.open(fd.fd, why));
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(sound.signals().empty());
    }
    const std::string text = folder.file("text");
    test_files::write_file(text, "0 1 2\n");
    Fd fd(text);
    SoundFile sound;
    std::string why;
    EXPECT_FALSE(sound.open(fd.fd, why));
    EXPECT_EQ(why, "not a sound file libsndfile reads");
}

// The caller's descriptor keeps its own offset: the library reads through
// positions of its own.
TEST(SoundFile, LeavesTheDescriptorsOffsetAlone) {
    TempFolder folder;
    const std::string path = folder.file("a.wav");
    ASSERT_TRUE(write_sound(path, s16, 2, 8000, 1000));
    Fd fd(path);
    ASSERT_EQ(lseek(fd.fd, 7, SEEK_SET), 7);
    SoundFile sound;
    std::string why;
    ASSERT_TRUE(sound.open(fd.fd, why)) << why;
    Samples store(2000);
    ASSERT_EQ(read_whole(sound, store, 0, 1, 0).stop.reason, ReadStop::Reason::none);
    EXPECT_EQ(lseek(fd.fd, 0, SEEK_CUR), 7);
    expect_frames(store, 1000, s16, 8000, 0, 1);
}

// A file whose data ends before its header says: the frames there are.
TEST(SoundFile, AFileCutShortGivesTheFramesItHolds) {
    TempFolder folder;
    const std::string path = folder.file("cut.wav");
    ASSERT_TRUE(write_sound(path, s16, 2, 8000, 1000));
    const std::string whole = file_start(path);
    const std::size_t header = whole.size() - 1000 * 4;
    test_files::write_file(path, whole.substr(0, header + 600 * 4 + 2));
    Fd fd(path);
    SoundFile sound;
    std::string why;
    ASSERT_TRUE(sound.open(fd.fd, why)) << why;
    Samples store(2000);
    EXPECT_EQ(read_whole(sound, store, 0, 1).stop.reason, ReadStop::Reason::none);
    expect_frames(store, 600, s16, 8000, 0, 1);
}

constexpr std::uint64_t one_thread = UINT64_MAX;
constexpr std::uint64_t every_core = 0;

// A store with room for fewer frames than the file holds: out_of_memory at
// the first frame (1-based) that does not fit, the frames before it kept. On
// two threads the pieces of 65536 frames alternate between the threads, so
// that the room runs out in one thread's piece or the other's.
TEST(SoundFile, AStoreThatIsFullStopsAtTheFirstFrameThatDoesNotFit) {
    TempFolder folder;
    const std::string path = folder.file("long.wav");
    const long long frames = 250'000;
    ASSERT_TRUE(write_sound(path, s16, 2, 48000, frames));
    for (std::uint64_t threads : {one_thread, every_core})
        for (std::size_t room : {1000u, 65536u, 100'000u, 150'000u}) {
            SCOPED_TRACE(std::to_string(room) + (threads ? " frames, one thread" : ", every core"));
            Fd fd(path);
            SoundFile sound;
            std::string why;
            ASSERT_TRUE(sound.open(fd.fd, why)) << why;
            Samples store(room);
            const Read r = read_whole(sound, store, 0, 1, threads);
            EXPECT_EQ(r.stop.reason, ReadStop::Reason::out_of_memory);
            EXPECT_EQ(r.stop.line, static_cast<long long>(room) + 1);
            expect_frames(store, room, s16, 48000, 0, 1);
        }
}

// Every core gives exactly what one gives: every time, value and summary.
TEST(SoundFile, EveryCoreReadsWhatOneReads) {
    TempFolder folder;
    struct Case {
        const char* name;
        Encoding encoding;
        int channels, first, second;
        long long frames;
    };
    const Case cases[] = {
        {"16-bit stereo", s16, 2, 0, 1, 300'001},
        {"float, 4 channels", f32, 4, 3, 2, 200'000},
        {"24-bit mono", s24, 1, 0, -1, 131'073},
        {"8-bit, two pieces exactly", u8, 1, 0, -1, 131'072},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file("two.wav");
        ASSERT_TRUE(write_sound(path, c.encoding, c.channels, 44100, c.frames));
        Samples stores[2] = {Samples(1 << 20), Samples(1 << 20)};
        const std::uint64_t thresholds[2] = {one_thread, every_core};
        std::uint64_t bytes[2];
        for (int k = 0; k < 2; ++k) {
            Fd fd(path);
            SoundFile sound;
            std::string why;
            ASSERT_TRUE(sound.open(fd.fd, why)) << why;
            const Read r = read_whole(sound, stores[k], c.first, c.second, thresholds[k]);
            EXPECT_EQ(r.stop.reason, ReadStop::Reason::none);
            bytes[k] = r.bytes;
        }
        // The progress of all pieces adds up to the file's size.
        EXPECT_EQ(bytes[0], file_start(path, 1 << 24).size());
        EXPECT_EQ(bytes[1], bytes[0]);
        expect_frames(stores[1], static_cast<std::size_t>(c.frames), c.encoding, 44100, c.first,
                      c.second);
        const std::size_t n = stores[0].size();
        ASSERT_EQ(stores[1].size(), n);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(stores[0].times()[i], stores[1].times()[i]) << i;
        EXPECT_EQ(std::memcmp(stores[0].first(), stores[1].first(), n * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(stores[0].second(), stores[1].second(), n * sizeof(float)), 0);
        const SampleSummary &a = stores[0].summary(), &b = stores[1].summary();
        EXPECT_EQ(a.times.high, b.times.high);
        EXPECT_EQ(a.values.low, b.values.low);
        EXPECT_EQ(a.values.high, b.values.high);
        EXPECT_TRUE(b.times_sorted);
        // The index agrees with the values over stretches across the pieces.
        for (std::size_t from : {0u, 60'000u, 65'535u, 100'000u})
            for (std::size_t to : {n, from + 70'000})
                if (to <= n) {
                    const Range e = stores[1].first_index().range(stores[1].first(), from, to);
                    const Range plain = extremes_of(stores[1].first() + from, to - from);
                    EXPECT_EQ(e.low, plain.low);
                    EXPECT_EQ(e.high, plain.high);
                }
    }
}

TEST(SoundFile, ACancelledReadStopsWithoutAReason) {
    TempFolder folder;
    const std::string path = folder.file("a.wav");
    ASSERT_TRUE(write_sound(path, s16, 2, 8000, 200'000));
    for (std::uint64_t threads : {one_thread, every_core}) {
        Fd fd(path);
        SoundFile sound;
        std::string why;
        ASSERT_TRUE(sound.open(fd.fd, why)) << why;
        Samples store(1 << 20);
        std::atomic<bool> cancel{true};
        std::atomic<std::uint64_t> bytes{0};
        EXPECT_EQ(sound.read(store, 0, 1, cancel, bytes, threads).reason, ReadStop::Reason::none);
        EXPECT_EQ(store.size(), 0u);
    }
}

} // namespace
