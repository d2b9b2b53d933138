#include "data/Biosignal.h"

#include "data/Samples.h"

#include <edflib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

namespace {

// edflib keeps its open files in a table of its own, which opening and
// closing change unguarded: one at a time.
std::mutex opening;

std::string trimmed(const char* text) {
    std::string_view s(text);
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

const char* reason(int error) {
    switch (error) {
    case EDFLIB_MALLOC_ERROR:
        return "out of memory";
    case EDFLIB_NO_SUCH_FILE_OR_DIRECTORY:
        return "the file cannot be opened";
    case EDFLIB_FILE_CONTAINS_FORMAT_ERRORS:
        return "not an EDF or BDF file that edflib reads";
    case EDFLIB_MAXFILES_REACHED:
        return "too many EDF and BDF files open";
    case EDFLIB_FILE_READ_ERROR:
        return "the file cannot be read";
    case EDFLIB_FILE_ALREADY_OPENED:
        return "the file is open already";
    case EDFLIB_FILE_IS_DISCONTINUOUS:
        return "a discontinuous recording (EDF+D or BDF+D), which edflib does not read";
    case EDFLIB_NUMBER_OF_SIGNALS_INVALID:
        return "too many signals";
    default:
        return "not an EDF or BDF file";
    }
}

// A whole number field of the header (ASCII, padded with spaces), or -1.
long long header_number(std::string_view field) {
    const auto first = field.find_first_not_of(' ');
    if (first == std::string_view::npos) return -1;
    const auto last = field.find_last_not_of(' ');
    long long n = 0;
    for (std::size_t i = first; i <= last; ++i) {
        if (field[i] < '0' || field[i] > '9' || n > 1'000'000'000) return -1;
        n = n * 10 + (field[i] - '0');
    }
    return n;
}

constexpr float missing = std::numeric_limits<float>::quiet_NaN();

} // namespace

struct Biosignal::Handle {
    int fd = -1;  // a copy of the caller's, whose /proc/self/fd entry edflib opened
    int edf = -1; // edflib's handle
    std::unique_ptr<edf_hdr_struct> header = std::make_unique<edf_hdr_struct>();

    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        std::lock_guard<std::mutex> lock(opening);
        if (edf >= 0) edfclose_file(edf);
        // Closed after edflib let go of its path, so that no other file takes
        // the number (and the path) while edflib holds it.
        if (fd >= 0) ::close(fd);
    }

    // edflib's handle on the file at `caller_fd`, or none and why not.
    static std::unique_ptr<Handle> open(int caller_fd, std::string& why_not) {
        auto h = std::make_unique<Handle>();
        // A number of its own: edflib refuses a path it has open already.
        h->fd = fcntl(caller_fd, F_DUPFD_CLOEXEC, 0);
        if (h->fd < 0) {
            why_not = std::strerror(errno);
            return nullptr;
        }
        const std::string path = "/proc/self/fd/" + std::to_string(h->fd);
        std::lock_guard<std::mutex> lock(opening);
        if (edfopen_file_readonly(path.c_str(), h->header.get(), EDFLIB_DO_NOT_READ_ANNOTATIONS) !=
            0) {
            why_not = reason(h->header->filetype);
            return nullptr;
        }
        h->edf = h->header->handle;
        return h;
    }
};

// Reads two signals through one handle, a block at a time, as doubles that
// become the store's floats.
struct Biosignal::Source : FrameSource {
    Handle& handle;
    int a, b;
    std::vector<double> buffer;

    Source(Handle& h, int first, int second)
        : handle(h), a(first), b(second), buffer(std::size_t{1} << 16) {}

