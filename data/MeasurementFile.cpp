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
// A number longer than this is not carried whole to the next block but
// scanned a piece at a time: carrying it whole costs time in its square.
constexpr std::size_t longest_carried_token = 4096;
// The bytes before the last line end that are kept to tell a file rewritten
// in place from one appended to.
constexpr std::size_t tail_bytes = 64;
// Samples parsed at once when the samples of an unfinished line are checked.
constexpr std::size_t compared_samples = 4096;
// The shortest sample, "0 0 0\n", bounds how many samples a text can hold;
// in a table the shortest row, "0\n".
constexpr std::size_t shortest_sample = 6;
constexpr std::size_t shortest_row = 2;
// Samples asked for at once while parsing into the store.
constexpr std::size_t most_room = std::size_t{1} << 22;
// How often a read of a pipe that replaced a followed file looks whether
// another file replaced the pipe.
constexpr int replaced_pipe_check_ms = 500;
// Samples whose memory the reading threads make ready ahead of the appending.
constexpr std::size_t prepare_ahead_samples = std::size_t{1} << 19;
// What a sample costs in memory: a time, two values, and their indexes.
constexpr double bytes_per_sample = 16.3;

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

// Whether two layouts read a text alike.
bool same_layout(const TableLayout& a, const TableLayout& b) {
    return a.format == b.format && a.syntax.delimiter == b.syntax.delimiter &&
           a.syntax.decimal == b.syntax.decimal && a.syntax.quoted == b.syntax.quoted &&
           a.header_lines == b.header_lines && a.columns == b.columns && a.names == b.names &&
           a.units == b.units && a.time_column == b.time_column &&
           a.first_column == b.first_column && a.second_column == b.second_column &&
           a.time_format == b.time_format && a.header_texts == b.header_texts;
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
    case ReadStop::Reason::line_too_long:
        reason = "line too long";
        break;
    }
    std::string line =
        "Stopped reading " + filename + " at line " + std::to_string(stop.line) + ": " + reason;
    if (stop.column > 0) {
        // Control characters would move the console's cursor or ring it.
        std::string text = stop.text;
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = '?';
        line += " (column " + std::to_string(stop.column) + ": \"" + text + "\")";
    }
    return line;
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
    Position end_state;
    Parsed result;
};

// Cuts the file into blocks in order: reads, keeps what follows the last
// line feed for the next block, and hands on lines longer than the longest
// in pieces.
class MeasurementFile::Splitter {
public:
    explicit Splitter(MeasurementFile& file) : f(file) {}

    // The next block, of about `want` bytes or a whole line. False when there
    // is none: at the end of the file, on a read error (failed()) or when
    // cancelled.
    bool next(Block& b, std::size_t want) {
        const std::size_t most = f.options.longest_line + want;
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
            if (b.length >= f.options.longest_line) {
                std::size_t cut = b.length;
                while (cut > 0 && !is_white_space(b.text[cut - 1])) --cut;
                return emit(b, cut > 0 ? cut : b.length, false);
            }
        }
    }
    bool failed() const { return error; }

    // Reads the start of the text that the layout is decided from: until
    // layout_prefix_length says it is enough, or the text ends (whole()).
    // next() then hands it out first, as if it read it then.
    std::string_view look_ahead() {
        std::size_t checked = 0;
        while (!ahead_ends && ahead.size() <= layout_prefix_bytes) {
            const std::size_t size = ahead.size();
            ahead.resize(layout_prefix_bytes + 1);
            const long got = read_file(ahead.data() + size, ahead.size() - size);
            ahead.resize(size + static_cast<std::size_t>(std::max(got, 0L)));
            if (got < 0) error = true;
            if (got <= 0) {
                ahead_ends = true;
                break;
            }
            // A pipe may give a line at a time: the length is looked at
            // again only when the text has doubled since.
            if (ahead.size() >= 2 * checked) {
                checked = ahead.size();
                if (layout_prefix_length({ahead.data(), ahead.size()}) < ahead.size()) break;
            }
        }
        return {ahead.data(), ahead.size()};
    }
    bool whole() const { return ahead_ends; }

