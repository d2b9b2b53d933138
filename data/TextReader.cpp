#include "data/TextReader.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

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
// Samples asked for at once while parsing into the store; fewer while its
// times lie on a grid, which it compares in the cache.
constexpr std::size_t most_room = std::size_t{1} << 22;
constexpr std::size_t most_room_on_grid = std::size_t{1} << 16;
// Samples whose memory the reading threads make ready ahead of the appending.
constexpr std::size_t prepare_ahead_samples = std::size_t{1} << 19;

ReadStop::Reason reason_of(ParseStop stop) {
    switch (stop) {
    case ParseStop::not_a_number:
        return ReadStop::Reason::not_a_number;
    case ParseStop::out_of_range:
        return ReadStop::Reason::out_of_range;
    case ParseStop::incomplete_sample:
        return ReadStop::Reason::incomplete_sample;
    case ParseStop::new_table:
        return ReadStop::Reason::new_table;
    case ParseStop::none:
        break;
    }
    return ReadStop::Reason::none;
}

ReadStop stop_of(PieceResult& r) {
    return ReadStop{reason_of(r.stop), r.stop_line, r.column, std::move(r.text)};
}

// Reads n bytes at `offset`: how many there were (fewer at the end), or -1
// on an error.
long long read_at(int fd, char* into, std::size_t n, std::uint64_t offset) {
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

} // namespace

// A block of the text, and the guess of the parallel reader: the block
// parsed as if a sample started at its first line, lines counted from 0.
struct TextReader::Block : TextBlock {
    bool guessed = false;
    // Room for the guessed samples, as many as the text could hold; left
    // uninitialised, so that only what is written takes memory.
    std::unique_ptr<double[]> times;
    std::unique_ptr<float[]> first, second;
    std::size_t capacity = 0;
    std::size_t samples = 0;
    PieceSummary summary;
    IndexAhead index; // the entries of its samples in the store, once they are copied there
    std::unique_ptr<TextCursor> end_state;
    PieceResult result;
};

TextReader::TextReader(std::unique_ptr<TextFormat> format, std::shared_ptr<Samples> samples,
                       TextReadOptions o, const std::atomic<bool>& cancelled)
    : form(std::move(format)), store(std::move(samples)), options(o), cancel(cancelled),
      state(form->start()), line_end_state(form->start()) {}

bool TextReader::read(BlockReader& blocks, unsigned threads) {
    if (!(threads > 1 ? read_parallel(blocks, threads) : read_sequential(blocks))) return false;
    if (!text_ended && stopped.reason == ReadStop::Reason::none && !cancelled()) finish();
    return true;
}

void TextReader::ran_out_of_memory() {
    // A sample left incomplete at the end may yet be completed: that is no
    // stop that running out of memory could leave standing.
    if (stopped.reason == ReadStop::Reason::none ||
        stopped.reason == ReadStop::Reason::incomplete_sample)
        stopped = {ReadStop::Reason::out_of_memory, state->line()};
}

void TextReader::mark_line_end(std::uint64_t offset, const TextCursor& s, std::size_t samples,
                               const char* text_end, std::size_t available) {
    line_end_offset = offset;
    line_end_state = s.copy();
    samples_at_line_end = samples;
    const std::size_t n = std::min(available, tail_bytes);
    line_end_tail.assign(text_end - n, text_end);
}

