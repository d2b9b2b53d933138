#pragma once

// For the tests of the recordings' readers (SoundFile, Biosignal): files
// opened and looked at as the reader sees them, and a read of the whole.

#include "data/ReadStop.h"
#include "data/Recording.h"
#include "data/Samples.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace test_recordings {

// An open descriptor, closed at the end of the scope.
struct Fd {
    int fd;
    explicit Fd(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// The first `most` bytes of a file: what format detection looks at.
inline std::string file_start(const std::string& path, std::size_t most = 1 << 16) {
    std::ifstream in(path, std::ios::binary);
    std::string s(most, '\0');
    in.read(s.data(), static_cast<std::streamsize>(most));
    s.resize(static_cast<std::size_t>(in.gcount()));
    return s;
}

struct Read {
    ReadStop stop;
    std::uint64_t bytes = 0; // said done when the read ended
};

// All of a recording's signals `first` and `second` into `store`.
template <class Recording>
Read read_whole(Recording& recording, Samples& store, int first, int second,
                std::uint64_t parallel_above = parallel_bytes) {
    std::atomic<bool> cancel{false};
    std::atomic<std::uint64_t> bytes{0};
    Read r;
    r.stop = recording.read(store, first, second, cancel, bytes, parallel_above);
    r.bytes = bytes.load();
    return r;
}

} // namespace test_recordings
