#pragma once

#include "data/TextEncoding.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// The open file that a BlockReader reads: the descriptor and how to wait on
// it. Owned by the caller, which outlives the reader.
struct BlockSource {
    int fd = -1;
    bool regular = false; // read with pread from offset 0; else a stream read as it comes
    int wake = -1;        // readable once reading is to be cancelled
    const std::atomic<bool>* cancelled = nullptr;
    std::atomic<std::uint64_t>* bytes = nullptr; // bytes read so far, for the progress
    // A stream that took a followed file's place: how often to look whether
    // another file took its place (ms; -1 never), and how to tell.
    int replaced_check_ms = -1;
    std::function<bool()> still_at_path;
};

// A piece of the text, cut after a line feed where there is one.
struct TextBlock {
    std::vector<char> text;
    std::size_t length = 0;
    std::uint64_t end_offset = 0;     // file offset just after the block
    bool clean_start = false;         // starts the file or follows a line feed
    bool ends_with_line_feed = false; // nothing of the last line goes on in the next block
    bool final = false;               // the file ends after it
};

// Cuts a file into blocks in order: reads, keeps what follows the last line
// feed for the next block, and hands on lines longer than `longest_line` in
// pieces cut at white space, so that an endless line needs bounded memory.
// Streams (pipes, devices, standard input) wait in poll, which the source's
// wake descriptor ends: reading never blocks a cancel.
class BlockReader {
public:
    BlockReader(const BlockSource& source, std::size_t longest_line)
        : source(source), longest_line(longest_line) {}

    // The next block, of about `want` bytes or a whole line. False when there
    // is none: at the end of the file, on a read error (failed()) or when
    // cancelled.
    bool next(TextBlock& b, std::size_t want);
    bool failed() const { return error; }

    // For a regular file read on several threads: hands out the next block
    // of about `want` bytes without reading it, when reading its last bytes
    // tells where its last line ends, and no earlier text is held back
    // (false otherwise: then call next()). Its text is read by fill(),
    // outside the lock that orders the calls of next() and claim(); `from`
    // is its file offset.
    bool claim(TextBlock& b, std::size_t want, std::uint64_t& from);
    // Reads the text of a claimed block into b.text: the bytes read, fewer
    // when the file was cut short since, or -1 on an error. Touches nothing
    // of the reader's state, so that threads may fill blocks at once.
    long long fill(TextBlock& b, std::uint64_t from) const;

    // Reads the start of the file that its format is decided from: until
    // `enough` says the bytes read are enough, or `most` bytes are read, or
    // the file ends (whole()). next() then hands it out first, as if it read
    // it then.
    std::string_view look_ahead(std::size_t most,
                                const std::function<bool(std::string_view)>& enough);
    bool whole() const { return ahead_ends; }
    // After look_ahead(), before next(): reads the text as `encoding` says
    // (past its byte order mark, carriage returns that end lines as line
    // feeds), and returns the look-ahead as then read. Offsets stay those
    // of the file.
    std::string_view read_as(const TextEncoding& encoding);

private:
    // claim() reads this much of a block's end, at most, to find its last line feed.
    static constexpr std::size_t tail_window = std::size_t{64} << 10;
    // At least `needed` bytes: doubling, but to no more than `most` (a
    // longest line and a read), which is all a block ever needs.
    static void make_room(std::vector<char>& text, std::size_t needed, std::size_t most);
    // Hands out the first `length` bytes; the rest is carried to the next block.
    bool emit(TextBlock& b, std::size_t length, bool final);
    // Up to n bytes at the read position: 0 at the end (or when cancelled),
    // -1 on an error.
    long read_some(char* into, std::size_t n);
    // The same from the file itself. Interrupted calls are repeated, not
    // taken for errors.
    long read_file(char* into, std::size_t n);
    bool cancelled() const { return source.cancelled && source.cancelled->load(); }

    const BlockSource& source;
    std::size_t longest_line;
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
    TextEncoding encoding;
};
