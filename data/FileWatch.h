#pragma once

#include <string>

// Tells when a file may have changed: appended to, rewritten, replaced,
// moved or removed. Watches the file's folder with inotify (so that a file
// replaced by another of its name is still seen), and falls back to waking
// twice a second where inotify is not available.
class FileWatch {
public:
    explicit FileWatch(const std::string& path);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Waits until the file may have changed, `wake_fd` becomes readable, or
    // the fallback interval (or `timeout_ms`, if shorter) passes.
    void wait(int wake_fd, int timeout_ms = poll_interval_ms);

    static constexpr int poll_interval_ms = 500;

private:
    int inotify = -1;
    std::string name; // the file's name in its folder
};
