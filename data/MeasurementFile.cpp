#include "data/MeasurementFile.h"

#include "data/RecordingFormat.h"
#include "data/ReservedMemory.h"
#include "data/usable_cores.h"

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

// How often a read of a pipe that replaced a followed file looks whether
// another file replaced the pipe.
constexpr int replaced_pipe_check_ms = 500;
// What a sample costs in memory: two values (8 bytes) and their indexes,
// all levels together: min/max 8 bytes a 64 samples (0.27 for both),
// statistics 40 bytes a 256 (0.33 for both); and its time (8 bytes), unless
// the times lie on a grid (data/TimeGrid.h).
constexpr double bytes_per_sample_on_grid = 8.6;
constexpr double bytes_per_sample = bytes_per_sample_on_grid + 8.0;

// Every core the process may run on reads, but beyond two only while what
// a thread holds take at most an eighth of the memory the samples may: its
// blocks in flight (a block's text and its samples, about three blocks'
// worth) and its stack (8 MiB, glibc's default), which a data limit counts.
unsigned reading_threads(std::size_t block_bytes) {
    constexpr std::size_t stack_bytes = std::size_t{8} << 20;
    const std::size_t per_thread = 3 * std::max<std::size_t>(block_bytes, 1) + stack_bytes;
    const std::size_t affordable = 2 + memory_budget() / (8 * per_thread);
    return static_cast<unsigned>(std::min<std::size_t>(usable_cores(), affordable));
}

// Whether the start of a file is of no text: bytes that no text holds (NUL
// and other control characters but tab, line ends, form feed and escape)
// are more than one in a hundred, and at least 8 of them. A stray NUL in a
// text is read as the text it stands in.
bool looks_binary(std::string_view start) {
    std::size_t odd = 0;
    for (const char ch : start) {
        const auto c = static_cast<unsigned char>(ch);
        odd += (c < 0x20 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r' &&
                c != 0x1B) ||
               c == 0x7F;
    }
    return odd >= 8 && odd * 100 > start.size();
}

// What a file not read as text is laid out as.
std::shared_ptr<const TableLayout> binary_layout() {
    TableLayout binary;
    binary.format = Description::Format::binary;
    return std::make_shared<const TableLayout>(std::move(binary));
}

// Whether two layouts read a text alike.
bool same_layout(const TableLayout& a, const TableLayout& b) {
    return a.format == b.format && a.syntax.delimiter == b.syntax.delimiter &&
           a.syntax.decimal == b.syntax.decimal && a.syntax.quoted == b.syntax.quoted &&
           a.syntax.both_decimals == b.syntax.both_decimals && a.header_lines == b.header_lines &&
           a.columns == b.columns && a.names == b.names && a.units == b.units &&
           a.time_column == b.time_column && a.first_column == b.first_column &&
           a.second_column == b.second_column && a.time_format == b.time_format &&
           a.header_texts == b.header_texts && a.time_pattern == b.time_pattern &&
           a.clock_column == b.clock_column && a.clock_pattern == b.clock_pattern &&
           a.day_start == b.day_start && a.milliseconds == b.milliseconds &&
           a.joined_column == b.joined_column && a.mixed_zones == b.mixed_zones &&
           a.joined_words == b.joined_words && a.labelled_rows == b.labelled_rows;
}

} // namespace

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
    text.reset();
    store.reset();
    stopped = {};
    more_appended = false;
    bytes.store(0);
    // A file whose times leave their grid has its times written out, and
    // then only as many samples fit as with their times.
    std::size_t limit = options.max_samples, written = options.max_samples;
    if (limit == 0) {
        const auto budget = static_cast<double>(memory_budget());
        limit = static_cast<std::size_t>(budget / bytes_per_sample_on_grid);
        written = static_cast<std::size_t>(budget / bytes_per_sample);
    }
    store = std::make_shared<Samples>(limit, written);
}

