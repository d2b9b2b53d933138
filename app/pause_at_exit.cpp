#include "app/pause_at_exit.h"

#include "app/QuitSignals.h"

#ifdef _WIN32
#include <cstdlib>

void pause_at_exit() {
    [[maybe_unused]] int ignored = std::system("pause");
}

bool pauses_at_exit() {
    return true;
}
#else
#include <cstdio>
#include <termios.h>
#include <unistd.h>

bool pauses_at_exit() {
    // After SIGINT or SIGTERM nobody waits at the console to press a key.
    return !QuitSignals::received() && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

void pause_at_exit() {
    if (!pauses_at_exit()) return;
    std::fputs("Press any key to continue . . . ", stdout);
    std::fflush(stdout);

    termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= ~(ICANON | ECHO); // one key, unechoed, without waiting for Enter
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
        char key;
        [[maybe_unused]] ssize_t got = read(STDIN_FILENO, &key, 1);
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    }
    std::fputs("\n", stdout);
}
#endif
