// Reading binary recordings whole into a store: a 16-bit stereo WAV through
// libsndfile on one thread and on every core, beside the plain reading of the same
// bytes (what `cat FILE > /dev/null` does), and an EDF file through edflib.
// The files are written once into the folder of the measurement files
// ($TAVO_BENCH_DATA or tavo-bench-data in the temporary folder).
//
// The goal for the WAV of 100M frames (400 MB) on two cores (taskset -c 0,1),
// warm cache: within 1.5 times the plain reading + 0.3 s.
#include "data/Biosignal.h"
#include "data/Samples.h"
#include "data/SoundFile.h"

#include <benchmark/benchmark.h>

#include <edflib.h>
#include <sndfile.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path bench_folder() {
    const char* chosen = std::getenv("TAVO_BENCH_DATA");
    const fs::path folder =
        chosen ? fs::path(chosen) : fs::temp_directory_path() / "tavo-bench-data";
    fs::create_directories(folder);
    return folder;
}

// Made under a name of its own and renamed when whole, so that a run that
// stops halfway leaves no half file for the next.
template <class Write> std::string made_once(const std::string& name, Write write) {
    const fs::path path = bench_folder() / name;
    std::error_code error;
    if (fs::exists(path) && fs::file_size(path, error) > 0) return path.string();
    const std::string unfinished = path.string() + ".unfinished";
    if (!write(unfinished)) throw std::runtime_error("cannot write " + unfinished);
    fs::rename(unfinished, path);
    return path.string();
}

// A 16-bit stereo WAV of `frames` frames of noise at 48 kHz.
const std::string& wav_file(long long frames) {
    static std::map<long long, std::string> paths;
    auto known = paths.find(frames);
    if (known != paths.end()) return known->second;
    return paths[frames] = made_once(
               "sound-" + std::to_string(frames) + ".wav", [frames](const std::string& to) {
                   SF_INFO info{};
                   info.samplerate = 48000;
                   info.channels = 2;
                   info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
                   SNDFILE* f = sf_open(to.c_str(), SFM_WRITE, &info);
                   if (!f) return false;
                   std::vector<short> block(2 << 16);
                   std::uint32_t state = 1;
                   bool ok = true;
                   for (long long done = 0; done < frames && ok;) {
                       const long long n = std::min<long long>(frames - done, 1 << 16);
                       for (long long i = 0; i < 2 * n; ++i) {
                           state = state * 1103515245u + 12345u;
                           block[static_cast<std::size_t>(i)] = static_cast<short>(state >> 16);
                       }
                       ok = sf_writef_short(f, block.data(), n) == n;
                       done += n;
                   }
                   return sf_close(f) == 0 && ok;
               });
}

// An EDF+ file of two signals at 1 kHz (and an annotation signal), `seconds`
// data records of one second; one size only.
const std::string& edf_file(int seconds) {
    static const std::string path = made_once(
        "biosignal-" + std::to_string(seconds) + ".edf", [seconds](const std::string& to) {
            const int h = edfopen_file_writeonly(to.c_str(), EDFLIB_FILETYPE_EDFPLUS, 2);
            if (h < 0) return false;
            for (int s = 0; s < 2; ++s) {
                edf_set_samplefrequency(h, s, 1000);
                edf_set_physical_maximum(h, s, 3000.0);
                edf_set_physical_minimum(h, s, -3000.0);
                edf_set_digital_maximum(h, s, 32767);
                edf_set_digital_minimum(h, s, -32768);
                edf_set_label(h, s, s == 0 ? "EEG Fp1" : "EEG Fp2");
                edf_set_physical_dimension(h, s, "uV");
            }
            std::vector<int> record(1000);
            bool ok = true;
            for (int r = 0; r < seconds && ok; ++r)
                for (int s = 0; s < 2 && ok; ++s) {
                    for (int i = 0; i < 1000; ++i) record[i] = (r * 7 + i * 13 + s) % 65536 - 32768;
                    ok = edfwrite_digital_samples(h, record.data()) == 0;
                }
            return edfclose_file(h) == 0 && ok;
        });
    return path;
}

