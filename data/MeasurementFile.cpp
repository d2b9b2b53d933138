#include "data/MeasurementFile.h"

#include "data/ReservedMemory.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t stream_read_bytes = std::size_t{1} << 20;
// A line longer than this is handed on in pieces cut at white space, so that
// an endless line (a device, a header that never ends) needs bounded memory.
constexpr std::size_t longest_line = std::size_t{16} << 20;
// The shortest sample, "0 0 0\n", bounds how many samples a text can hold.
constexpr std::size_t shortest_sample = 6;
// Samples asked for at once while parsing into the store.
constexpr std::size_t most_room = std::size_t{1} << 22;
// Appended text is read this much at a time while following.
constexpr std::size_t follow_piece_bytes = std::size_t{16} << 20;
// Samples whose memory the reading threads make ready ahead of the appending.
constexpr std::size_t prepare_ahead_samples = std::size_t{1} << 19;
// What a sample costs in memory: a time, two values, and their indexes.
constexpr double bytes_per_sample = 16.3;

bool is_white_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

ReadStop::Reason reason_of(ParseStop stop) {
    switch (stop) {
    case ParseStop::not_a_number:
        return ReadStop::Reason::not_a_number;
    case ParseStop::out_of_range:
        return ReadStop::Reason::out_of_range;
    case ParseStop::incomplete_sample:
        return ReadStop::Reason::incomplete_sample;
    case ParseStop::none:
        break;
    }
    return ReadStop::Reason::none;
}

} // namespace

std::string stop_message(const ReadStop& stop, const std::string& filename) {
    const char* reason = "";
    switch (stop.reason) {
    case ReadStop::Reason::none:
        return "";
    case ReadStop::Reason::not_a_number:
        reason = "not a number";
        break;
    case ReadStop::Reason::out_of_range:
        reason = "number out of range";
        break;
    case ReadStop::Reason::incomplete_sample:
        reason = "incomplete sample";
        break;
    case ReadStop::Reason::out_of_memory:
        reason = "out of memory";
        break;
    }
    return "Stopped reading " + filename + " at line " + std::to_string(stop.line) + ": " + reason;
}

std::string no_samples_message(const std::string& filename) {
    return "No samples in " + filename;
}

// A piece of the text, cut after a line feed where there is one.
struct MeasurementFile::Block {
    std::vector<char> text;
    std::size_t length = 0;
    std::uint64_t end_offset = 0;     // file offset just after the block
    bool clean_start = false;         // starts the file or follows a line feed
    bool ends_with_line_feed = false; // nothing of the last line goes on in the next block
    bool final = false;               // the file ends after it

    // The guess of the parallel reader: the block parsed as if a sample
    // started at its first line, lines counted from 0.
    bool guessed = false;
    // Room for the guessed samples, as many as the text could hold; left
    // uninitialised, so that only what is written takes memory.
    std::unique_ptr<double[]> times;
    std::unique_ptr<float[]> first, second;
    std::size_t capacity = 0;
    std::size_t samples = 0;
    PieceSummary summary;
    ParseState end_state;
    ParseResult result{};
};

// Cuts the file into blocks in order: reads, keeps what follows the last
// line feed for the next block, and hands on lines longer than longest_line
// in pieces.
class MeasurementFile::Splitter {
public:
    explicit Splitter(MeasurementFile& file) : f(file) {}

