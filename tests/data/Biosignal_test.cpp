/*
 * Checks that Biosignal detects, opens and reads EDF and BDF recordings, and that it refuses
 * unusable ones with a reason. Where a recording is written and read back, digital() computes each
 * sample from its signal and index, write_recording() hands it to edflib, read_whole() brings one
 * or two signals into a Samples store, and expect_samples() computes the values again to compare.
 * The written values are not kept, so writer and checker must agree on the signal's index and on
 * sample numbers that run on across data records. The hand-made file has its expected values
 * listed in its test.
 */
#include "data/Biosignal.h"

#include "data/Samples.h"
#include "files.h"
#include "recordings.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <edflib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// EDF+ and BDF+ recordings written here with edflib's own writer, from known
// digital values, and a plain EDF file made by hand (tests/fixtures), read
// back through Biosignal into a store.

namespace {

using test_files::TempFolder;
using namespace test_recordings;

// One row describes a signal both to the writer and to the checks. As records last one second in
// the written files, per_record is also the rate in Hz that expect_samples() divides by.
struct Signal {
    const char* label;
    const char* unit;
    int per_record; // samples in a data record of one second
    double physical_min, physical_max;
    int digital_min, digital_max;
};

// The value a digital value stands for: the linear map of the digital range
// onto the physical one.
double physical(const Signal& s, long long digital) {
    // The ends map exactly: for EEG Fp2, -2048 gives -500 and 2047 gives -500 + 4095 * 2000 / 4095
    // = 1500. The division is done in floating point because the physical range is a double.
    return s.physical_min + static_cast<double>(digital - s.digital_min) *
                                (s.physical_max - s.physical_min) / (s.digital_max - s.digital_min);
}

// The digital value of sample i of signal k: the ends of the range among them.
int digital(const Signal& s, int k, long long i) {
    // The range includes both ends, hence the + 1: 65536 values for EEG Fp1, 1001 for Resp. The
    // sum is taken in long long because i * i * 13 passes 32 bits in the long recordings, where i
    // reaches 153599.
    const long long span = static_cast<long long>(s.digital_max) - s.digital_min + 1;
    // Sample 0 is the top of the range for signals 0 and 2 and the bottom for signal 1, so both
    // ends are met whatever the formula below gives.
    if (i == 0) return k % 2 ? s.digital_min : s.digital_max;
    // With i never negative the remainder lies in [0, span), so the result stays in range. Sample
    // 1 of EEG Fp1 is -32768 + (7919 + 13) % 65536 = -24836. The term with k keeps signals apart,
    // so a mix-up of two signals shows.
    return static_cast<int>(s.digital_min + (i * 7919 + k * 104729 + i * i * 13) % span);
}

// The ranges differ on purpose of coverage: the full 16 bits, a narrower one whose physical middle
// is not zero, and one that starts at digital 0. The third signal's rate differs from that of the
// first two, which the tests of same_rate() and of mixed pairs rely on.
const Signal eeg[] = {
    {"EEG Fp1", "uV", 256, -3000.0, 3000.0, -32768, 32767},
    {"EEG Fp2", "uV", 256, -500.0, 1500.0, -2048, 2047},
    {"Resp", "mV", 1, 0.0, 10.0, 0, 1000},
};
// All three span the full 24 bits of a BDF sample, so a value cut to 16 bits or with its sign lost
// would not match. The rates follow the same pattern as in eeg: two fast signals, then a slow one.
const Signal bdf[] = {
    {"Status", "", 256, -262144.0, 262143.0, -8388608, 8388607},
    {"EXG1", "uV", 256, -100.0, 100.0, -8388608, 8388607},
    {"Temp", "degC", 1, 20.0, 45.0, -8388608, 8388607},
};

// Writes `seconds` data records of the three signals in edflib's EDF+ or BDF+,
// with an annotation; false when edflib refuses.
bool write_recording(const std::string& path, int type, const Signal (&signals)[3], int seconds) {
    const int h = edfopen_file_writeonly(path.c_str(), type, 3);
    if (h < 0) return false;
    for (int k = 0; k < 3; ++k) {
        const Signal& s = signals[k];
        // edflib takes these settings only before the first samples are written, so all signals
        // are set up ahead of the loop over the records.
        if (edf_set_samplefrequency(h, k, s.per_record) != 0 ||
            edf_set_physical_minimum(h, k, s.physical_min) != 0 ||
            edf_set_physical_maximum(h, k, s.physical_max) != 0 ||
            edf_set_digital_minimum(h, k, s.digital_min) != 0 ||
            edf_set_digital_maximum(h, k, s.digital_max) != 0 ||
            edf_set_label(h, k, s.label) != 0 || edf_set_physical_dimension(h, k, s.unit) != 0)
            return false;
    }
    bool ok = true;
    std::vector<int> record;
    // edflib expects, for each data record, one call per signal in signal order, each with that
    // signal's full count of samples. The index r * per_record + i carries on from the record
    // before: record 2 of a 256 Hz signal starts at sample 512.
    for (int r = 0; r < seconds && ok; ++r)
        for (int k = 0; k < 3 && ok; ++k) {
            record.clear();
            for (int i = 0; i < signals[k].per_record; ++i)
                record.push_back(digital(signals[k], k, r * signals[k].per_record + i));
            ok = edfwrite_digital_samples(h, record.data()) == 0;
        }
    // Onset and duration in units of 100 microseconds.
    ok = ok && edfwrite_annotation_utf8(h, 5000, 10000, "eyes closed") == 0;
    // The close comes first in the condition so that it runs even when a write has failed; with ok
    // in front it would be skipped.
    return edfclose_file(h) == 0 && ok;
}

// Within a hundredth of a digital step, past the float the store keeps.
void expect_physical(float got, const Signal& s, long long digital_value) {
    const double step = (s.physical_max - s.physical_min) / (s.digital_max - s.digital_min);
    const double want = physical(s, digital_value);
    // The second term allows for rounding to float, which outweighs the first in 24-bit signals:
    // near 100 uV, EXG1 has a hundredth of a step of about 1.2e-7, while neighbouring floats lie
    // about 7.6e-6 apart.
    EXPECT_NEAR(got, want, step * 0.01 + std::fabs(want) * 1e-7);
}

// The store holds samples [0, n) of signals a and b (b < 0: a again).
void expect_samples(const Samples& store, std::size_t n, const Signal (&signals)[3], int a, int b) {
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_EQ(store.size(), n);
    EXPECT_FALSE(store.times_written()) << "sample times are a grid";
    // A read of one signal alone is expected to fill both value columns with it.
    if (b < 0) b = a;
    const double rate = signals[a].per_record;
    for (std::size_t i = 0; i < n; ++i) {
        const auto at = static_cast<long long>(i);
        // Exact equality is meant: a time has to be the index divided by the rate, not a sum of
        // steps that gathers rounding errors.
        ASSERT_EQ(store.times()[i], static_cast<double>(i) / rate) << i;
        SCOPED_TRACE(i);
        expect_physical(store.first()[i], signals[a], digital(signals[a], a, at));
        expect_physical(store.second()[i], signals[b], digital(signals[b], b, at));
        // Stops at the first bad sample instead of reporting thousands. HasFailure() covers the
        // whole test, so after an earlier failure only sample 0 is compared.
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(Biosignal, ReadsWhatEdflibWroteInEdfAndBdf) {
    struct Case {
        const char* name;
        int type;
        const Signal (&signals)[3];
    };
    // Each case pairs a file type with signals whose digital ranges fit it: 16 bits for EDF+, 24
    // for BDF+.
    const Case cases[] = {{"EDF+", EDFLIB_FILETYPE_EDFPLUS, eeg},
                          {"BDF+", EDFLIB_FILETYPE_BDFPLUS, bdf}};
    TempFolder folder;
    const int seconds = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file("recording");
        ASSERT_TRUE(write_recording(path, c.type, c.signals, seconds));
        EXPECT_TRUE(Biosignal::detect(file_start(path)));

        Fd fd(path);
        Biosignal recording;
        std::string why;
        ASSERT_TRUE(recording.open(fd.fd, why)) << why;
        // The annotation signal is not among them.
        ASSERT_EQ(recording.signals().size(), 3u);
        for (int k = 0; k < 3; ++k) {
            const SignalInfo& s = recording.signals()[k];
            EXPECT_EQ(s.label, c.signals[k].label);
            EXPECT_EQ(s.unit, c.signals[k].unit);
            EXPECT_EQ(s.rate, c.signals[k].per_record);
            EXPECT_EQ(s.samples, static_cast<long long>(c.signals[k].per_record) * seconds);
        }
        EXPECT_TRUE(recording.same_rate(0, 1));
        EXPECT_TRUE(recording.same_rate(2, 2));
        EXPECT_FALSE(recording.same_rate(0, 2));
        // Indices past either end, 3 and -1, are expected to give false rather than be an error.
        EXPECT_FALSE(recording.same_rate(0, 3));
        EXPECT_FALSE(recording.same_rate(-1, 0));

        Samples store(1 << 16);
        // Ten seconds at 256 Hz make 2560 samples, the last at 2559 / 256 s. The byte count
        // expected below is that of the whole file, although only two of its three signals are
        // read.
        const Read r = read_whole(recording, store, 0, 1);
        EXPECT_EQ(r.stop.reason, ReadStop::Reason::none);
        expect_samples(store, 2560, c.signals, 0, 1);
        EXPECT_EQ(r.bytes, file_start(path, 1 << 20).size());
        EXPECT_TRUE(store.summary().times_sorted);
        EXPECT_EQ(store.summary().times.high, 2559.0 / 256.0);

        // The slow signal alone, and the fast ones the other way round.
        Samples slow(1 << 16);
        EXPECT_EQ(read_whole(recording, slow, 2, -1).stop.reason, ReadStop::Reason::none);
        expect_samples(slow, seconds, c.signals, 2, -1);
        Samples swapped(1 << 16);
        EXPECT_EQ(read_whole(recording, swapped, 1, 0).stop.reason, ReadStop::Reason::none);
        expect_samples(swapped, 2560, c.signals, 1, 0);
        // Signals of two rates are not read together.
        Samples none(1 << 16);
        // The refusal shows only in the empty store: the stop reason remains none, so a caller has
        // to ask same_rate() beforehand.
        EXPECT_EQ(read_whole(recording, none, 0, 2).stop.reason, ReadStop::Reason::none);
        EXPECT_EQ(none.size(), 0u);
    }
}

// A plain EDF file (not EDF+) written field by field: two signals at 8 and
// 4 Hz (data records of 0.5 s), three records.
TEST(Biosignal, ReadsAPlainEdfFileMadeByHand) {
    const std::string path = fixture("edf_plain.edf");
    EXPECT_TRUE(Biosignal::detect(file_start(path)));
    Fd fd(path);
    Biosignal recording;
    std::string why;
    ASSERT_TRUE(recording.open(fd.fd, why)) << why;
    ASSERT_EQ(recording.signals().size(), 2u);
    const SignalInfo& pressure = recording.signals()[0];
    const SignalInfo& temperature = recording.signals()[1];
    EXPECT_EQ(pressure.label, "Pressure");
    EXPECT_EQ(pressure.unit, "mmHg");
    EXPECT_EQ(pressure.rate, 8.0);
    // Three records of 0.5 s are 1.5 s: 12 samples at 8 Hz, and 6 at 4 Hz for the temperature.
    EXPECT_EQ(pressure.samples, 12);
    EXPECT_EQ(temperature.label, "Temp body");
    EXPECT_EQ(temperature.unit, "degC");
    EXPECT_EQ(temperature.rate, 4.0);
    EXPECT_EQ(temperature.samples, 6);
    EXPECT_FALSE(recording.same_rate(0, 1));

    // Digital -2048..2047 is -100..300 mmHg; 0..1500 is 30..45 degC.
    const Signal p{"", "", 8, -100.0, 300.0, -2048, 2047};
    const Signal t{"", "", 4, 30.0, 45.0, 0, 1500};
    // In file order, four pressures and two temperatures to a record. Digital 0 is -100 + 2048 *
    // 400 / 4095, about 100.05 mmHg, and digital 750 is 37.5 degC.
    const int pressures[] = {-2048, 0, 2047, 100, -1, 1, 500, -500, 2047, -2048, 7, 8};
    const int temperatures[] = {0, 1500, 750, 1, 1499, 3};
    Samples store(100);
    ASSERT_EQ(read_whole(recording, store, 0, -1).stop.reason, ReadStop::Reason::none);
    ASSERT_EQ(store.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store.times()[i], static_cast<double>(i) / 8.0);
        expect_physical(store.first()[i], p, pressures[i]);
        EXPECT_EQ(store.second()[i], store.first()[i]);
    }
    // The ends of the ranges are compared without tolerance, as they have to come out exact.
    EXPECT_EQ(store.first()[0], -100.0f);
    EXPECT_EQ(store.first()[2], 300.0f);

    Samples slow(100);
    // Naming the same signal twice is accepted, as -1 for the second was above.
    ASSERT_EQ(read_whole(recording, slow, 1, 1).stop.reason, ReadStop::Reason::none);
    ASSERT_EQ(slow.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slow.times()[i], static_cast<double>(i) / 4.0);
        expect_physical(slow.first()[i], t, temperatures[i]);
    }
    EXPECT_EQ(slow.first()[1], 45.0f);
}

