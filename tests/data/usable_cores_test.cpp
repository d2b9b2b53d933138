#include "data/usable_cores.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <vector>

namespace {

// Work spread over the cores follows those the process may run on, as
// taskset sets them.
TEST(UsableCores, FollowTheAffinity) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    const int allowed = CPU_COUNT(&before);
    EXPECT_EQ(usable_cores(), static_cast<unsigned>(allowed));
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE && cpus.size() < 2; ++c)
        if (CPU_ISSET(c, &before)) cpus.push_back(c);
    for (std::size_t n = 1; n <= cpus.size(); ++n) {
        cpu_set_t some;
        CPU_ZERO(&some);
        for (std::size_t i = 0; i < n; ++i) CPU_SET(cpus[i], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        EXPECT_EQ(usable_cores(), n);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

} // namespace