bool MeasurementFile::read() {
    try {
        start_store();
        source = {fd,
                  regular,
                  wake,
                  &cancel_requested,
                  &bytes,
                  watching ? replaced_pipe_check_ms : -1,
                  [this] { return still_at_path(); }};
        BlockReader blocks(source, options.longest_line);
        // The layout, once, from the start of the text.
        const auto enough = [](std::string_view s) { return layout_prefix_length(s) < s.size(); };
        std::string_view start = blocks.look_ahead(layout_prefix_bytes, enough);
        // Lines too long for a header and rows of data in the usual look-ahead.
        if (!blocks.failed() && !blocks.whole() && !enough(start))
            start = blocks.look_ahead(layout_prefix_most, enough);
        if (blocks.failed()) return false;
        refused = {};
        if (std::unique_ptr<RecordingFormat> recording = RecordingFormat::detect(start)) {
            read_recording(*recording);
            return true;
        }
        // A byte order mark and old Mac line ends are read past; UTF-16 is
        // refused by name, not as bytes of no text.
        encoding = TextEncoding::of(start);
        if (encoding.utf16()) {
            shape = binary_layout();
            bad_choice.reset();
            refused = {Refusal::Reason::utf16, ""};
            return true;
        }
        start = blocks.read_as(encoding);
        if (looks_binary(start)) {
            shape = binary_layout();
            bad_choice.reset();
            refused = {Refusal::Reason::not_text, ""};
            return true;
        }
        DetectedLayout detected = detect_layout(start, blocks.whole(), options.columns);
        shape = std::make_shared<const TableLayout>(std::move(detected.layout));
        bad_choice = std::move(detected.error);
        decided_on_whole = blocks.whole();
        if (!bad_choice) {
            text = std::make_unique<TextReader>(
                text_format(*shape), store,
                TextReadOptions{options.longest_line, options.block_bytes, encoding},
                cancel_requested);
            // Large files on every core the process may run on.
            const bool parallel = regular && known_size.load() >= options.parallel_from;
            const unsigned threads = !parallel ? 1
                                     : options.reading_threads > 0
                                         ? options.reading_threads
                                         : reading_threads(options.block_bytes);
            if (!text->read(blocks, threads)) return false;
        }
    } catch (const std::bad_alloc&) {
        ran_out_of_memory();
    }
    // What was read past the last line end holds no line feed.
    if (text) text->looked_without_line_feed(std::max(text->line_end(), bytes.load()));
    seen_size = std::max(seen_size, bytes.load());
    watching = watching || regular;
    return true;
}

void MeasurementFile::read_recording(RecordingFormat& recording) {
    bad_choice.reset();
    std::string why_not;
    if (!recording.open(fd, why_not)) {
        shape = binary_layout();
        refused = {Refusal::Reason::unreadable, why_not};
        return;
    }
    DetectedLayout detected = recording.describe(options.columns);
    shape = std::make_shared<const TableLayout>(std::move(detected.layout));
    bad_choice = std::move(detected.error);
    if (!bad_choice) stopped = recording.read(*store, *shape, cancel_requested, bytes);
    // Read whole: following reads it again when it changes.
    seen_size = std::max(seen_size, bytes.load());
    watching = watching || regular;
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
    if (text) {
        text->ran_out_of_memory();
    } else if (stopped.reason == ReadStop::Reason::none) {
        stopped = {ReadStop::Reason::out_of_memory, 1};
    }
}

bool MeasurementFile::followable() const {
    return watching && !cancelled();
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

bool MeasurementFile::still_at_path() const {
    struct stat now {};
    return stat(path.c_str(), &now) == 0 && now.st_dev == device && now.st_ino == inode;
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
    if (changed && text && !text->tail_unchanged(fd)) return read_again(); // rewritten in place
    // A recording, or a file that was no text, is read whole again.
    if (changed && !text) return read_again();
    known_size.store(size);
    // A header alone says little of the layout: a table's first rows may
    // show that it is one.
    if (changed && layout_differs(size)) return read_again();
    if (!text) return Change::none;
    // After a stop only a file read again is read.
    const ReadStop::Reason reason = text->stop().reason;
    if (reason != ReadStop::Reason::none && reason != ReadStop::Reason::incomplete_sample)
        return Change::none;
    switch (text->take_appended(fd, size, more_appended)) {
    case TextReader::Appended::none:
        break;
    case TextReader::Appended::grown:
        bytes.store(text->no_line_feed_before());
        return Change::grown;
    case TextReader::Appended::changed:
        return read_again();
    case TextReader::Appended::failed:
        reread_due = true;
        break;
    }
    bytes.store(std::max(bytes.load(), text->no_line_feed_before()));
    return Change::none;
}

bool MeasurementFile::layout_differs(std::uint64_t size) {
    if (!decided_on_whole) return false;
    // A file of samples keeps its layout, unless it is a table of one
    // channel that still lies within the look-ahead: a row with another
    // column there makes it one of two, as a read from its start would find.
    const bool samples = store->size() > 0 || skipped_rows() > 0;
    const bool one_channel =
        shape->format == Description::Format::table && shape->second_column < 0;
    if (samples && (!one_channel || size > layout_prefix_bytes)) return false;
    // The look-ahead read again, from the file as it is now: as much of it
    // as read() would look at.
    std::string start;
    std::size_t got = 0;
    bool ends = false;
    for (std::size_t want = layout_prefix_bytes + 1;;
         want = std::min(2 * want, layout_prefix_most + 1)) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, want));
        start.resize(n);
        while (got < n) {
            const ssize_t r = pread(fd, start.data() + got, n - got, static_cast<off_t>(got));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return false;
            if (r == 0) break;
            got += static_cast<std::size_t>(r);
        }
        start.resize(got);
        ends = got < want;
        encoding.translate(start.data(), start.size());
        if (ends || layout_prefix_length(start) < start.size() || got > layout_prefix_most) break;
    }
    const DetectedLayout now =
        detect_layout(std::string_view(start).substr(std::min(encoding.mark_bytes(), start.size())),
                      ends, options.columns);
    return !same_layout(now.layout, *shape) || now.error.has_value() != bad_choice.has_value();
}