    // The next block, of about `want` bytes or a whole line. False when there
    // is none: at the end of the file, on a read error (failed()) or when
    // cancelled.
    bool next(Block& b, std::size_t want) {
        b.text.resize(std::max(b.text.size(), carry.size() + want));
        std::copy(carry.begin(), carry.end(), b.text.begin());
        b.length = carry.size();
        carry.clear();
        for (;;) {
            if (at_end) {
                if (b.length == 0) return false;
                return emit(b, b.length, true);
            }
            if (b.text.size() < b.length + want) b.text.resize(b.length + want);
            const long got = read_some(b.text.data() + b.length, want);
            if (got < 0) {
                error = true;
                return false;
            }
            if (got == 0) {
                at_end = true;
                continue;
            }
            b.length += static_cast<std::size_t>(got);
            const char* lf = static_cast<const char*>(memrchr(b.text.data(), '\n', b.length));
            if (lf) return emit(b, static_cast<std::size_t>(lf - b.text.data()) + 1, false);
            if (b.length >= longest_line) {
                std::size_t cut = b.length;
                while (cut > 0 && !is_white_space(b.text[cut - 1])) --cut;
                return emit(b, cut > 0 ? cut : b.length, false);
            }
        }
    }
    bool failed() const { return error; }

private:
    // Hands out the first `length` bytes; the rest is carried to the next block.
    bool emit(Block& b, std::size_t length, bool final) {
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

    // Up to n bytes at the read position: 0 at the end (or when cancelled),
    // -1 on an error. Interrupted calls are repeated, not taken for errors.
    long read_some(char* into, std::size_t n) {
        for (;;) {
            if (f.cancelled()) return 0;
            ssize_t got;
            if (f.regular) {
                got = pread(f.fd, into, n, static_cast<off_t>(offset));
            } else {
                // Wait for data without blocking a cancel: the file descriptor
                // is non-blocking, the wake-up descriptor ends the wait.
                pollfd fds[2] = {{f.fd, POLLIN, 0}, {f.wake, POLLIN, 0}};
                if (poll(fds, 2, -1) < 0 && errno != EINTR) return -1;
                if (f.cancelled()) return 0;
                got = ::read(f.fd, into, n);
                if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return -1;
            offset += static_cast<std::uint64_t>(got);
            f.bytes.store(offset, std::memory_order_relaxed);
            return got;
        }
    }

    MeasurementFile& f;
    std::vector<char> carry;
    std::uint64_t offset = 0;  // of the next read
    std::uint64_t emitted = 0; // file offset after the last block handed out
    bool at_end = false;
    bool error = false;
    bool after_line_feed = true;
};

MeasurementFile::MeasurementFile(std::string p, ReadOptions o) : path(std::move(p)), options(o) {
    wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

MeasurementFile::~MeasurementFile() {
    if (fd >= 0) close(fd);
    if (wake >= 0) close(wake);
}

void MeasurementFile::cancel() {
    cancel_requested.store(true);
    const std::uint64_t one = 1;
    if (wake >= 0) [[maybe_unused]]
        const ssize_t ignored = write(wake, &one, sizeof one);
}

bool MeasurementFile::open() {
    if (fd >= 0) close(fd);
    // Non-blocking, so that a pipe without a writer does not hold the thread
    // here; regular files ignore it.
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status {};
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(fd);
        fd = -1;
        return false;
    }
    regular = S_ISREG(status.st_mode);
    device = status.st_dev;
    inode = status.st_ino;
    known_size.store(regular ? static_cast<std::uint64_t>(status.st_size) : 0);
    return true;
}

void MeasurementFile::start_store() {
    std::size_t limit = options.max_samples;
    if (limit == 0)
        limit = static_cast<std::size_t>(static_cast<double>(memory_budget()) / bytes_per_sample);
    store = std::make_shared<Samples>(limit);
    stopped = {};
    state = {};
    line_end_offset = 0;
    line_end_state = {};
    samples_at_line_end = 0;
    untaken.clear();
    text_ended = false;
    bytes.store(0);
}

bool MeasurementFile::read() {
    try {
        start_store();
        Splitter splitter(*this);
        const bool parallel = regular && known_size.load() >= options.parallel_from &&
                              std::thread::hardware_concurrency() >= 2;
        if (!(parallel ? read_parallel(splitter) : read_sequential(splitter))) return false;
        if (!text_ended && stopped.reason == ReadStop::Reason::none && !cancelled()) finish();
    } catch (const std::bad_alloc&) {
        ran_out_of_memory();
    }
    return true;
}

void MeasurementFile::ran_out_of_memory() {
    if (!store) store = std::make_shared<Samples>();
    if (stopped.reason == ReadStop::Reason::none)
        stopped = {ReadStop::Reason::out_of_memory, state.line};
}

bool MeasurementFile::followable() const {
    return regular && fd >= 0 && !cancelled() &&
           (stopped.reason == ReadStop::Reason::none ||
            stopped.reason == ReadStop::Reason::incomplete_sample);
}

void MeasurementFile::mark_line_end(std::uint64_t offset, const ParseState& s,
                                    std::size_t samples) {
    line_end_offset = offset;
    line_end_state = s;
    samples_at_line_end = samples;
}

const char* MeasurementFile::parse_into_store(const char* first, const char* last, bool final,
                                              ParseState& s) {
    const char* p = first;
    for (;;) {
        const std::size_t could_come = static_cast<std::size_t>(last - p) / shortest_sample + 1;
        const Samples::Room room = store->room(std::min(could_come, most_room));
        if (room.size == 0) {
            // No memory left: if another sample comes, it is the one that does not fit.
            double t;
            float a, b;
            SampleOutput probe{&t, &a, &b, 1, 0};
            const ParseResult r = parse_text(p, last, final, s, probe);
            if (probe.size == 1) {
                stopped = {ReadStop::Reason::out_of_memory, s.sample_line};
                return r.end;
            }
            if (r.stop != ParseStop::none) stopped = {reason_of(r.stop), r.stop_line};
            return r.end;
        }
        SampleOutput out{room.times, room.first, room.second, room.size, 0};
        const ParseResult r = parse_text(p, last, final, s, out);
        if (!store->add(out.size)) {
            stopped = {ReadStop::Reason::out_of_memory, s.line};
            return r.end;
        }
        p = r.end;
        if (r.stop != ParseStop::none) {
            stopped = {reason_of(r.stop), r.stop_line};
            return p;
        }
        // Paused because the room is full: more room, and on.
        if (out.size == out.capacity && p != last) continue;
        return p;
    }
}

void MeasurementFile::parse_block(const Block& b) {
    const char* first = b.text.data();
    const char* last = first + b.length;
    if (!untaken.empty()) {
        untaken.insert(untaken.end(), first, last);
        first = untaken.data();
        last = first + untaken.size();
    }
    const char* end = parse_into_store(first, last, b.final, state);
    std::vector<char> rest(end, last);
    untaken.swap(rest);
}

void MeasurementFile::block_taken(const Block& b, std::size_t samples) {
    if (b.final) text_ended = true;
    if (stopped.reason == ReadStop::Reason::none && b.ends_with_line_feed && untaken.empty())
        mark_line_end(b.end_offset, state, samples);
}

void MeasurementFile::finish() {
    // The text ends: a number that reaches the end is whole, and a sample
    // begun is incomplete.
    const char nothing = '\0';
    const char* first = untaken.empty() ? &nothing : untaken.data();
    parse_into_store(first, first + untaken.size(), true, state);
}

bool MeasurementFile::read_sequential(Splitter& splitter) {
    Block b;
    while (stopped.reason == ReadStop::Reason::none && !cancelled() &&
           splitter.next(b, stream_read_bytes)) {
        parse_block(b);
        block_taken(b, store->size());
    }
    return !splitter.failed();
}

bool MeasurementFile::read_parallel(Splitter& splitter) {
    // Each block goes through its steps: read, in file order under the lock;
    // guessed, on any thread; decided in file order (whether the guess holds,
    // and where its samples go); copied into the store on any thread; and
    // published in file order. Only reading, deciding and publishing wait for
    // the blocks before; guessing and copying overlap.
    std::mutex mutex;
    std::condition_variable turn;
    std::uint64_t next_block = 0, decided = 0, published = 0; // guarded by `mutex`
    bool reading_done = false;                                // guarded by `mutex`
    std::atomic<bool> halt{false};                            // a stop: read no more
    // Touched only while deciding, in file order.
    std::size_t claimed = 0; // samples in the store or on their way there
    ReadStop stop_ahead;     // a stop in a guessed block, whose samples before it go in
    // Touched only while publishing, in file order.
    long long unpublished_line = 0; // where a block that could not be published starts
    bool lacking_memory = false;    // guarded by `mutex`: no memory for the next block

    auto guess = [](Block& b) {
        ParseState s;
        s.in_header = false;
        s.line = 0;
        const std::size_t room = b.length / shortest_sample + 1;
        if (b.capacity < room) {
            b.times.reset(new double[room]);
            b.first.reset(new float[room]);
            b.second.reset(new float[room]);
            b.capacity = room;
        }
        SampleOutput out{b.times.get(), b.first.get(), b.second.get(), room, 0};
        b.result = parse_text(b.text.data(), b.text.data() + b.length, b.final, s, out);
        b.end_state = s;
        b.samples = out.size;
        if (out.size > 0)
            b.summary = summary_of(b.times.get(), b.first.get(), b.second.get(), out.size);
    };
    auto wait_for = [&](const std::uint64_t& counter, std::uint64_t value) {
        std::unique_lock<std::mutex> lock(mutex);
        turn.wait(lock, [&] { return counter == value; });
    };
    auto step_done = [&](std::uint64_t& counter) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++counter;
        }
        turn.notify_all();
    };

