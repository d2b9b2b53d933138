#include "window/WakeUp.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

WakeUp::WakeUp() {
    read_end = write_end = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (read_end >= 0) return;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    read_end = ends[0];
    write_end = ends[1];
}

WakeUp::~WakeUp() {
    if (write_end >= 0 && write_end != read_end) close(write_end);
    if (read_end >= 0) close(read_end);
}

bool WakeUp::wake() const {
    if (write_end < 0) return false;
    // An eventfd adds to its counter; a full pipe is readable already. Either
    // way a write that cannot be done is not needed.
    const std::uint64_t one = 1;
    ssize_t written;
    do {
        written = write(write_end, &one, write_end == read_end ? sizeof one : 1);
    } while (written < 0 && errno == EINTR);
    return true;
}

bool WakeUp::take() const {
    if (read_end < 0) return false;
    bool woken = false;
    std::uint64_t buffer[64];
    for (;;) {
        const ssize_t got = read(read_end, buffer, sizeof buffer);
        if (got > 0) {
            woken = true;
            // An eventfd is empty after one read; a pipe may hold more.
            if (write_end == read_end) return true;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return woken;
    }
}
