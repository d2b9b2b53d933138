#include "app/standard_streams.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

void open_closed_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor: this one. Where /dev/null cannot be
        // opened, there is nothing better to put there.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) close(opened);
    }
}
