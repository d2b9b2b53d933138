#include "data/BlockReader.h"

#include "data/read_float.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

bool BlockReader::next(TextBlock& b, std::size_t want) {
    const std::size_t most = longest_line + want;
    make_room(b.text, carry.size() + want, most);
    std::copy(carry.begin(), carry.end(), b.text.begin());
    b.length = carry.size();
    // The end of a long line is carried rarely: its memory goes.
    if (carry.capacity() > want)
        std::vector<char>().swap(carry);
    else
        carry.clear();
    for (;;) {
        if (at_end) {
            if (b.length == 0) return false;
            return emit(b, b.length, true);
        }
        make_room(b.text, b.length + want, most);
        const long got = read_some(b.text.data() + b.length, want);
        if (got < 0) {
            error = true;
            return false;
        }
        if (got == 0) {
            at_end = true;
            continue;
        }
        // Only what was just read can hold a line feed: the block had none.
        const char* lf = static_cast<const char*>(memrchr(b.text.data() + b.length, '\n', got));
        b.length += static_cast<std::size_t>(got);
        if (lf) return emit(b, static_cast<std::size_t>(lf - b.text.data()) + 1, false);
        if (b.length >= longest_line) {
            std::size_t cut = b.length;
            while (cut > 0 && !is_white_space(b.text[cut - 1])) --cut;
            return emit(b, cut > 0 ? cut : b.length, false);
        }
    }
}

bool BlockReader::claim(TextBlock& b, std::size_t want, std::uint64_t& from) {
    // What is carried is the start of a line, read again with the block.
    if (!source.regular || at_end || ahead_taken < ahead.size() || ahead_ends || !after_line_feed ||
        want == 0 || cancelled())
        return false;
    // The last bytes of `want` from the carried text on.
    const std::size_t window = std::min(want, tail_window);
    const std::uint64_t window_at = emitted + want - window;
    char tail[tail_window];
    std::size_t got = 0;
    while (got < window) {
        const ssize_t r =
            pread(source.fd, tail + got, window - got, static_cast<off_t>(window_at + got));
        if (r < 0 && errno == EINTR) continue;
        // An error, or the end near: next() reads it as it always does.
        if (r <= 0) return false;
        got += static_cast<std::size_t>(r);
    }
    const auto* lf = static_cast<const char*>(memrchr(tail, '\n', window));
    if (!lf) return false; // a long line: next() cuts it
    const std::uint64_t end = window_at + static_cast<std::uint64_t>(lf - tail) + 1;
    from = emitted;
    b.length = static_cast<std::size_t>(end - emitted);
    carry.clear();
    make_room(b.text, b.length, b.length);
    b.final = false;
    b.clean_start = true;
    b.ends_with_line_feed = true;
    b.end_offset = end;
    offset = emitted = end;
    if (source.bytes) source.bytes->store(offset, std::memory_order_relaxed);
    return true;
}

long long BlockReader::fill(TextBlock& b, std::uint64_t from) const {
    std::size_t got = 0;
    while (got < b.length) {
        const ssize_t r =
            pread(source.fd, b.text.data() + got, b.length - got, static_cast<off_t>(from + got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return static_cast<long long>(got);
}

std::string_view BlockReader::look_ahead(std::size_t most,
                                         const std::function<bool(std::string_view)>& enough) {
    std::size_t checked = 0;
    while (!ahead_ends && ahead.size() <= most) {
        const std::size_t size = ahead.size();
        ahead.resize(most + 1);
        const long got = read_file(ahead.data() + size, ahead.size() - size);
        ahead.resize(size + static_cast<std::size_t>(std::max(got, 0L)));
        if (got < 0) error = true;
        if (got <= 0) {
            ahead_ends = true;
            break;
        }
        // A pipe may give a line at a time: the start is looked at again
        // only when the text has doubled since.
        if (ahead.size() >= 2 * checked) {
            checked = ahead.size();
            if (enough({ahead.data(), ahead.size()})) break;
        }
    }
    return {ahead.data(), ahead.size()};
}

std::string_view BlockReader::read_as(const TextEncoding& e) {
    encoding = e;
    const std::size_t mark = std::min(e.mark_bytes(), ahead.size());
    ahead.erase(ahead.begin(), ahead.begin() + static_cast<long>(mark));
    emitted += mark;
    e.translate(ahead.data(), ahead.size());
    return {ahead.data(), ahead.size()};
}

void BlockReader::make_room(std::vector<char>& text, std::size_t needed, std::size_t most) {
    if (text.size() >= needed) return;
    if (text.capacity() < needed)
        text.reserve(std::max(needed, std::min(2 * text.capacity(), most)));
    text.resize(needed);
}

bool BlockReader::emit(TextBlock& b, std::size_t length, bool final) {
    carry.assign(b.text.begin() + static_cast<long>(length),
                 b.text.begin() + static_cast<long>(b.length));
    b.length = length;
    b.final = final && carry.empty();
    b.clean_start = after_line_feed;
    b.ends_with_line_feed = b.text[length - 1] == '\n';
    after_line_feed = b.ends_with_line_feed;
    emitted += length;
    b.end_offset = emitted;
    return true;
}

long BlockReader::read_some(char* into, std::size_t n) {
    if (ahead_taken < ahead.size()) {
        n = std::min(n, ahead.size() - ahead_taken);
        std::memcpy(into, ahead.data() + ahead_taken, n);
        ahead_taken += n;
        return static_cast<long>(n);
    }
    if (ahead_ends) return 0;
    return read_file(into, n);
}

long BlockReader::read_file(char* into, std::size_t n) {
    for (;;) {
        if (cancelled()) return 0;
        ssize_t got;
        if (source.regular) {
            got = pread(source.fd, into, n, static_cast<off_t>(offset));
        } else {
            // Wait for data without blocking a cancel: the file descriptor is
            // non-blocking, the wake-up descriptor ends the wait.
            pollfd fds[2] = {{source.fd, POLLIN, 0}, {source.wake, POLLIN, 0}};
            const int ready = poll(fds, 2, source.replaced_check_ms);
            if (ready < 0 && errno != EINTR) return -1;
            if (cancelled()) return 0;
            if (ready == 0) {
                // A pipe that took a followed file's place is read until
                // another file takes its place: following goes on with that.
                if (source.still_at_path && !source.still_at_path()) return 0;
                continue;
            }
            got = ::read(source.fd, into, n);
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        encoding.translate(into, static_cast<std::size_t>(got));
        offset += static_cast<std::uint64_t>(got);
        if (source.bytes) source.bytes->store(offset, std::memory_order_relaxed);
        return got;
    }
}
