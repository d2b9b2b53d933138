/*
 * Blocks a caller until a folder event concerns the watched file, another descriptor wakes it or
 * time runs out. The constructor sets up the inotify descriptor that wait polls and drains; if
 * that fails it stays -1, and wait polls the wake descriptor alone until its deadline.
 */
#include "data/FileWatch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

FileWatch::FileWatch(const std::string& path) {
    // A path such as /a.csv needs its own case, as substr(0, 0) would leave the folder empty.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify < 0) return;
    constexpr std::uint32_t events = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE |
                                     IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    if (inotify_add_watch(inotify, folder.c_str(), events) < 0) {
        close(inotify);
        inotify = -1;
    }
}

FileWatch::~FileWatch() {
    if (inotify >= 0) close(inotify);
}

void FileWatch::wait(int wake_fd, int timeout_ms) {
    using Clock = std::chrono::steady_clock;
    // Fixed once, before the loop, so that events about other files cannot prolong the wait.
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(std::min(timeout_ms, poll_interval_ms));
    pollfd fds[2] = {{wake_fd, POLLIN, 0}, {inotify, POLLIN, 0}};
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Must come before poll, which takes a negative timeout as waiting without end.
        if (left.count() <= 0) return;
        const int ready = poll(fds, inotify >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (ready <= 0 || fds[0].revents) return; // timed out, interrupted or woken
        // Events about other files of the folder do not count.
        alignas(inotify_event) char buffer[4096];
        bool ours = false;
        for (;;) {
            // The descriptor does not block, so reading until nothing comes empties the queue.
            const ssize_t got = read(inotify, buffer, sizeof buffer);
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                // An event without a name is not about an entry of the folder, and an overflow
                // means events were lost: either way a change is assumed.
                if (e->len == 0 || name == e->name || (e->mask & IN_Q_OVERFLOW)) ours = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        if (ours) return;
    }
}
