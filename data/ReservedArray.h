#pragma once

#include "data/ReservedMemory.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

// An array of trivially copyable elements in reserved memory: it grows
// without moving up to max_size() elements (see ReservedMemory).
template <class T> class ReservedArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    ReservedArray() = default;
    explicit ReservedArray(std::size_t max_elements)
        : memory(max_elements * sizeof(T)),
          limit(std::min(max_elements, memory.max_bytes() / sizeof(T))) {}

    T* data() { return static_cast<T*>(memory.data()); }
    const T* data() const { return static_cast<const T*>(memory.data()); }
    std::size_t size() const { return count; }
    std::size_t max_size() const { return limit; }

    // Makes room for `n` elements in all; false when memory runs out.
    [[nodiscard]] bool reserve(std::size_t n) {
        return n <= max_size() && memory.commit(n * sizeof(T));
    }
    // Has elements [from, to) made ready for writing, from any thread (see
    // ReservedMemory::populate).
    void populate(std::size_t from, std::size_t to) const {
        memory.populate(from * sizeof(T), to * sizeof(T));
    }
    // Takes in elements already written into the room after the last.
    void grow_by(std::size_t n) { count += n; }
    // Forgets the elements from `n` on.
    void shrink_to(std::size_t n) { count = n < count ? n : count; }

private:
    ReservedMemory memory;
    std::size_t limit = 0;
    std::size_t count = 0;
};