    struct Decision {
        Samples::Room room{nullptr, nullptr, nullptr, 0}; // where the guessed samples go
        long long line = 0;                               // where the block starts
    };
    // In file order. A block whose guess does not hold is parsed into the
    // store here, from the true state.
    auto decide = [&](Block& b, std::uint64_t number) -> Decision {
        Decision d;
        d.line = state.line;
        if (stopped.reason != ReadStop::Reason::none ||
            stop_ahead.reason != ReadStop::Reason::none || cancelled())
            return d;
        const bool guess_holds =
            b.guessed && !state.in_header && state.numbers == 0 && untaken.empty();
        if (guess_holds) d.room = store->room_at(claimed, b.samples);
        if (guess_holds && d.room.size == b.samples) {
            claimed += b.samples;
            const long long base = state.line;
            if (b.result.stop != ParseStop::none) {
                stop_ahead = {reason_of(b.result.stop), base + b.result.stop_line};
                halt = true;
                return d;
            }
            state = b.end_state;
            state.line += base;
            state.sample_line += base;
            untaken.assign(b.result.end, static_cast<const char*>(b.text.data()) + b.length);
            block_taken(b, claimed);
            return d;
        }
        // The guess does not hold, or its samples do not all fit (this then
        // finds the exact sample that does not): once every block before is
        // in the store, parse on from the true state into it.
        d.room = {nullptr, nullptr, nullptr, 0};
        wait_for(published, number);
        parse_block(b);
        block_taken(b, store->size());
        claimed = store->size();
        if (stopped.reason != ReadStop::Reason::none) halt = true;
        return d;
    };

