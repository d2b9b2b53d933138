#pragma once

#include "data/TextEncoding.h"

#include "data/BlockReader.h"
#include "data/LongNumber.h"
#include "data/ReadStop.h"
#include "data/Samples.h"
#include "data/TextFormat.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// How a text is read into the store.
struct TextReadOptions {
    // A longer line is handed on in pieces cut at white space, so that an
    // endless line needs bounded memory; no header may be longer, nor a line
    // that following takes. Bytes before the line feed.
    std::size_t longest_line = std::size_t{16} << 20;
    std::size_t block_bytes = std::size_t{1} << 20; // a block of the parallel reader
    // How the file's bytes read, for what following reads of it itself.
    TextEncoding encoding;
};

// Reads a measurement text of one format into a store, block by block, and
// takes the lines appended to it later.
//
// Large files are read on several threads at once: the text is cut into
// blocks at line feeds, each read and parsed on any thread on the guess that
// a sample (in a table, a row) starts at its first line; the guess is
// checked in file order, and a block where it fails is parsed again from the
// true state, so the results, line numbers, stops and rows passed over are
// exactly those of one reader.
//
// Memory is bounded whatever the text holds: a number longer than a block is
// scanned a piece at a time (LongNumber), a header longer than the longest
// line stops the reading with line_too_long, as does a field of a table that
// runs on past a piece by more than that. A sample that the store has no
// room for stops the reading with out_of_memory, and the samples before it
// are kept.
class TextReader {
public:
    // Reading ends soon after `cancelled` becomes true.
    TextReader(std::unique_ptr<TextFormat> format, std::shared_ptr<Samples> store,
               TextReadOptions options, const std::atomic<bool>& cancelled);

    const TextFormat& format() const { return *form; }
    const ReadStop& stop() const { return stopped; }
    // Rows read so far without a time, passed over.
    std::size_t skipped_rows() const { return static_cast<std::size_t>(state->skipped()); }
    // Infinite values read so far, taken as missing.
    std::size_t infinite_values() const {
        return static_cast<std::size_t>(state->infinite_values());
    }

    // Reads the text from its start, on `threads` threads (one per core the
    // process may run on suits: data/usable_cores.h). False on a read error.
    [[nodiscard]] bool read(BlockReader& blocks, unsigned threads);
    // Memory ran out where reading stands: stops with out_of_memory unless
    // it stopped before.
    void ran_out_of_memory();
    // The file offset after the last line end taken, and how far the text
    // after it was looked at without finding a line feed.
    std::uint64_t line_end() const { return line_end_offset; }
    std::uint64_t no_line_feed_before() const { return no_line_feed_to; }
    void looked_without_line_feed(std::uint64_t to) { no_line_feed_to = to; }

    // Following: whether the bytes before the last line end taken are still
    // those read (false: rewritten in place), read from `fd`.
    [[nodiscard]] bool tail_unchanged(int fd) const;
    enum class Appended {
        none,    // nothing new, or an unfinished last line
        grown,   // samples were appended, or the read stopped in new data
        changed, // what was read from an unfinished last line came out otherwise: read again
        failed   // the file could not be read: try again later
    };
    // Takes the complete lines of what was appended up to file size `size`
    // (see MeasurementFile::follow). `more`: more was appended than it took.
    [[nodiscard]] Appended take_appended(int fd, std::uint64_t size, bool& more);

private:
    struct Block;
    // Parses [first, last) on from `at` into the store; sets `stopped` on a
    // stop or on running out of memory. Returns where the next piece starts
    // (before a token that may go on, unless `final`).
    const char* parse_into_store(const char* first, const char* last, bool final, TextCursor& at);
    // Parses a block on from where reading stands, after what the block
    // before left untaken.
    void parse_block(const TextBlock& b);
    // Whether the header, with the part of it in [first, last), is longer
    // than following could take; then stops with line_too_long.
    bool header_too_long(const char* first, const char* last);
    // Keeps [from, last), the start of a number (a field in a table) that may
    // go on in the next block: whole when it is short, else in long_number;
    // a field longer than the longest line stops with line_too_long.
    void leave_untaken(const char* from, const char* last);
    // A number that may go on in the next block is left over.
    bool carrying() const { return !untaken.empty() || long_number.active(); }
    // After a block was taken, `samples` in all: where following can take up.
    void block_taken(const TextBlock& b, std::size_t samples);
    // Takes the end of the text: what is left untaken is its last.
    void finish();
    // After a piece that ended with a line feed at file offset `offset`;
    // [text_end - available, text_end) is the text just before it.
    void mark_line_end(std::uint64_t offset, const TextCursor& at, std::size_t samples,
                       const char* text_end, std::size_t available);
    bool read_sequential(BlockReader& blocks);
    bool read_parallel(BlockReader& blocks, unsigned threads);
    bool cancelled() const { return cancel.load(); }

    std::unique_ptr<TextFormat> form;
    std::shared_ptr<Samples> store;
    TextReadOptions options;
    const std::atomic<bool>& cancel;
    ReadStop stopped;
    std::unique_ptr<TextCursor> state; // where reading stands
    std::vector<char> untaken;         // the start of a number that may go on in the next block
    LongNumber long_number;            // the same, when it is too long to carry whole
    std::uint64_t header_bytes = 0;    // of the header read so far, without its line feed
    bool text_ended = false;           // the last block was taken
    // The state after the last line feed taken, for following: its file
    // offset, and the samples taken after it (from an unfinished last line),
    // and the bytes just before it, to tell a file rewritten in place.
    std::uint64_t line_end_offset = 0;
    std::unique_ptr<TextCursor> line_end_state;
    std::size_t samples_at_line_end = 0;
    std::string line_end_tail;
    // [line_end_offset, no_line_feed_to) was looked at and holds no line feed.
    std::uint64_t no_line_feed_to = 0;
};
