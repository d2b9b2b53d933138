#pragma once

#include "data/LongNumber.h"
#include "data/ReadStop.h"
#include "data/Samples.h"
#include "data/TableLayout.h"
#include "data/TableParser.h"
#include "data/TextParser.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>
#include <time.h>

// "Stopped reading " + filename + " at line " + N + ": " + reason, and in a
// table ' (column C: "TEXT")', control characters in TEXT shown as '?'; ""
// for none.
[[nodiscard]] std::string stop_message(const ReadStop& stop, const std::string& filename);
// "No samples in " + filename.
[[nodiscard]] std::string no_samples_message(const std::string& filename);

// How a measurement file is read; the defaults suit every file, tests choose
// small blocks to cut texts everywhere.
struct ReadOptions {
    std::size_t max_samples = 0; // 0: as many as the memory available when reading starts allows
    std::size_t block_bytes = std::size_t{4} << 20;        // a block of the parallel reader
    std::uint64_t parallel_from = std::uint64_t{32} << 20; // smaller files are read on one thread
    // A longer line is handed on in pieces cut at white space, so that an
    // endless line needs bounded memory; no header may be longer, nor a line
    // that following takes. Bytes before the line feed.
    std::size_t longest_line = std::size_t{16} << 20;
    // The channels the user chose (--columns); the layout's own when empty.
    ColumnChoice columns;
};

// Reads a measurement file into Samples, and then follows it as it grows.
// The layout is decided once from the start of the text (detect_layout, from
// at most 64 KiB, which a pipe gives once: it is parsed, not read again):
// the original format (data/TextParser.h) or a table (data/TableParser.h),
// each read on all paths alike. One thread calls open, read and follow; any
// thread may ask for progress or cancel.
//
// Regular files are read with pread, large ones on two threads at once: the
// text is cut into blocks at line feeds, and each block is parsed on the
// guess that a sample (in a table, a row) starts at its first line; the
// guess is checked in file order, and a block where it fails is parsed again
// from the true state, so the results, line numbers, stops and rows passed
// over are exactly those of one reader. Pipes, devices and standard input
// are read as a stream and never block cancelling.
//
// Memory is bounded whatever the file holds: a line longer than 16 MiB
// (ReadOptions::longest_line) is taken in pieces cut at white space, a number
// longer than a block is scanned a piece at a time (LongNumber), and a
// header longer than that stops the reading with line_too_long, as does a
// field of a table that runs on past a piece by more than that. Memory for
// the samples is reserved up to what the system had available when reading
// started; a file that needs more, or any allocation that fails, stops with
// out_of_memory, and the samples before the one that did not fit are kept.
class MeasurementFile {
public:
    explicit MeasurementFile(std::string path, ReadOptions options = {});
    ~MeasurementFile();
    MeasurementFile(const MeasurementFile&) = delete;
    MeasurementFile& operator=(const MeasurementFile&) = delete;

    // Opens the file without waiting for a pipe's writer. False when it cannot
    // be opened or read as a file (a directory, for one).
    [[nodiscard]] bool open();
    // Reads what the file holds now; a pipe or a device until it ends. False
    // when the file cannot be read (an I/O error); cancelling is no failure,
    // and neither is a choice of columns that does not fit (column_error()):
    // then nothing is read.
    [[nodiscard]] bool read();
    // The samples read so far: replaced by a new store when follow() reads the
    // file again from its start.
    const std::shared_ptr<Samples>& samples() const { return store; }
    const ReadStop& stop() const { return stopped; }
    // How the text is laid out, decided by read() from its start (the
    // original format until then), and whether the user's choice of columns
    // cannot be followed: then read() reads nothing.
    const TableLayout& layout() const { return shape; }
    const std::optional<ColumnError>& column_error() const { return bad_choice; }
    // Rows read so far without a time, passed over.
    std::size_t skipped_rows() const { return skipped; }
    // Whether the file is standard input ("-"): the process's file descriptor
    // 0, read once as a stream from where it stands, never followed.
    bool standard_input() const { return path == "-"; }

    // Whether follow() is worth calling: a regular file was read, and its
    // path is watched from then on, whatever comes to stand there.
    bool followable() const;
    enum class Change {
        none,     // nothing new, an unfinished last line, or nothing to read now
        grown,    // samples were appended, or the read stopped in new data
        restarted // the file shrank or was replaced: read again from its start
    };
    // Takes complete lines appended since the last read; a trailing line
    // without its line feed waits until it is complete, up to 16 MiB: a
    // longer line stops with line_too_long. A sample taken from such a line
    // by read() is kept when the line ends as it was read, and the file is
    // read again from its start otherwise.
    //
    // After a stop nothing appended is read, but the path is still watched:
    // a file that is replaced (another inode, a pipe or a device, which are
    // read once and not followed), cut short or rewritten in place (the bytes
    // before the last line end differ) is read again from its start. When
    // that fails (the path is missing for a moment, a directory, unreadable)
    // the samples read before stay, and the next call tries again.
    [[nodiscard]] Change follow();
    // After follow(): more was appended than it took at once; call it again
    // without waiting.
    bool more_to_follow() const { return more_appended; }

    // Progress, from any thread: bytes read so far, and the size of the file
    // when it is known (0 otherwise).
    std::uint64_t bytes_read() const { return bytes.load(std::memory_order_relaxed); }
    std::uint64_t size_hint() const { return known_size.load(std::memory_order_relaxed); }
    // Memory ran out (read() and follow() see to it themselves): reading
    // stops with out_of_memory where it stands, unless it stopped before.
    void ran_out_of_memory();

