#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>

// A block of address space reserved up front and made usable from its start
// as it is needed. It never moves, so a reader thread can go on appending
// while another thread reads what was handed over, and growing never copies
// (a copy of a grown array would need the old and the new memory at once).
//
// Reserving costs no memory; committing counts against the process's limits
// and may be refused, which callers report as running out of memory. Pages
// are asked for 2 MiB at a time where the system offers that: first touches
// of fresh memory are dear on virtual machines.
class ReservedMemory {
public:
    ReservedMemory() = default;
    // Reserves up to `max_bytes` of address space: less when the system will
    // not give that much (max_bytes() says how much).
    explicit ReservedMemory(std::size_t max_bytes);
    ~ReservedMemory();
    ReservedMemory(ReservedMemory&& other) noexcept;
    ReservedMemory& operator=(ReservedMemory&& other) noexcept;
    ReservedMemory(const ReservedMemory&) = delete;
    ReservedMemory& operator=(const ReservedMemory&) = delete;

    void* data() const { return base; }
    std::size_t max_bytes() const { return reserved; }
    std::size_t committed_bytes() const { return committed.load(std::memory_order_acquire); }

    // Makes at least the first `bytes` usable (readable, writable, zero until
    // written). False when that is beyond the reservation or the system
    // refuses the memory; what was usable stays usable. From any thread.
    [[nodiscard]] bool commit(std::size_t bytes);
    // Has the system provide the usable pages of [from, to) now, without
    // changing what they hold: the first touch of fresh memory is dear, and
    // this lets another thread pay for it ahead of the writer. Safe beside
    // writes to the same memory; beyond what is usable it does nothing.
    void populate(std::size_t from, std::size_t to) const;

private:
    void release();

    void* base = nullptr;
    std::size_t reserved = 0;
    std::mutex growing;                    // held while `committed` grows
    std::atomic<std::size_t> committed{0}; // read by any thread without the lock
};

// How many bytes of memory the sample arrays may take in all: what the system
// has available now, within the process's data and address-space limits, less
// a margin for the rest of the program (256 MiB, or half of the room where
// that is less than twice as much, but no less than 96 MiB; in a room smaller
// than 128 MiB, a quarter of it is the budget). Read once when reading a file
// starts.
[[nodiscard]] std::size_t memory_budget();
