#pragma once

#include "data/Samples.h"
#include "data/TextParser.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

// Where and why reading a measurement file stopped before its end.
struct ReadStop {
    enum class Reason {
        none,              // read to the end
        not_a_number,      // no number where one was due
        out_of_range,      // a number beyond the range of a float
        incomplete_sample, // the text ended after one or two numbers of a sample
        out_of_memory      // no memory for the sample that starts on `line`
    } reason = Reason::none;
    long long line = 0; // file line, 1 being the header; 0 with none
};

// "Stopped reading " + filename + " at line " + N + ": " + reason, or "" for none.
[[nodiscard]] std::string stop_message(const ReadStop& stop, const std::string& filename);
// "No samples in " + filename.
[[nodiscard]] std::string no_samples_message(const std::string& filename);

// How a measurement file is read; the defaults suit every file, tests choose
// small blocks to cut texts everywhere.
struct ReadOptions {
    std::size_t max_samples = 0; // 0: as many as the memory available when reading starts allows
    std::size_t block_bytes = std::size_t{4} << 20;        // a block of the parallel reader
    std::uint64_t parallel_from = std::uint64_t{32} << 20; // smaller files are read on one thread
};

// Reads a measurement file (data/TextParser.h) into Samples, and then follows
// it as it grows. One thread calls open, read and follow; any thread may ask
// for progress or cancel.
//
// Regular files are read with pread, large ones on two threads at once: the
// text is cut into blocks at line feeds, and each block is parsed on the
// guess that a sample starts at its first line; the guess is checked in file
// order, and a block where it fails is parsed again from the true state, so
// the results, line numbers and stops are exactly those of one reader. Pipes
// and devices are read as a stream and never block cancelling.
//
// Memory for the samples is reserved up to what the system had available when
// reading started; a file that needs more stops with out_of_memory, and the
// samples before the one that did not fit are kept.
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
    // when the file cannot be read (an I/O error); cancelling is no failure.
    [[nodiscard]] bool read();
    // The samples read so far: replaced by a new store when follow() reads the
    // file again from its start.
    const std::shared_ptr<Samples>& samples() const { return store; }
    const ReadStop& stop() const { return stopped; }

    // Whether follow() can take anything more: a regular file, read without a
    // stop other than an incomplete last sample.
    bool followable() const;
    enum class Change {
        none,      // nothing new, or only an unfinished last line
        grown,     // samples were appended, or the read stopped in new data
        restarted, // the file shrank or was replaced: read again from its start
        failed     // it can no longer be read
    };
    // Takes complete lines appended since the last read; a trailing line
    // without its line feed waits until it is complete. A sample taken from
    // such a line by read() is kept when the line ends as it was read, and
    // the file is read again from its start otherwise.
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

    bool read_sequential(Splitter& splitter);
    bool read_parallel(Splitter& splitter);
    // Parses [first, last) on from `state` into the store; sets `stopped` on a
    // stop or on running out of memory. Returns where the next piece starts
    // (before a token that may go on, unless `final`).
    const char* parse_into_store(const char* first, const char* last, bool final,
                                 ParseState& state);
    // Parses a block on from where reading stands, after what the block
    // before left untaken.
    void parse_block(const Block& b);
    // After a block was taken, `samples` in all: where following can take up.
    void block_taken(const Block& b, std::size_t samples);
    // Takes the end of the text: what is left untaken is its last.
    void finish();
    // After a piece that ended with a line feed at file offset `offset`.
    void mark_line_end(std::uint64_t offset, const ParseState& state, std::size_t samples);
    void start_store();
    // Opens and reads the file anew, into a new store.
    Change read_again();
    Change follow_unguarded();

    std::string path;
    ReadOptions options;
    int fd = -1;
    bool regular = false;
    dev_t device = 0;
    ino_t inode = 0;
    int wake = -1; // an eventfd that cancel() makes readable, for poll

    std::shared_ptr<Samples> store;
    ReadStop stopped;
    ParseState state;          // where reading stands
    std::vector<char> untaken; // the start of a number that may go on in the next block
    bool text_ended = false;   // the last block was taken
    // The state after the last line feed taken, for following: its file
    // offset, and the samples taken after it (from an unfinished last line).
    std::uint64_t line_end_offset = 0;
    ParseState line_end_state;
    std::size_t samples_at_line_end = 0;

    bool more_appended = false;

    std::atomic<std::uint64_t> bytes{0};
    std::atomic<std::uint64_t> known_size{0};
    std::atomic<bool> cancel_requested{false};
};