    // From any thread: read() and follow() return soon after.
    void cancel();
    bool cancelled() const { return cancel_requested.load(); }
    // Readable once cancel() was called: for a wait that cancelling must end.
    int cancel_fd() const { return wake; }

private:
    struct Block;
    class Splitter;
    friend class Splitter;

    // Where reading stands in the text, in the state of its layout's parser.
    struct Position {
        ParseState text;  // the original format
        TableState table; // a table
    };
    // What parsing a piece gave: as ParseResult, and in a table the column
    // and the text of a stop.
    struct Parsed {
        const char* end = nullptr;
        ParseStop stop = ParseStop::none;
        long long stop_line = 0;
        int column = 0;
        std::string text;
    };
    // Parses [first, last) on from `at` by the layout (parse_text's contract).
    Parsed parse_piece(const char* first, const char* last, bool final, Position& at,
                       SampleOutput& out) const;
    long long line_of(const Position& at) const;
    long long skipped_of(const Position& at) const;
    // The parallel reader's guess, a block starting a sample or a row: the
    // state it is parsed from, and whether `at` is such a start.
    Position guessed_start() const;
    bool at_guessed_start(const Position& at) const;
    // The file line of the sample that a parse with room for one took.
    long long line_of_sample(const Position& after) const;
    // Whether the start of the file, up to `size` bytes now, would be laid
    // out otherwise than it was read: for a file read whole in the look-ahead
    // that gave no samples yet (a header alone, say).
    bool layout_differs(std::uint64_t size);

    bool read_sequential(Splitter& splitter);
    bool read_parallel(Splitter& splitter);
    // Parses [first, last) on from `at` into the store; sets `stopped` on a
    // stop or on running out of memory. Returns where the next piece starts
    // (before a token that may go on, unless `final`).
    const char* parse_into_store(const char* first, const char* last, bool final, Position& at);
    // Parses a block on from where reading stands, after what the block
    // before left untaken.
    void parse_block(const Block& b);
    // Whether the header, with the part of it in [first, last), is longer
    // than following could take; then stops with line_too_long.
    bool header_too_long(const char* first, const char* last);
    // Keeps [from, last), the start of a number (a field in a table) that may
    // go on in the next block: whole when it is short, else in long_number;
    // in a table one longer than the longest line stops with line_too_long.
    void leave_untaken(const char* from, const char* last);
    // A number that may go on in the next block is left over.
    bool carrying() const { return !untaken.empty() || long_number.active(); }
    // After a block was taken, `samples` in all: where following can take up.
    void block_taken(const Block& b, std::size_t samples);
    // Takes the end of the text: what is left untaken is its last.
    void finish();
    // After a piece that ended with a line feed at file offset `offset`;
    // [text_end - available, text_end) is the text just before it.
    void mark_line_end(std::uint64_t offset, const Position& at, std::size_t samples,
                       const char* text_end, std::size_t available);
    void start_store();
    // Opens and reads the file anew, into a new store; none, and a retry
    // due, when it cannot.
    Change read_again();
    Change follow_unguarded();
    // Takes the complete lines of what was appended up to `size`.
    Change take_appended(std::uint64_t size);
    // Whether the path still names the file that was opened.
    bool still_at_path() const;
    // Whether the bytes before the last line end taken are still those read.
    bool tail_unchanged();
    // Reads n bytes at `offset`: how many there were (fewer at the end), or
    // -1 on an error.
    long long read_at(char* into, std::size_t n, std::uint64_t offset) const;

    std::string path;
    ReadOptions options;
    TableLayout shape;
    std::optional<ColumnError> bad_choice;
    std::unique_ptr<const TableParser> table; // for a table; none for the original format
    bool decided_on_whole = false;            // the look-ahead held the whole text
    std::size_t skipped = 0;
    int fd = -1;
    bool regular = false;
    dev_t device = 0;
    ino_t inode = 0;
    int wake = -1; // an eventfd that cancel() makes readable, for poll

    std::shared_ptr<Samples> store;
    ReadStop stopped;
    Position state;                 // where reading stands
    std::vector<char> untaken;      // the start of a number that may go on in the next block
    LongNumber long_number;         // the same, when it is too long to carry whole
    std::uint64_t header_bytes = 0; // of the header read so far, without its line feed
    bool text_ended = false;        // the last block was taken
    // The state after the last line feed taken, for following: its file
    // offset, and the samples taken after it (from an unfinished last line),
    // and the bytes just before it, to tell a file rewritten in place.
    std::uint64_t line_end_offset = 0;
    Position line_end_state;
    std::size_t samples_at_line_end = 0;
    std::string line_end_tail;
    // [line_end_offset, no_line_feed_to) was looked at and holds no line feed.
    std::uint64_t no_line_feed_to = 0;
    // The largest size the file was seen to have, and its last modification:
    // a smaller size means it was cut short.
    std::uint64_t seen_size = 0;
    timespec seen_modified{};

    bool watching = false;   // a regular file was read: its path is followed
    bool reread_due = false; // reading the file again failed: try again
    bool more_appended = false;

    std::atomic<std::uint64_t> bytes{0};
    std::atomic<std::uint64_t> known_size{0};
    std::atomic<bool> cancel_requested{false};
};