TEST(Biosignal, DetectsEdfAndBdfByTheirHeaders) {
    const std::string plain = file_start(fixture("edf_plain.edf"));
    TempFolder folder;
    ASSERT_TRUE(write_recording(folder.file("b"), EDFLIB_FILETYPE_BDFPLUS, bdf, 2));
    const std::string bdf_start = file_start(folder.file("b"));
    // Both unchanged headers must be detected first; otherwise the refusals below could have
    // another cause than the one change made to each.
    ASSERT_TRUE(Biosignal::detect(plain));
    ASSERT_TRUE(Biosignal::detect(bdf_start));

    std::string wrong_size = plain;
    // Replacements are padded to the field's eight characters so that the fields after it keep
    // their places. 512 would be right for one signal: 256 bytes, plus 256 for each signal.
    wrong_size.replace(184, 8, "512     "); // two signals need 768
    std::string no_number = plain;
    no_number.replace(184, 8, "76 8    ");
    std::string not_ascii = plain;
    not_ascii[100] = '\x01';
    std::string other_version = plain;
    other_version[0] = '1';
    std::string not_biosemi = bdf_start;
    not_biosemi.replace(1, 7, "BIOSEMX");
    struct Case {
        const char* name;
        std::string start;
    };
    // The text case begins with the same eight characters as an EDF header, and the cut header is
    // one byte short of the 256 fixed ones. The WAV start gives its length, 16, because it
    // contains zero bytes, and is filled up past 256 so that it is not merely too short.
    const Case cases[] = {
        {"empty", ""},
        {"text", "0       1 2\n3 4 5\n"},
        {"header cut short", plain.substr(0, 255)},
        {"header size that does not fit the signals", wrong_size},
        {"header size that is no number", no_number},
        {"a control character in the header", not_ascii},
        {"another version", other_version},
        {"0xFF without BIOSEMI", not_biosemi},
        {"WAV", std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(300, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Biosignal::detect(c.start));
    }
}

TEST(Biosignal, OpenFailsWithAReason) {
    TempFolder folder;
    std::string cut = file_start(fixture("edf_plain.edf"));
    // A record here is six samples of two bytes, so 7 of the last 12 bytes remain.
    cut.resize(cut.size() - 5); // the last data record cut short
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"text", "time first second\n0 1 2\n"},
        {"a data record cut short", cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file("not");
        test_files::write_file(path, c.bytes);
        Fd fd(path);
        Biosignal recording;
        std::string why;
        EXPECT_FALSE(recording.open(fd.fd, why));
        EXPECT_FALSE(why.empty());
        // A failed open must leave no signals behind, even where the header itself could be read,
        // as in the cut file.
        EXPECT_TRUE(recording.signals().empty());
    }
}