private:
    // At least `needed` bytes: doubling, but to no more than `most` (a
    // longest line and a read), which is all a block ever needs.
    static void make_room(std::vector<char>& text, std::size_t needed, std::size_t most) {
        if (text.size() >= needed) return;
        if (text.capacity() < needed)
            text.reserve(std::max(needed, std::min(2 * text.capacity(), most)));
        text.resize(needed);
    }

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
        if (ahead_taken < ahead.size()) {
            n = std::min(n, ahead.size() - ahead_taken);
            std::memcpy(into, ahead.data() + ahead_taken, n);
            ahead_taken += n;
            return static_cast<long>(n);
        }
        if (ahead_ends) return 0;
        return read_file(into, n);
    }

    // The same from the file itself.
    long read_file(char* into, std::size_t n) {
        for (;;) {
            if (f.cancelled()) return 0;
            ssize_t got;
            if (f.regular) {
                got = pread(f.fd, into, n, static_cast<off_t>(offset));
            } else {
                // Wait for data without blocking a cancel: the file descriptor
                // is non-blocking, the wake-up descriptor ends the wait.
                pollfd fds[2] = {{f.fd, POLLIN, 0}, {f.wake, POLLIN, 0}};
                // A pipe that took a followed file's place is read until
                // another file takes its place: following goes on with that.
                const int ready = poll(fds, 2, f.watching ? replaced_pipe_check_ms : -1);
                if (ready < 0 && errno != EINTR) return -1;
                if (f.cancelled()) return 0;
                if (ready == 0) {
                    if (!f.still_at_path()) return 0;
                    continue;
                }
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
    // The start of the text read by look_ahead(), and how much of it next() took.
    std::vector<char> ahead;
    std::size_t ahead_taken = 0;
    bool ahead_ends = false;   // the text ends with it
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
    // here; regular files ignore it. Standard input keeps its flags, which
    // it shares with other processes (a terminal's, say): it is read only
    // after poll says it has something.
    fd = standard_input() ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                          : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status {};
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(fd);
        fd = -1;
        return false;
    }
    regular = S_ISREG(status.st_mode) && !standard_input();
    device = status.st_dev;
    inode = status.st_ino;
    seen_size = regular ? static_cast<std::uint64_t>(status.st_size) : 0;
    seen_modified = status.st_mtim;
    std::uint64_t size = seen_size;
    if (standard_input() && S_ISREG(status.st_mode)) {
        // Read on from where it stands, to its end: for the progress.
        const off_t at = lseek(fd, 0, SEEK_CUR);
        if (at >= 0 && at <= status.st_size) size = static_cast<std::uint64_t>(status.st_size - at);
    }
    known_size.store(size);
    return true;
}

void MeasurementFile::start_store() {
    // Everything of the last read goes first, so that running out of memory
    // here leaves nothing of it behind.
    store.reset();
    stopped = {};
    state = {};
    skipped = 0;
    line_end_offset = 0;
    line_end_state = {};
    samples_at_line_end = 0;
    line_end_tail.clear();
    no_line_feed_to = 0;
    std::vector<char>().swap(untaken);
    long_number.clear();
    header_bytes = 0;
    text_ended = false;
    more_appended = false;
    bytes.store(0);
    std::size_t limit = options.max_samples;
    if (limit == 0)
        limit = static_cast<std::size_t>(static_cast<double>(memory_budget()) / bytes_per_sample);
    store = std::make_shared<Samples>(limit);
}

bool MeasurementFile::read() {
    try {
        start_store();
        Splitter splitter(*this);
        // The layout, once, from the start of the text.
        const std::string_view start = splitter.look_ahead();
        if (splitter.failed()) return false;
        table.reset();
        DetectedLayout detected = detect_layout(start, splitter.whole(), options.columns);
        shape = std::move(detected.layout);
        bad_choice = std::move(detected.error);
        decided_on_whole = splitter.whole();
        if (shape.format == TableLayout::Format::table)
            table = std::make_unique<const TableParser>(shape);
        if (!bad_choice) {
            const bool parallel = regular && known_size.load() >= options.parallel_from &&
                                  std::thread::hardware_concurrency() >= 2;
            if (!(parallel ? read_parallel(splitter) : read_sequential(splitter))) return false;
            if (!text_ended && stopped.reason == ReadStop::Reason::none && !cancelled()) finish();
        }
    } catch (const std::bad_alloc&) {
        ran_out_of_memory();
    }
    skipped = static_cast<std::size_t>(skipped_of(state));
    // What was read past the last line end holds no line feed.
    no_line_feed_to = std::max(line_end_offset, bytes.load());
    seen_size = std::max(seen_size, bytes.load());
    watching = watching || regular;
    return true;
}

void MeasurementFile::ran_out_of_memory() {
    if (!store) {
        try {
            store = std::make_shared<Samples>(0);
        } catch (const std::bad_alloc&) {
            // Not even an empty store: samples() stays null until a read
            // that has the memory.
        }
    }
    // A sample left incomplete at the end may yet be completed: that is no
    // stop that running out of memory could leave standing.
    if (stopped.reason == ReadStop::Reason::none ||
        stopped.reason == ReadStop::Reason::incomplete_sample)
        stopped = {ReadStop::Reason::out_of_memory, line_of(state)};
}

bool MeasurementFile::followable() const {
    return watching && !cancelled();
}

void MeasurementFile::mark_line_end(std::uint64_t offset, const Position& s, std::size_t samples,
                                    const char* text_end, std::size_t available) {
    line_end_offset = offset;
    line_end_state = s;
    samples_at_line_end = samples;
    const std::size_t n = std::min(available, tail_bytes);
    line_end_tail.assign(text_end - n, text_end);
}

MeasurementFile::Parsed MeasurementFile::parse_piece(const char* first, const char* last,
                                                     bool final, Position& at,
                                                     SampleOutput& out) const {
    if (table) {
        TableParseResult r = table->parse(first, last, final, at.table, out);
        return {r.end, r.stop, r.stop_line, r.stop_column, std::move(r.stop_text)};
    }
    const ParseResult r = parse_text(first, last, final, at.text, out);
    return {r.end, r.stop, r.stop_line, 0, {}};
}

long long MeasurementFile::line_of(const Position& at) const {
    return table ? at.table.line : at.text.line;
}

long long MeasurementFile::skipped_of(const Position& at) const {
    return table ? at.table.skipped : at.text.skipped;
}

MeasurementFile::Position MeasurementFile::guessed_start() const {
    // Lines counted from 0 at the block's start, rows skipped from 0.
    Position at;
    at.table = TableState::at_line_start();
    at.text.in_header = false;
    at.text.line = 0;
    return at;
}

bool MeasurementFile::at_guessed_start(const Position& at) const {
    if (table) return at.table.at_row_start();
    return !at.text.in_header && at.text.numbers == 0;
}

long long MeasurementFile::line_of_sample(const Position& after) const {
    if (!table) return after.text.sample_line;
    // A row that fills the output leaves the parser in the rest of its line,
    // or past its line feed.
    return after.table.rest_of_line ? after.table.line : after.table.line - 1;
}

const char* MeasurementFile::parse_into_store(const char* first, const char* last, bool final,
                                              Position& s) {
    const char* p = first;
    const std::size_t shortest = table ? shortest_row : shortest_sample;
    const auto stop_of = [](Parsed& r) {
        return ReadStop{reason_of(r.stop), r.stop_line, r.column, std::move(r.text)};
    };
    for (;;) {
        const std::size_t could_come = static_cast<std::size_t>(last - p) / shortest + 1;
        const Samples::Room room = store->room(std::min(could_come, most_room));
        if (room.size == 0) {
            // No memory left: if another sample comes, it is the one that does not fit.
            double t;
            float a, b;
            SampleOutput probe{&t, &a, &b, 1, 0};
            Parsed r = parse_piece(p, last, final, s, probe);
            if (probe.size == 1) {
                stopped = {ReadStop::Reason::out_of_memory, line_of_sample(s)};
                return r.end;
            }
            if (r.stop != ParseStop::none) stopped = stop_of(r);
            return r.end;
        }
        SampleOutput out{room.times, room.first, room.second, room.size, 0};
        Parsed r = parse_piece(p, last, final, s, out);
        if (!store->add(out.size)) {
            stopped = {ReadStop::Reason::out_of_memory, line_of(s)};
            return r.end;
        }
        p = r.end;
        if (r.stop != ParseStop::none) {
            stopped = stop_of(r);
            return p;
        }
        // Paused because the room is full: more room, and on.
        if (out.size == out.capacity && p != last) continue;
        return p;
    }
}

bool MeasurementFile::header_too_long(const char* first, const char* last) {
    const auto* lf = static_cast<const char*>(std::memchr(first, '\n', last - first));
    header_bytes += static_cast<std::uint64_t>((lf ? lf : last) - first);
    if (header_bytes <= options.longest_line) return false;
    stopped = {ReadStop::Reason::line_too_long, 1};
    return true;
}

void MeasurementFile::parse_block(const Block& b) {
    const char* first = b.text.data();
    const char* last = first + b.length;
    if (!table && state.text.in_header && header_too_long(first, last)) return;
    if (long_number.active()) {
        const char* end = long_number.take(first, last);
        if (end == last && !b.final) return; // it goes on in the next block
        // The number ends here: the parser reads it as its short text,
        // followed by the rest of the block.
        const std::string number = long_number.short_text();
        long_number.clear();
        untaken.assign(number.begin(), number.end());
        first = end;
    }
    if (!untaken.empty()) {
        untaken.insert(untaken.end(), first, last);
        first = untaken.data();
        last = first + untaken.size();
    }
    leave_untaken(parse_into_store(first, last, b.final, state), last);
}

void MeasurementFile::leave_untaken(const char* from, const char* last) {
    if (stopped.reason != ReadStop::Reason::none) from = last; // nothing more is read
    if (table && static_cast<std::size_t>(last - from) > options.longest_line) {
        // A field of a table is carried whole: one that runs on this long
        // would take memory without bound.
        stopped = {ReadStop::Reason::line_too_long, line_of(state)};
        from = last;
    }
    if (!table && static_cast<std::size_t>(last - from) > longest_carried_token) {
        // What the parser left is the start of a number, all of it taken;
        // [from, last) may lie in `untaken`, freed after.
        long_number.start();
        long_number.take(from, last);
        std::vector<char>().swap(untaken);
        return;
    }
    std::vector<char> rest(from, last);
    untaken.swap(rest);
}

void MeasurementFile::block_taken(const Block& b, std::size_t samples) {
    if (b.final) text_ended = true;
    if (stopped.reason == ReadStop::Reason::none && b.ends_with_line_feed && !carrying())
        mark_line_end(b.end_offset, state, samples, b.text.data() + b.length, b.length);
}

void MeasurementFile::finish() {
    // The text ends: a number that reaches the end is whole, and a sample
    // begun is incomplete.
    if (long_number.active()) {
        const std::string number = long_number.short_text();
        long_number.clear();
        untaken.assign(number.begin(), number.end());
    }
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

    const Position start = guessed_start();
    const std::size_t shortest = table ? shortest_row : shortest_sample;
    auto guess = [&](Block& b) {
        Position s = start;
        const std::size_t room = b.length / shortest + 1;
        if (b.capacity < room) {
            b.times.reset(new double[room]);
            b.first.reset(new float[room]);
            b.second.reset(new float[room]);
            b.capacity = room;
        }
        SampleOutput out{b.times.get(), b.first.get(), b.second.get(), room, 0};
        b.result = parse_piece(b.text.data(), b.text.data() + b.length, b.final, s, out);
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
        d.line = line_of(state);
        if (stopped.reason != ReadStop::Reason::none ||
            stop_ahead.reason != ReadStop::Reason::none || cancelled())
            return d;
        const bool guess_holds = b.guessed && at_guessed_start(state) && !carrying();
        if (guess_holds) d.room = store->room_at(claimed, b.samples);
        if (guess_holds && d.room.size == b.samples) {
            claimed += b.samples;
            // The block's lines and rows passed over count on from its start.
            const long long base = line_of(state), skipped_before = skipped_of(state);
            state = b.end_state;
            state.text.line += base;
            state.text.sample_line += base;
            state.text.skipped += skipped_before;
            state.table.line += base;
            state.table.skipped += skipped_before;
            if (b.result.stop != ParseStop::none) {
                stop_ahead = {reason_of(b.result.stop), base + b.result.stop_line, b.result.column,
                              b.result.text};
                halt = true;
                return d;
            }
            leave_untaken(b.result.end, b.text.data() + b.length);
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
                stop_ahead = {ReadStop::Reason::out_of_memory, line_of(state)};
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
        stopped = {ReadStop::Reason::out_of_memory, line_of(state)};
    return !splitter.failed();
}

MeasurementFile::Change MeasurementFile::read_again() {
    // Until a read succeeds, every call tries again.
    reread_due = true;
    if (!open() || !read()) return Change::none;
    reread_due = false;
    return Change::restarted;
}

MeasurementFile::Change MeasurementFile::follow() {
    try {
        return follow_unguarded();
    } catch (const std::bad_alloc&) {
        ran_out_of_memory();
        return Change::grown;
    }
}

long long MeasurementFile::read_at(char* into, std::size_t n, std::uint64_t offset) const {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = pread(fd, into + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return static_cast<long long>(got);
}

bool MeasurementFile::still_at_path() const {
    struct stat now {};
    return stat(path.c_str(), &now) == 0 && now.st_dev == device && now.st_ino == inode;
}

bool MeasurementFile::tail_unchanged() {
    if (line_end_tail.empty()) return true;
    std::string now(line_end_tail.size(), '\0');
    const long long got = read_at(now.data(), now.size(), line_end_offset - line_end_tail.size());
    return got == static_cast<long long>(now.size()) && now == line_end_tail;
}

MeasurementFile::Change MeasurementFile::follow_unguarded() {
    more_appended = false;
    if (!followable()) return Change::none;
    struct stat now {};
    // Gone, or no file for the moment: the next change or poll looks again.
    if (stat(path.c_str(), &now) != 0 || S_ISDIR(now.st_mode)) return Change::none;
    if (reread_due || now.st_dev != device || now.st_ino != inode) return read_again();
    // A pipe or a device that took the file's place was read once.
    if (!regular) return Change::none;
    const auto size = static_cast<std::uint64_t>(now.st_size);
    if (size < seen_size) return read_again(); // cut short
    const bool changed = size != seen_size || now.st_mtim.tv_sec != seen_modified.tv_sec ||
                         now.st_mtim.tv_nsec != seen_modified.tv_nsec;
    seen_size = size;
    seen_modified = now.st_mtim;
    if (changed && !tail_unchanged()) return read_again(); // rewritten in place
    known_size.store(size);
    // A header alone says little of the layout: a table's first rows may
    // show that it is one.
    if (changed && layout_differs(size)) return read_again();
    // After a stop only a file read again is read.
    if (stopped.reason != ReadStop::Reason::none &&
        stopped.reason != ReadStop::Reason::incomplete_sample)
        return Change::none;
    return take_appended(size);
}

MeasurementFile::Change MeasurementFile::take_appended(std::uint64_t size) {
    if (size <= no_line_feed_to) return Change::none; // nothing that was not looked at
    const std::size_t longest_line = options.longest_line;
    if (no_line_feed_to - line_end_offset > longest_line) {
        // The first read took this line in pieces; following does not.
        stopped = {ReadStop::Reason::line_too_long, line_of(line_end_state)};
        return Change::grown;
    }
    // At most one longest line and its line feed from the last line end,
    // read in two parts: what is new first, and the start of the line only
    // when a line ends in what is new.
    const std::uint64_t reach = std::min<std::uint64_t>(size, line_end_offset + longest_line + 1);
    const std::uint64_t from = no_line_feed_to;
    const auto length = static_cast<std::size_t>(reach - line_end_offset);
    const auto known = static_cast<std::size_t>(from - line_end_offset);
    const std::unique_ptr<char[]> text(new char[length]);
    const long long got = read_at(text.get() + known, length - known, from);
    if (got < 0) {
        reread_due = true;
        return Change::none;
    }
    // Fewer bytes than the size said: cut short meanwhile, seen at the next call.
    if (got < static_cast<long long>(length - known)) return Change::none;
    const char* lf = static_cast<const char*>(memrchr(text.get() + known, '\n', length - known));
    if (!lf) {
        no_line_feed_to = reach;
        if (length <= longest_line) return Change::none; // the line may still end
        stopped = {ReadStop::Reason::line_too_long, line_of(line_end_state)};
        return Change::grown;
    }
    if (known > 0 && read_at(text.get(), known, line_end_offset) != static_cast<long long>(known)) {
        reread_due = true;
        return Change::none;
    }
    more_appended = reach < size;
    const char* first = text.get();
    const char* last = lf + 1;

    Position s = line_end_state;
    // Samples that read() took from the unfinished last line must come out
    // the same now that the line is complete.
    const std::size_t taken = store->size() - samples_at_line_end;
    for (std::size_t checked = 0; checked < taken;) {
        double t[compared_samples];
        float a[compared_samples], b[compared_samples];
        const std::size_t n = std::min(compared_samples, taken - checked);
        SampleOutput again{t, a, b, n, 0};
        const Parsed r = parse_piece(first, last, false, s, again);
        const std::size_t from_sample = samples_at_line_end + checked;
        const bool same = again.size == n && r.stop == ParseStop::none &&
                          std::equal(t, t + n, store->times() + from_sample) &&
                          std::memcmp(a, store->first() + from_sample, n * sizeof(float)) == 0 &&
                          std::memcmp(b, store->second() + from_sample, n * sizeof(float)) == 0;
        if (!same) return read_again();
        first = r.end;
        checked += n;
    }
    const std::size_t before = store->size();
    stopped = {};
    parse_into_store(first, last, false, s);
    state = s;
    skipped = static_cast<std::size_t>(skipped_of(state));
    no_line_feed_to = reach;
    if (stopped.reason == ReadStop::Reason::none)
        mark_line_end(line_end_offset + static_cast<std::uint64_t>(last - text.get()), s,
                      store->size(), last, static_cast<std::size_t>(last - text.get()));
    bytes.store(reach);
    return store->size() != before || stopped.reason != ReadStop::Reason::none ? Change::grown
                                                                               : Change::none;
}

bool MeasurementFile::layout_differs(std::uint64_t size) {
    if (!decided_on_whole || store->size() > 0 || skipped > 0) return false;
    // The look-ahead read again, from the file as it is now.
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, layout_prefix_bytes + 1));
    std::string start(n, '\0');
    const long long got = read_at(start.data(), n, 0);
    if (got < 0) return false;
    start.resize(static_cast<std::size_t>(got));
    const DetectedLayout now =
        detect_layout(start, start.size() <= layout_prefix_bytes, options.columns);
    return !same_layout(now.layout, shape) || now.error.has_value() != bad_choice.has_value();
}
