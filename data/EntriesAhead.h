#pragma once

#include <cstddef>
#include <new>
#include <vector>

// Level-0 entries of an index (MinMaxIndex, StatisticsIndex) worked out
// ahead, on any thread: those of entries [first, first + entries.size()),
// each summarising `block` samples, for extend() to take instead of working
// them out itself.
template <class Entry> struct EntriesAhead {
    std::size_t first = 0;
    std::vector<Entry> entries;

    // The entries whose samples all lie in values[from, to), each
    // summarise(values + e × block, block): the same as extend() makes, bit
    // for bit. `values` is the array the index summarises. Without memory
    // for them, none: extend() then works them out.
    template <class Summarise>
    void work_out(const float* values, std::size_t from, std::size_t to, std::size_t block,
                  Summarise summarise) {
        first = (from + block - 1) / block;
        const std::size_t end = to / block;
        try {
            entries.resize(end > first ? end - first : 0);
        } catch (const std::bad_alloc&) {
            entries.clear();
            return;
        }
        for (std::size_t e = first; e < end; ++e)
            entries[e - first] = summarise(values + e * block, block);
    }
    // Entry e, when it was worked out.
    const Entry* find(std::size_t e) const {
        return e >= first && e - first < entries.size() ? &entries[e - first] : nullptr;
    }
};