    // Memory that runs out on a worker (a block's text or its guess) stops
    // the reading where that block starts; the block still takes its turns,
    // so that the other thread is never left waiting for it.
    auto out_of_memory = [&](std::uint64_t number, bool decided_done) {
        halt = true;
        if (!decided_done) {
            wait_for(decided, number);
            if (stopped.reason == ReadStop::Reason::none &&
                stop_ahead.reason == ReadStop::Reason::none)
                stop_ahead = {ReadStop::Reason::out_of_memory, state.line};
            step_done(decided);
        }
        wait_for(published, number);
        step_done(published);
    };

    auto work = [&](Block& b) {
        for (;;) {
            std::uint64_t number;
            try {
                std::lock_guard<std::mutex> lock(mutex);
                if (reading_done || halt || cancelled()) return;
                if (!splitter.next(b, options.block_bytes)) {
                    reading_done = true;
                    return;
                }
                number = next_block++;
            } catch (const std::bad_alloc&) {
                // No block was taken: the blocks before it end the reading.
                std::lock_guard<std::mutex> lock(mutex);
                reading_done = true;
                lacking_memory = true;
                return;
            }
            Decision d;
            bool decided_done = false;
            try {
                b.guessed = b.clean_start;
                if (b.guessed) guess(b);
                // Fresh memory ahead of the copies, touched while the other thread works.
                store->prepare_ahead(prepare_ahead_samples);

                wait_for(decided, number);
                d = decide(b, number);
                decided_done = true;
                step_done(decided);
            } catch (const std::bad_alloc&) {
                out_of_memory(number, decided_done);
                return;
            }

            const std::size_t n = d.room.size;
            if (n > 0) {
                std::memcpy(d.room.times, b.times.get(), n * sizeof(double));
                std::memcpy(d.room.first, b.first.get(), n * sizeof(float));
                std::memcpy(d.room.second, b.second.get(), n * sizeof(float));
            }

            wait_for(published, number);
            // The room included the index's, so this takes them in.
            if (n > 0 && unpublished_line == 0 && !store->add(n, &b.summary)) {
                unpublished_line = d.line;
                halt = true;
            }
            step_done(published);
        }
    };

