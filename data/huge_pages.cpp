/*
 * Asks the kernel to back large, still unwritten buffers with huge pages, and copies samples into
 * such a buffer.
 */
#include "data/huge_pages.h"

#include <cstdint>

#include <sys/mman.h>

void advise_huge_pages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t huge = std::uintptr_t{1} << 21;
    if (bytes < 2 * huge) return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(huge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

std::vector<float> copy_samples(const std::vector<float>& samples) {
    std::vector<float> copy;
    copy.reserve(samples.size());
    // reserve allocates without writing, so the advice comes before assign first touches the
    // pages; assign fits the reserved capacity and does not reallocate.
    advise_huge_pages(copy.data(), copy.capacity() * sizeof(float));
    copy.assign(samples.begin(), samples.end());
    return copy;
}
