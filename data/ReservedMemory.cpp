#include "data/ReservedMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include <sys/mman.h>
#include <sys/resource.h>

namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;
// Commits grow by at least this much, so that a growing array asks the
// system rarely; committed memory is not touched until written.
constexpr std::size_t least_growth = std::size_t{8} << 20;

std::size_t round_up(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

// A field of /proc/meminfo or /proc/self/status, in bytes ("MemAvailable:",
// "VmData:", ...). `fallback` when it cannot be read.
std::size_t kernel_figure(const char* file, const char* field, std::size_t fallback) {
    std::FILE* f = std::fopen(file, "r");
    if (!f) return fallback;
    char line[256];
    std::size_t value = fallback;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long kib = 0;
        if (std::strncmp(line, field, length) == 0 &&
            std::sscanf(line + length, "%llu", &kib) == 1) {
            value = static_cast<std::size_t>(kib) * 1024;
            break;
        }
    }
    std::fclose(f);
    return value;
}

// Room left under a resource limit, given what the process uses of it now.
std::size_t headroom(int resource, std::size_t used) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    const auto cap = static_cast<std::size_t>(limit.rlim_cur);
    return cap > used ? cap - used : 0;
}

} // namespace

ReservedMemory::ReservedMemory(std::size_t max_bytes) {
    // Reserved a huge page more, so that the usable start can be aligned to one.
    for (std::size_t want = round_up(max_bytes, huge_page); want >= huge_page; want /= 2) {
        void* p = mmap(nullptr, want + huge_page, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) continue;
        const auto start = reinterpret_cast<std::uintptr_t>(p);
        const std::uintptr_t aligned = round_up(start, huge_page);
        // Give back the slack before and after the aligned part.
        if (aligned > start) munmap(p, aligned - start);
        const std::size_t after = huge_page - (aligned - start);
        if (after > 0) munmap(reinterpret_cast<void*>(aligned + want), after);
        base = reinterpret_cast<void*>(aligned);
        reserved = std::min(want, round_up(max_bytes, huge_page));
        if (reserved < want) munmap(reinterpret_cast<void*>(aligned + reserved), want - reserved);
        return;
    }
}

ReservedMemory::~ReservedMemory() {
    release();
}

ReservedMemory::ReservedMemory(ReservedMemory&& other) noexcept
    : base(std::exchange(other.base, nullptr)), reserved(std::exchange(other.reserved, 0)),
      committed(other.committed.exchange(0)) {}

ReservedMemory& ReservedMemory::operator=(ReservedMemory&& other) noexcept {
    if (this != &other) {
        release();
        base = std::exchange(other.base, nullptr);
        reserved = std::exchange(other.reserved, 0);
        committed = other.committed.exchange(0);
    }
    return *this;
}

void ReservedMemory::release() {
    if (base) munmap(base, reserved);
    base = nullptr;
    reserved = 0;
    committed = 0;
}

bool ReservedMemory::commit(std::size_t bytes) {
    if (bytes <= committed.load(std::memory_order_acquire)) return true;
    if (bytes > reserved) return false;
    // Both reading threads may ask for the same memory; one grows it.
    std::lock_guard<std::mutex> lock(growing);
    const std::size_t now = committed.load();
    if (bytes <= now) return true;
    auto make_usable = [this, now](std::size_t upto) {
        auto* from = static_cast<char*>(base) + now;
        if (mprotect(from, upto - now, PROT_READ | PROT_WRITE) != 0) return false;
#ifdef MADV_HUGEPAGE
        madvise(from, upto - now, MADV_HUGEPAGE);
#endif
        committed.store(upto, std::memory_order_release);
        return true;
    };
    // Generously first; exactly what is asked for when the system refuses that.
    const std::size_t generous = std::min(
        reserved, round_up(std::max({bytes, now + now / 2, now + least_growth}), huge_page));
    return make_usable(generous) || make_usable(std::min(reserved, round_up(bytes, huge_page)));
}

void ReservedMemory::populate(std::size_t from, std::size_t to) const {
    to = std::min(to, committed_bytes());
    constexpr std::size_t page = 4096;
    from = from / page * page;
    if (from >= to) return;
#ifdef MADV_POPULATE_WRITE
    madvise(static_cast<char*>(base) + from, to - from, MADV_POPULATE_WRITE);
#endif
}

std::size_t memory_budget() {
    // Left for the window, fonts and drawing, all set up after reading began:
    // SDL 2 with a GL driver under SDL 1.2's compatibility layer alone takes
    // some 150 MB, and a window that cannot draw shows nothing at all. Under a
    // limit that leaves less than twice that, half of the room is left, and
    // no less than the classic SDL 1.2's window needs with its threads' stacks
    // and the drawing (under 96 MiB); in a room smaller than that, a quarter
    // of it, so that the samples that fit are still read and shown.
    constexpr std::size_t most_margin = std::size_t{256} << 20;
    constexpr std::size_t least_margin = std::size_t{96} << 20;
    std::size_t available = kernel_figure("/proc/meminfo", "MemAvailable:", SIZE_MAX);
    available = std::min(available,
                         headroom(RLIMIT_DATA, kernel_figure("/proc/self/status", "VmData:", 0)));
    // Reserved address space counts against an address-space limit before any
    // of it is used: leave half of that room to the rest of the program.
    const std::size_t address_room =
        headroom(RLIMIT_AS, kernel_figure("/proc/self/status", "VmSize:", 0));
    if (address_room != SIZE_MAX) available = std::min(available, address_room / 2);
    if (available == SIZE_MAX) available = std::size_t{1} << 32; // nothing known: 4 GiB
    const std::size_t margin = std::min(most_margin, std::max(least_margin, available / 2));
    return available > margin ? std::max(available - margin, available / 4) : available / 4;
}
