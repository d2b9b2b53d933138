#pragma once

#include "data/BlockReader.h"
#include "data/ReadStop.h"
#include "data/Samples.h"
#include "data/TableLayout.h"
#include "data/TextEncoding.h"
#include "data/TextReader.h"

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

// How a measurement file is read; the defaults suit every file, tests choose
// small blocks to cut texts everywhere.
struct ReadOptions {
    std::size_t max_samples = 0; // 0: as many as the memory available when reading starts allows
    // A block of the parallel reader. Each core holds one in flight, with
    // its samples: 1 MiB reads as fast as 4 MiB and holds 125 MB less on 15
    // cores.
    std::size_t block_bytes = std::size_t{1} << 20;
    std::uint64_t parallel_from = std::uint64_t{32} << 20; // smaller files are read on one thread
    unsigned reading_threads = 0; // for larger ones; 0: one per core the process may run on
    // A longer line is handed on in pieces cut at white space, so that an
    // endless line needs bounded memory; no header may be longer, nor a line
    // that following takes. Bytes before the line feed.
    std::size_t longest_line = std::size_t{16} << 20;
    // The channels the user chose (--columns); the layout's own when empty.
    ColumnChoice columns;
};

// Reads a measurement file into Samples, and then follows it as it grows.
// The format is decided once from the start of the file (detect_layout, from
// at most 64 KiB, or 4 lines up to 16 MiB where they are longer, which a
// pipe gives once: it is parsed, not read again),
// and a reader of that format reads it: a text (data/TextReader.h) of the
// original format or a table. One thread calls open, read and follow; any
// thread may ask for progress or cancel.
//
// Regular files are read with pread, large ones on every core at once.
// Pipes, devices and standard input are read as a stream (data/BlockReader.h)
// and never block cancelling. Memory for the samples is reserved up to what
// the system had available when reading started; a file that needs more, or
// any allocation that fails, stops with out_of_memory, and the samples before
// the one that did not fit are kept.
class RecordingFormat;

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
    const ReadStop& stop() const { return text ? text->stop() : stopped; }
    // How the text is laid out, decided by read() from its start (the
    // original format until then), and whether the user's choice of columns
    // cannot be followed: then read() reads nothing. A layout decided anew
    // is a new object, so a reader of `shared_layout()` sees a change by the
    // pointer alone.
    const TableLayout& layout() const { return *shape; }
    const std::shared_ptr<const TableLayout>& shared_layout() const { return shape; }
    const std::optional<ColumnError>& column_error() const { return bad_choice; }
    // Why the file was not read at all (binary, or a recording that cannot
    // be read): then read() reads nothing.
    const Refusal& refusal() const { return refused; }
    // Rows read so far without a time, passed over.
    std::size_t skipped_rows() const { return text ? text->skipped_rows() : 0; }
    // Infinite values read so far, which a table takes as missing.
    std::size_t infinite_values() const { return text ? text->infinite_values() : 0; }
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
    void start_store();
    // Reads a recording whole, through its library.
    void read_recording(RecordingFormat& recording);
    // Opens and reads the file anew, into a new store; none, and a retry
    // due, when it cannot.
    Change read_again();
    Change follow_unguarded();
    // Whether the path still names the file that was opened.
    bool still_at_path() const;
    // Whether the start of the file, up to `size` bytes now, would be laid
    // out otherwise than it was read: for a file read whole in the look-ahead
    // that gave no samples yet (a header alone, say), or one of one channel
    // that still lies within it (a row of another column may come).
    bool layout_differs(std::uint64_t size);

    std::string path;
    ReadOptions options;
    std::shared_ptr<const TableLayout> shape = std::make_shared<const TableLayout>();
    std::optional<ColumnError> bad_choice;
    Refusal refused;
    bool decided_on_whole = false; // the look-ahead held the whole text
    TextEncoding encoding;         // decided with the layout
    int fd = -1;
    bool regular = false;
    dev_t device = 0;
    ino_t inode = 0;
    int wake = -1; // an eventfd that cancel() makes readable, for poll
    BlockSource source;

    std::shared_ptr<Samples> store;
    std::unique_ptr<TextReader> text; // the reader of the text, once its format is known
    ReadStop stopped;                 // where reading stopped before any reader was made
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