// Two Biosignals on one file at once: edflib refuses a path it has open, and
// each opens a descriptor of its own.
TEST(Biosignal, OneFileOpensTwiceAtOnce) {
    const std::string path = fixture("edf_plain.edf");
    Fd fd(path);
    Biosignal a, b;
    std::string why;
    ASSERT_TRUE(a.open(fd.fd, why)) << why;
    ASSERT_TRUE(b.open(fd.fd, why)) << why;
    Samples store(100);
    // Reads through the second while the first is still open.
    EXPECT_EQ(read_whole(b, store, 0, -1).stop.reason, ReadStop::Reason::none);
    EXPECT_EQ(store.size(), 12u);
}

// Passed as the last argument of read_whole(), a threshold: the highest value stands for a read on
// one thread, zero for one shared between threads.
constexpr std::uint64_t one_thread = UINT64_MAX;
constexpr std::uint64_t every_core = 0;

TEST(Biosignal, AStoreThatIsFullStopsAtTheFirstSampleThatDoesNotFit) {
    TempFolder folder;
    const std::string path = folder.file("long.edf");
    // 600 s at 256 Hz are 153600 samples, more than either store has room for. Both fill up inside
    // a data record: 1000 is 3 * 256 + 232, and 100000 is 390 * 256 + 160.
    ASSERT_TRUE(write_recording(path, EDFLIB_FILETYPE_EDFPLUS, eeg, 600));
    for (std::uint64_t threads : {one_thread, every_core})
        for (std::size_t room : {1000u, 100'000u}) {
            SCOPED_TRACE(std::to_string(room) + (threads ? ", one thread" : ", two"));
            Fd fd(path);
            Biosignal recording;
            std::string why;
            ASSERT_TRUE(recording.open(fd.fd, why)) << why;
            Samples store(room);
            const Read r = read_whole(recording, store, 0, 1, threads);
            EXPECT_EQ(r.stop.reason, ReadStop::Reason::out_of_memory);
            // The stop's line counts samples from 1, so with room for 1000 it names 1001.
            // Everything before it must have been kept, with several threads too.
            EXPECT_EQ(r.stop.line, static_cast<long long>(room) + 1);
            expect_samples(store, room, eeg, 0, 1);
        }
}

TEST(Biosignal, EveryCoreReadsWhatOneReads) {
    TempFolder folder;
    const std::string path = folder.file("long.bdf");
    ASSERT_TRUE(write_recording(path, EDFLIB_FILETYPE_BDFPLUS, bdf, 600));
    Samples stores[2] = {Samples(1 << 20), Samples(1 << 20)};
    const std::uint64_t thresholds[2] = {one_thread, every_core};
    for (int k = 0; k < 2; ++k) {
        Fd fd(path);
        Biosignal recording;
        std::string why;
        ASSERT_TRUE(recording.open(fd.fd, why)) << why;
        EXPECT_EQ(read_whole(recording, stores[k], 1, 0, thresholds[k]).stop.reason,
                  ReadStop::Reason::none);
    }
    const std::size_t n = 256 * 600;
    // One store is checked against the written values and the other against this store, so both
    // are known to be right. The order 1, 0 also has the signals swapped.
    expect_samples(stores[1], n, bdf, 1, 0);
    ASSERT_EQ(stores[0].size(), n);
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(stores[0].times()[i], stores[1].times()[i]) << i;
    // Comparing bytes is stricter than comparing floats: it tells 0.0 from -0.0 and allows no
    // rounding difference between the two ways of reading.
    EXPECT_EQ(std::memcmp(stores[0].first(), stores[1].first(), n * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(stores[0].second(), stores[1].second(), n * sizeof(float)), 0);
    EXPECT_EQ(stores[0].summary().values.low, stores[1].summary().values.low);
    EXPECT_EQ(stores[0].summary().values.high, stores[1].summary().values.high);
}

} // namespace
