#include "app/end_at_once.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// What the child holds as it ends.
struct Holding {
    const char* name;
    bool thread;        // a thread of its own still runs
    bool blocks_signal; // SIGTERM blocked, as the window blocks it
};

// Waits for every child of this process to end, up to `seconds`; false
// where one is left.
bool all_children_end(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        const pid_t got = waitpid(-1, &status, WNOHANG);
        if (got < 0) return errno == ECHILD;
        if (got > 0) continue;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The program ends with its code, its descriptors close with it (a reader
// of its pipe sees the end, as a shell reading its output does), and nothing
// of it is left running: what gives its memory back ends too. This process
// takes in the program's orphans (a subreaper), so that it sees them end.
TEST(EndAtOnce, EndsWithItsCodeAndLeavesNothingBehind) {
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const Holding cases[] = {
        {"alone", false, false},
        {"with a thread running", true, false},
        {"with SIGTERM blocked", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int pipe_fds[2];
        ASSERT_EQ(pipe(pipe_fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipe_fds[0]);
            if (c.blocks_signal) {
                sigset_t term;
                sigemptyset(&term);
                sigaddset(&term, SIGTERM);
                sigprocmask(SIG_BLOCK, &term, nullptr);
            }
            // Memory of its own to give back: 64 MiB, touched.
            const std::size_t bytes = std::size_t{64} << 20;
            void* memory =
                mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory == MAP_FAILED) _exit(90);
            std::memset(memory, 1, bytes);
            std::atomic<bool> spin{true};
            std::thread worker;
            if (c.thread)
                worker = std::thread([&spin] {
                    while (spin.load()) std::this_thread::yield();
                });
            const char said = 'x';
            if (write(pipe_fds[1], &said, 1) != 1) _exit(91);
            end_at_once(7);
            // Only where no keeper could start (a sanitizer's build): ended
            // the usual way, as its caller does.
            spin = false;
            if (worker.joinable()) worker.join();
            _exit(7);
        }
        close(pipe_fds[1]);
        char got = 0;
        ASSERT_EQ(read(pipe_fds[0], &got, 1), 1);
        EXPECT_EQ(got, 'x');
        // The end of the pipe: no process holds its writing end any more.
        pollfd fd{pipe_fds[0], POLLIN, 0};
        ASSERT_EQ(poll(&fd, 1, 30'000), 1) << "the pipe stays open";
        EXPECT_EQ(read(pipe_fds[0], &got, 1), 0);
        close(pipe_fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 7);
        EXPECT_TRUE(all_children_end(30)) << "something of the program runs on";
    }
}

} // namespace
