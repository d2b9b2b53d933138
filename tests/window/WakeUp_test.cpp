#include "window/WakeUp.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <thread>
#include <vector>

namespace {

bool readable(const WakeUp& w, int timeout_ms = 0) {
    pollfd fd{w.fd(), POLLIN, 0};
    return poll(&fd, 1, timeout_ms) == 1 && (fd.revents & POLLIN);
}

// Wakes from other threads, many at once, are one readable descriptor until
// the loop reads it empty; a wake after that is seen again.
TEST(WakeUp, WakesFromAnyThreadAreOneUntilTaken) {
    WakeUp wake;
    ASSERT_GE(wake.fd(), 0);
    EXPECT_FALSE(readable(wake));
    EXPECT_FALSE(wake.take());

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&wake] {
            for (int i = 0; i < 10000; ++i) EXPECT_TRUE(wake.wake());
        });
    for (std::thread& t : threads) t.join();
    EXPECT_TRUE(readable(wake));
    EXPECT_TRUE(wake.take());
    EXPECT_FALSE(readable(wake)) << "read empty at once";
    EXPECT_FALSE(wake.take());

    // A sleeper in poll is woken by a later wake.
    std::thread later([&wake] { wake.wake(); });
    EXPECT_TRUE(readable(wake, 10000));
    later.join();
    EXPECT_TRUE(wake.take());
    EXPECT_FALSE(readable(wake));
}

} // namespace