    // Samples [from, from + n) of signal s into `into`: the number read.
    std::size_t read_signal(int s, long long from, std::size_t n, float* into) {
        if (edftell(handle.edf, s) != from && edfseek(handle.edf, s, from, EDFSEEK_SET) != from)
            return 0;
        std::size_t done = 0;
        while (done < n) {
            const int want = static_cast<int>(std::min(n - done, buffer.size()));
            const int got = edfread_physical_samples(handle.edf, s, want, buffer.data());
            if (got <= 0) break;
            for (int i = 0; i < got; ++i) {
                const double v = buffer[i];
                // Beyond a float (only a header of absurd scale gives that): no value.
                into[done + i] = std::fabs(v) <= std::numeric_limits<float>::max()
                                     ? static_cast<float>(v)
                                     : missing;
            }
            done += static_cast<std::size_t>(got);
            if (got < want) break;
        }
        return done;
    }

    std::size_t read(long long from, std::size_t n, float* x, float* y) override {
        const std::size_t got = read_signal(a, from, n, x);
        if (b == a) {
            std::copy(x, x + got, y);
            return got;
        }
        return std::min(got, read_signal(b, from, got, y));
    }
};

Biosignal::Biosignal() = default;
Biosignal::~Biosignal() = default;

bool Biosignal::detect(std::string_view s) {
    if (s.size() < 256) return false;
    const bool edf = s.substr(0, 8) == "0       ";
    const bool bdf = static_cast<unsigned char>(s[0]) == 0xFF && s.substr(1, 7) == "BIOSEMI";
    if (!edf && !bdf) return false;
    for (std::size_t i = 8; i < 256; ++i)
        if (s[i] < 32 || s[i] > 126) return false;
    const long long header_bytes = header_number(s.substr(184, 8));
    const long long signals = header_number(s.substr(252, 4));
    return signals >= 1 && header_bytes == 256 * (signals + 1);
}

bool Biosignal::open(int fd, std::string& why_not) {
    handle.reset();
    channels.clear();
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        why_not = std::strerror(errno);
        return false;
    }
    std::unique_ptr<Handle> h = Handle::open(fd, why_not);
    if (!h) return false;
    const edf_hdr_struct& header = *h->header;
    if (header.edfsignals < 1) {
        why_not = "a recording of annotations only, without signals";
        return false;
    }
    if (header.datarecord_duration <= 0) {
        why_not = "a recording whose data records last no time";
        return false;
    }
    const double record_seconds = static_cast<double>(header.datarecord_duration) /
                                  static_cast<double>(EDFLIB_TIME_DIMENSION);
    for (int s = 0; s < header.edfsignals; ++s) {
        const edf_param_struct& p = header.signalparam[s];
        channels.push_back({trimmed(p.label), trimmed(p.physdimension),
                            p.smp_in_datarecord / record_seconds, p.smp_in_file});
    }
    file_bytes = static_cast<double>(st.st_size);
    handle = std::move(h);
    return true;
}

bool Biosignal::same_rate(int a, int b) const {
    const int count = static_cast<int>(channels.size());
    return a >= 0 && b >= 0 && a < count && b < count && channels[a].rate == channels[b].rate;
}

ReadStop Biosignal::read(Samples& store, int first, int second, const std::atomic<bool>& cancel,
                         std::atomic<std::uint64_t>& bytes_done, std::uint64_t parallel_above) {
    if (second < 0) second = first;
    if (!handle || !same_rate(first, second)) return {};
    FrameReading how;
    how.frames = std::min(channels[first].samples, channels[second].samples);
    how.rate = channels[first].rate;
    how.frame_bytes = how.frames > 0 ? file_bytes / static_cast<double>(how.frames) : 0.0;
    how.parallel = file_bytes > static_cast<double>(parallel_above);
    Source source(*handle, first, second);
    // Another thread's own handle; none when the file does not open again.
    std::vector<std::unique_ptr<Handle>> others;
    auto another_source = [&]() -> std::unique_ptr<FrameSource> {
        std::string ignored;
        std::unique_ptr<Handle> other = Handle::open(handle->fd, ignored);
        if (!other || other->header->edfsignals != handle->header->edfsignals) return nullptr;
        others.push_back(std::move(other));
        return std::make_unique<Source>(*others.back(), first, second);
    };
    return read_frames(store, how, source, another_source, cancel, bytes_done);
}