struct Fd {
    int fd;
    explicit Fd(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// What cat does: the file's bytes through a buffer of 128 KiB.
void BM_plain_read(benchmark::State& state) {
    const std::string& path = wav_file(state.range(0));
    std::vector<char> buffer(128 << 10);
    for (auto _ : state) {
        Fd fd(path);
        std::int64_t total = 0;
        for (ssize_t got; (got = ::read(fd.fd, buffer.data(), buffer.size())) > 0;) total += got;
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}
BENCHMARK(BM_plain_read)->Arg(100'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// threads: 1 or 2; the store made afresh, as for every file opened.
void BM_read_wav(benchmark::State& state) {
    const long long frames = state.range(0);
    const std::string& path = wav_file(frames);
    const std::uint64_t above = state.range(1) == 2 ? parallel_bytes : UINT64_MAX;
    for (auto _ : state) {
        Fd fd(path);
        SoundFile sound;
        std::string why;
        if (!sound.open(fd.fd, why)) {
            state.SkipWithError(why.c_str());
            break;
        }
        Samples store(static_cast<std::size_t>(frames));
        std::atomic<bool> cancel{false};
        std::atomic<std::uint64_t> bytes{0};
        const ReadStop stop = sound.read(store, 0, 1, cancel, bytes, above);
        if (stop.reason != ReadStop::Reason::none ||
            store.size() != static_cast<std::size_t>(frames)) {
            state.SkipWithError("not read whole");
            break;
        }
        benchmark::DoNotOptimize(store.times());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_read_wav)
    ->Args({10'000'000, 2})
    ->Args({100'000'000, 1})
    ->Args({100'000'000, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The store alone, on one thread: writing 100M samples and taking them in
// (times, two channels, the index), without any file. Into fresh memory
// (0), or into memory whose first touch was paid for outside the timing (1).
void BM_fill_store(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        Samples store(n);
        if (state.range(1) == 1) {
            state.PauseTiming();
            if (store.room(n).size != n) state.SkipWithError("no memory");
            store.prepare_ahead(n);
            state.ResumeTiming();
        }
        for (std::size_t done = 0; done < n;) {
            const Samples::Room r = store.room(std::min<std::size_t>(n - done, 1 << 16));
            for (std::size_t i = 0; i < r.size; ++i) {
                r.times[i] = static_cast<double>(done + i);
                r.first[i] = r.second[i] = 0.5f;
            }
            if (r.size == 0 || !store.add(r.size)) {
                state.SkipWithError("no memory");
                break;
            }
            done += r.size;
        }
        benchmark::DoNotOptimize(store.times());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_fill_store)
    ->Args({100'000'000, 0})
    ->Args({100'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Two signals of an EDF+ file of 10M samples each, through edflib.
void BM_read_edf(benchmark::State& state) {
    const std::string& path = edf_file(10'000);
    const std::uint64_t above = state.range(0) == 2 ? parallel_bytes : UINT64_MAX;
    for (auto _ : state) {
        Fd fd(path);
        Biosignal recording;
        std::string why;
        if (!recording.open(fd.fd, why)) {
            state.SkipWithError(why.c_str());
            break;
        }
        Samples store(static_cast<std::size_t>(recording.signals()[0].samples));
        std::atomic<bool> cancel{false};
        std::atomic<std::uint64_t> bytes{0};
        const ReadStop stop = recording.read(store, 0, 1, cancel, bytes, above);
        if (stop.reason != ReadStop::Reason::none || store.size() != 10'000'000u) {
            state.SkipWithError("not read whole");
            break;
        }
        benchmark::DoNotOptimize(store.times());
    }
    state.SetItemsProcessed(state.iterations() * 10'000'000);
}
BENCHMARK(BM_read_edf)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
