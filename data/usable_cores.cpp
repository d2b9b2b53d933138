#include "data/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <thread>

unsigned usable_cores() {
    // A set as large as the kernel's: EINVAL says it is larger still.
    for (int cpus = 1024; cpus <= (1 << 20); cpus *= 4) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (!set) break;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, set);
        const int r = sched_getaffinity(0, size, set);
        const int count = r == 0 ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (r == 0) return static_cast<unsigned>(std::max(count, 1));
        if (errno != EINVAL) break;
    }
    return std::max(std::thread::hardware_concurrency(), 1u);
}