const char* TextReader::parse_into_store(const char* first, const char* last, bool final,
                                         TextCursor& s) {
    const char* p = first;
    const std::size_t shortest = form->shortest_sample();
    for (;;) {
        const std::size_t could_come = static_cast<std::size_t>(last - p) / shortest + 1;
        const Samples::Room room = store->room(
            std::min(could_come, store->times_written() ? most_room : most_room_on_grid));
        if (room.size == 0) {
            // No memory left: if another sample comes, it is the one that does not fit.
            double t;
            float a, b;
            SampleOutput probe{&t, &a, &b, 1, 0};
            PieceResult r = s.parse(p, last, final, probe);
            if (probe.size == 1) {
                stopped = {ReadStop::Reason::out_of_memory, s.line_of_last_sample()};
                return r.end;
            }
            if (r.stop != ParseStop::none) stopped = stop_of(r);
            return r.end;
        }
        SampleOutput out{room.times, room.first, room.second, room.size, 0};
        PieceResult r = s.parse(p, last, final, out);
        if (!store->add(out.size)) {
            stopped = {ReadStop::Reason::out_of_memory, s.line()};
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

bool TextReader::header_too_long(const char* first, const char* last) {
    const auto* lf = static_cast<const char*>(std::memchr(first, '\n', last - first));
    header_bytes += static_cast<std::uint64_t>((lf ? lf : last) - first);
    if (header_bytes <= options.longest_line) return false;
    stopped = {ReadStop::Reason::line_too_long, 1};
    return true;
}

void TextReader::parse_block(const TextBlock& b) {
    const char* first = b.text.data();
    const char* last = first + b.length;
    if (state->in_header() && header_too_long(first, last)) return;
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
    leave_untaken(parse_into_store(first, last, b.final, *state), last);
}

void TextReader::leave_untaken(const char* from, const char* last) {
    if (stopped.reason != ReadStop::Reason::none) from = last; // nothing more is read
    const auto left = static_cast<std::size_t>(last - from);
    if (!form->numbers_run_on() && left > options.longest_line) {
        // A field of a table is carried whole: one that runs on this long
        // would take memory without bound.
        stopped = {ReadStop::Reason::line_too_long, state->line()};
        from = last;
    }
    if (form->numbers_run_on() && left > longest_carried_token) {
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

void TextReader::block_taken(const TextBlock& b, std::size_t samples) {
    if (b.final) text_ended = true;
    if (stopped.reason == ReadStop::Reason::none && b.ends_with_line_feed && !carrying())
        mark_line_end(b.end_offset, *state, samples, b.text.data() + b.length, b.length);
}

void TextReader::finish() {
    // The text ends: a number that reaches the end is whole, and a sample
    // begun is incomplete.
    if (long_number.active()) {
        const std::string number = long_number.short_text();
        long_number.clear();
        untaken.assign(number.begin(), number.end());
    }
    const char nothing = '\0';
    const char* first = untaken.empty() ? &nothing : untaken.data();
    parse_into_store(first, first + untaken.size(), true, *state);
}

bool TextReader::read_sequential(BlockReader& blocks) {
    TextBlock b;
    while (stopped.reason == ReadStop::Reason::none && !cancelled() &&
           blocks.next(b, stream_read_bytes)) {
        parse_block(b);
        block_taken(b, store->size());
    }
    return !blocks.failed();
}

bool TextReader::read_parallel(BlockReader& blocks, unsigned threads) {
    // Each block goes through its steps: cut from the text, in file order
    // under the lock; read (when only claimed there), and guessed, on any
    // thread; decided in file order (whether the guess holds, and where its
    // samples go); copied into the store on any thread; and published in
    // file order. Only cutting, deciding and publishing wait for the blocks
    // before; reading, guessing and copying overlap. Each thread has one
    // block in flight.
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
    std::atomic<bool> read_failed{false};
    // The first block whose text came out otherwise than claimed (the file
    // was cut short or changed meanwhile): the text ends with it.
    std::atomic<std::uint64_t> cut_block{UINT64_MAX};

    const std::size_t shortest = form->shortest_sample();
    // Room for the guessed samples, kept from block to block: a few bytes a
    // sample at first, grown as the text holds more, up to as many as it could.
    auto make_room = [](Block& b, std::size_t room, std::size_t kept) {
        std::unique_ptr<double[]> times(new double[room]);
        std::unique_ptr<float[]> first(new float[room]), second(new float[room]);
        if (kept > 0) {
            std::memcpy(times.get(), b.times.get(), kept * sizeof(double));
            std::memcpy(first.get(), b.first.get(), kept * sizeof(float));
            std::memcpy(second.get(), b.second.get(), kept * sizeof(float));
        }
        b.times = std::move(times);
        b.first = std::move(first);
        b.second = std::move(second);
        b.capacity = room;
    };
    auto guess = [&](Block& b) {
        b.end_state = form->guessed_start();
        const std::size_t most = b.length / shortest + 1;
        if (b.capacity == 0) make_room(b, std::min(most, b.length / 16 + 64), 0);
        const char* p = b.text.data();
        const char* const last = p + b.length;
        SampleOutput out{b.times.get(), b.first.get(), b.second.get(), std::min(b.capacity, most),
                         0};
        for (;;) {
            b.result = b.end_state->parse(p, last, b.final, out);
            if (out.size < out.capacity || b.result.stop != ParseStop::none || b.result.end == last)
                break;
            // Full: more room, and on.
            p = b.result.end;
            if (b.capacity < most) make_room(b, std::min(most, 2 * b.capacity), out.size);
            out = {b.times.get(), b.first.get(), b.second.get(), std::min(b.capacity, most),
                   out.size};
        }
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
        std::size_t from = 0;                             // the first of them
        double shift = 0.0;                               // to add to their times
        long long line = 0;                               // where the block starts
        std::optional<TimeGrid> grid; // that their times should lie on, if room.times is nullptr
    };
    // Touched only while deciding: the grid that the store's times lie on,
    // or that the first block's do, while the store is on its way to it.
    std::optional<TimeGrid> expected_grid;
    // In file order. A block whose guess does not hold is parsed into the
    // store here, from the true state.
    auto decide = [&](Block& b, std::uint64_t number) -> Decision {
        Decision d;
        d.line = state->line();
        if (number > cut_block.load() || read_failed || stopped.reason != ReadStop::Reason::none ||
            stop_ahead.reason != ReadStop::Reason::none || cancelled())
            return d;
        const bool guess_holds = b.guessed && state->at_guessed_start() && !carrying() &&
                                 b.end_state->continue_from(*state, d.shift);
        if (guess_holds) d.room = store->room_at(claimed, b.samples);
        if (guess_holds && d.room.size == b.samples) {
            if (!expected_grid) expected_grid = store->grid_in_use();
            if (!expected_grid && claimed == 0 && b.samples >= 2) {
                const auto time = [&](std::size_t i) {
                    return d.shift == 0.0 ? b.times[i] : b.times[i] + d.shift;
                };
                expected_grid = TimeGrid::through(0, time(0), time(1));
            }
            d.grid = expected_grid;
            d.from = claimed;
            claimed += b.samples;
            state = std::move(b.end_state);
            if (b.result.stop != ParseStop::none) {
                // The stop's line counts on from the block's start.
                stop_ahead = {reason_of(b.result.stop), d.line + b.result.stop_line,
                              b.result.column, b.result.text};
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
    // the reading where that block starts, as does a read error; the block
    // still takes its turns, so that the other threads are never left
    // waiting for it.
    auto give_up = [&](std::uint64_t number, bool decided_done, bool no_memory) {
        halt = true;
        if (!decided_done) {
            wait_for(decided, number);
            if (stopped.reason == ReadStop::Reason::none &&
                stop_ahead.reason == ReadStop::Reason::none && number <= cut_block.load()) {
                if (no_memory)
                    stop_ahead = {ReadStop::Reason::out_of_memory, state->line()};
                else
                    read_failed = true;
            }
            step_done(decided);
        }
        wait_for(published, number);
        step_done(published);
    };

    // A claimed block's text, read outside the lock: false on a read error.
    // Text that is shorter than claimed, or does not end its last line, ends
    // the text: the file was cut short or written meanwhile (following reads
    // it again), and the blocks after are not taken.
    auto fill = [&](Block& b, std::uint64_t number, std::uint64_t from) {
        const long long got = blocks.fill(b, from);
        if (got < 0) return false;
        const auto length = static_cast<std::size_t>(got);
        if (length == b.length && b.text[length - 1] == '\n') return true;
        b.length = length;
        b.final = true;
        b.ends_with_line_feed = length > 0 && b.text[length - 1] == '\n';
        b.end_offset = from + length;
        std::uint64_t cut = cut_block.load();
        while (number < cut && !cut_block.compare_exchange_weak(cut, number)) {
        }
        halt = true;
        return true;
    };

    auto work = [&](Block& b) {
        for (;;) {
            std::uint64_t number, from = 0;
            bool claimed_only = false;
            try {
                std::lock_guard<std::mutex> lock(mutex);
                if (reading_done || halt || cancelled()) return;
                claimed_only = blocks.claim(b, options.block_bytes, from);
                if (!claimed_only && !blocks.next(b, options.block_bytes)) {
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
            if (claimed_only && !fill(b, number, from)) {
                give_up(number, false, false);
                return;
            }
            try {
                b.guessed = b.clean_start;
                if (b.guessed) guess(b);
                // Fresh memory ahead of the copies, touched while other threads work.
                store->prepare_ahead(prepare_ahead_samples);

                wait_for(decided, number);
                d = decide(b, number);
                decided_done = true;
                step_done(decided);
            } catch (const std::bad_alloc&) {
                give_up(number, decided_done, true);
                return;
            }

            const std::size_t n = d.room.size;
            // Times on the grid are compared and not copied: no fresh memory
            // for them. Others go where the store writes its times out.
            bool on_grid = false, times_lost = false;
            if (n > 0) {
                if (!d.room.times && d.grid)
                    on_grid = d.grid->matching(b.times.get(), d.from, n, d.shift) == n;
                double* times = on_grid        ? nullptr
                                : d.room.times ? d.room.times
                                               : store->times_room(d.from, n);
                times_lost = !on_grid && !times;
                if (times && d.shift == 0.0)
                    std::memcpy(times, b.times.get(), n * sizeof(double));
                else if (times)
                    for (std::size_t i = 0; i < n; ++i) times[i] = b.times[i] + d.shift;
                if (d.shift != 0.0) {
                    b.summary.first_time += d.shift;
                    b.summary.times.low += d.shift;
                    b.summary.times.high += d.shift;
                }
                std::memcpy(d.room.first, b.first.get(), n * sizeof(float));
                std::memcpy(d.room.second, b.second.get(), n * sizeof(float));
                // The index's share of the work, here rather than in file order.
                b.index.work_out(d.room.first - d.from, d.room.second - d.from, d.from, d.from + n);
            }

            wait_for(published, number);
            // The room included the index's, so this takes them in.
            if (n > 0 && unpublished_line == 0 &&
                (times_lost ||
                 !store->add(n, &b.summary, on_grid ? &*d.grid : nullptr, &b.index))) {
                unpublished_line = d.line;
                halt = true;
            }
            step_done(published);
        }
    };

    std::vector<Block> in_flight(std::max(threads, 1u));
    std::vector<std::thread> helpers;
    try {
        for (std::size_t i = 1; i < in_flight.size(); ++i)
            helpers.emplace_back(work, std::ref(in_flight[i]));
    } catch (const std::exception&) {
        // No more threads to be had (or no memory for one): those there
        // read every block.
    }
    work(in_flight[0]);
    for (std::thread& helper : helpers) helper.join();
    if (read_failed) return false;
    if (stopped.reason == ReadStop::Reason::none && unpublished_line > 0)
        stopped = {ReadStop::Reason::out_of_memory, unpublished_line};
    if (stopped.reason == ReadStop::Reason::none) stopped = stop_ahead;
    // The text after the last block taken could not be read into memory.
    if (stopped.reason == ReadStop::Reason::none && lacking_memory)
        stopped = {ReadStop::Reason::out_of_memory, state->line()};
    return !blocks.failed();
}

bool TextReader::tail_unchanged(int fd) const {
    if (line_end_tail.empty()) return true;
    std::string now(line_end_tail.size(), '\0');
    const long long got =
        read_at(fd, now.data(), now.size(), line_end_offset - line_end_tail.size());
    options.encoding.translate(now.data(), now.size());
    return got == static_cast<long long>(now.size()) && now == line_end_tail;
}

TextReader::Appended TextReader::take_appended(int fd, std::uint64_t size, bool& more) {
    more = false;
    if (size <= no_line_feed_to) return Appended::none; // nothing that was not looked at
    const std::size_t longest_line = options.longest_line;
    if (no_line_feed_to - line_end_offset > longest_line) {
        // The first read took this line in pieces; following does not.
        stopped = {ReadStop::Reason::line_too_long, line_end_state->line()};
        return Appended::grown;
    }
    // At most one longest line and its line feed from the last line end,
    // read in two parts: what is new first, and the start of the line only
    // when a line ends in what is new.
    const std::uint64_t reach = std::min<std::uint64_t>(size, line_end_offset + longest_line + 1);
    const std::uint64_t from = no_line_feed_to;
    const auto length = static_cast<std::size_t>(reach - line_end_offset);
    const auto known = static_cast<std::size_t>(from - line_end_offset);
    const std::unique_ptr<char[]> text(new char[length]);
    const long long got = read_at(fd, text.get() + known, length - known, from);
    if (got < 0) return Appended::failed;
    // Fewer bytes than the size said: cut short meanwhile, seen at the next call.
    if (got < static_cast<long long>(length - known)) return Appended::none;
    options.encoding.translate(text.get() + known, length - known);
    const char* lf = static_cast<const char*>(memrchr(text.get() + known, '\n', length - known));
    if (!lf) {
        no_line_feed_to = reach;
        if (length <= longest_line) return Appended::none; // the line may still end
        stopped = {ReadStop::Reason::line_too_long, line_end_state->line()};
        return Appended::grown;
    }
    if (known > 0 &&
        read_at(fd, text.get(), known, line_end_offset) != static_cast<long long>(known))
        return Appended::failed;
    options.encoding.translate(text.get(), known);
    more = reach < size;
    const char* first = text.get();
    const char* last = lf + 1;

    std::unique_ptr<TextCursor> s = line_end_state->copy();
    // Samples that read() took from the unfinished last line must come out
    // the same now that the line is complete.
    const std::size_t taken = store->size() - samples_at_line_end;
    for (std::size_t checked = 0; checked < taken;) {
        double t[compared_samples];
        float a[compared_samples], b[compared_samples];
        const std::size_t n = std::min(compared_samples, taken - checked);
        SampleOutput again{t, a, b, n, 0};
        const PieceResult r = s->parse(first, last, false, again);
        const std::size_t from_sample = samples_at_line_end + checked;
        const SampleTimes times = store->times() + from_sample;
        bool same_times = true;
        for (std::size_t i = 0; i < n && same_times; ++i) same_times = t[i] == times[i];
        const bool same = again.size == n && r.stop == ParseStop::none && same_times &&
                          std::memcmp(a, store->first() + from_sample, n * sizeof(float)) == 0 &&
                          std::memcmp(b, store->second() + from_sample, n * sizeof(float)) == 0;
        if (!same) return Appended::changed;
        first = r.end;
        checked += n;
    }
    const std::size_t before = store->size();
    stopped = {};
    parse_into_store(first, last, false, *s);
    state = s->copy();
    no_line_feed_to = reach;
    if (stopped.reason == ReadStop::Reason::none)
        mark_line_end(line_end_offset + static_cast<std::uint64_t>(last - text.get()), *s,
                      store->size(), last, static_cast<std::size_t>(last - text.get()));
    return store->size() != before || stopped.reason != ReadStop::Reason::none ? Appended::grown
                                                                               : Appended::none;
}
