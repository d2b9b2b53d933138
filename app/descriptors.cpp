#include "app/descriptors.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

int descriptors_short(int wanted) {
    std::vector<int> got;
    int out = 0;
    while (static_cast<int>(got.size()) < wanted) {
        // Copies of standard error, which is open from the start: no file
        // system is asked.
        const int fd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE) out = errno;
            break;
        }
        got.push_back(fd);
    }
    for (const int fd : got) close(fd);
    return out;
}