    Block mine, theirs;
    std::thread helper;
    try {
        helper = std::thread(work, std::ref(theirs));
    } catch (const std::system_error&) {
        // No second thread to be had: this one reads every block.
    }
    work(mine);
    if (helper.joinable()) helper.join();
    if (stopped.reason == ReadStop::Reason::none && unpublished_line > 0)
        stopped = {ReadStop::Reason::out_of_memory, unpublished_line};
    if (stopped.reason == ReadStop::Reason::none) stopped = stop_ahead;
    // The text after the last block taken could not be read into memory.
    if (stopped.reason == ReadStop::Reason::none && lacking_memory)
        stopped = {ReadStop::Reason::out_of_memory, state.line};
    return !splitter.failed();
}

MeasurementFile::Change MeasurementFile::read_again() {
    return open() && read() ? Change::restarted : Change::failed;
}

MeasurementFile::Change MeasurementFile::follow() {
    try {
        return follow_unguarded();
    } catch (const std::bad_alloc&) {
        ran_out_of_memory();
        return Change::grown;
    }
}

MeasurementFile::Change MeasurementFile::follow_unguarded() {
    more_appended = false;
    if (!followable()) return Change::none;
    struct stat now {};
    if (stat(path.c_str(), &now) != 0) return Change::none; // gone for the moment
    const auto size = static_cast<std::uint64_t>(now.st_size);
    if (now.st_dev != device || now.st_ino != inode || size < line_end_offset) {
        // Replaced or cut short: read the whole file again.
        return read_again();
    }
    known_size.store(size);
    if (size <= line_end_offset) return Change::none;

    // What was appended, a piece at a time, so that a large append needs
    // bounded memory; the piece grows only where a line is longer.
    std::vector<char> text;
    const char* lf = nullptr;
    std::size_t got = 0;
    for (std::size_t want = follow_piece_bytes; !lf; want *= 4) {
        want = static_cast<std::size_t>(std::min<std::uint64_t>(want, size - line_end_offset));
        text.resize(want);
        while (got < text.size()) {
            const ssize_t n = pread(fd, text.data() + got, text.size() - got,
                                    static_cast<off_t>(line_end_offset + got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return Change::failed;
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        // Only complete lines: a line still being written waits for its line feed.
        lf = static_cast<const char*>(memrchr(text.data(), '\n', got));
        if (got < want || want == size - line_end_offset) break;
    }
    if (!lf) return Change::none;
    more_appended = line_end_offset + got < size;
    const char* first = text.data();
    const char* last = lf + 1;

    ParseState s = line_end_state;
    // Samples that read() took from the unfinished last line must come out
    // the same now that the line is complete.
    const std::size_t taken = store->size() - samples_at_line_end;
    if (taken > 0) {
        std::vector<double> t(taken);
        std::vector<float> a(taken), b(taken);
        SampleOutput again{t.data(), a.data(), b.data(), taken, 0};
        const ParseResult r = parse_text(first, last, false, s, again);
        const std::size_t from = samples_at_line_end;
        const bool same =
            again.size == taken && r.stop == ParseStop::none &&
            std::equal(t.begin(), t.end(), store->times() + from) &&
            std::memcmp(a.data(), store->first() + from, taken * sizeof(float)) == 0 &&
            std::memcmp(b.data(), store->second() + from, taken * sizeof(float)) == 0;
        if (!same) return read_again();
        first = r.end;
    }
    const std::size_t before = store->size();
    stopped = {};
    parse_into_store(first, last, false, s);
    state = s;
    if (stopped.reason == ReadStop::Reason::none)
        mark_line_end(line_end_offset + static_cast<std::uint64_t>(last - text.data()), s,
                      store->size());
    bytes.store(size);
    return store->size() != before || stopped.reason != ReadStop::Reason::none ? Change::grown
                                                                               : Change::none;
}
