/*
 * Starts a private Xvfb server and the tavo program as child processes, then drives and watches
 * the program from outside. XServer supplies the display name and connection; TavoRun forks the
 * program into a temporary folder, finds its window by caption and keeps the window id and exit
 * code for later calls. Screenshots, keys and closing act on the window that wait_for_window
 * stored, so that call comes first, and the XServer must stay alive while a TavoRun uses it. The
 * program's output goes to files in the folder, readable during and after the run.
 */
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Xlib reports errors through a handler that exits by default; a window that
// vanishes between two calls is normal here.
int ignore_x_errors(Display*, XErrorEvent*) {
    return 0;
}

// Searches depth first from w itself and returns the first window whose name equals the caption
// exactly, or 0.
Window find_window(Display* d, Window w, const char* caption) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        const bool match = std::strcmp(name, caption) == 0;
        XFree(name);
        if (match) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    // Fails for a window that has vanished meanwhile; it then counts as no match and the search
    // goes on with its siblings.
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) found = find_window(d, children[i], caption);
    if (children) XFree(children);
    return found;
}

} // namespace

int Screenshot::count(std::uint32_t color) const {
    int n = 0;
    for (auto p : rows) n += p == color;
    return n;
}

// False for an empty picture.
bool Screenshot::any_not(std::uint32_t background) const {
    for (auto p : rows)
        if (p != background) return true;
    return false;
}

void Screenshot::save_png(const std::string& path) const {
    const std::string raw = path + ".rgb";
    {
        // The block closes the stream, so the raw file is complete before convert reads it.
        std::ofstream out(raw, std::ios::binary);
        for (auto p : rows) {
            // The casts keep the low byte: 0x112233 gives 0x11, then 0x22 out of 0x1122, then
            // 0x33.
            const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                                 static_cast<char>(p)};
            out.write(rgb, 3);
        }
    }
    // Raw pixels carry no header, so convert must be told the size and depth.
    run("convert -size " + std::to_string(w) + "x" + std::to_string(h) + " -depth 8 rgb:'" + raw +
        "' '" + path + "'");
    std::remove(raw.c_str());
}

std::string picture_path(const std::string& name) {
    static const std::string folder = [] {
        // mkdtemp writes the final name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/tavo-e2e-pictures-XXXXXX";
        return std::string(mkdtemp(pattern) ? pattern : "/tmp");
    }();
    const std::string path = folder + "/" + name;
    std::fprintf(stderr, "picture: %s\n", path.c_str());
    return path;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int run(const std::string& command) {
    const int status = std::system(command.c_str());
    // A command that exits with 3 gives 3; a shell that could not start or was ended by a signal
    // gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string tavo_binary() {
    // Benchmarks may time another build side by side.
    if (const char* other = std::getenv("TAVO_PROGRAM")) return other;
    return TAVO_BINARY;
}
std::string make_measurement_binary() {
    return MAKE_MEASUREMENT_BINARY;
}

XServer::XServer(int w, int h) {
    const std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        // The pipe's write end stays open across exec, so Xvfb can use it by its number.
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Without this the read below would never see the end of the pipe if Xvfb quits early, and
    // would block.
    close(fds[1]);
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    name_ = ":" + number;
    XSetErrorHandler(ignore_x_errors);
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) throw std::runtime_error("cannot connect to " + name_);
}

XServer::~XServer() {
    // The connection closes before the server is stopped, since Xlib ends the process when it
    // finds its connection broken.
    if (display_) XCloseDisplay(display_);
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

TavoRun::TavoRun(XServer& x, std::optional<std::string> measurement, Options options)
    : x_(x), caption_("Tavo 2-build-unknown: " + options.caption_file) {
    char pattern[] = "/tmp/tavo-e2e-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
    folder_ = pattern;
    if (measurement) std::ofstream(folder_ + "/TAVO.DAT", std::ios::binary) << *measurement;
    // Runs after TAVO.DAT is written, so it can replace that file, and before the fork, so tavo
    // finds everything in place.
    if (options.prepare) options.prepare(folder_);

    std::vector<std::string> argv = std::move(options.wrapper);
    argv.push_back(tavo_binary());
    argv.insert(argv.end(), options.args.begin(), options.args.end());
    pid_ = fork();
    if (pid_ == 0) {
        // The subfolder must exist by now, for instance made by prepare; otherwise the child exits
        // with 127.
        const std::string where = options.cwd.empty() ? folder_ : folder_ + "/" + options.cwd;
        if (chdir(where.c_str()) != 0) _exit(127);
        if (options.display)
            setenv("DISPLAY", x.name().c_str(), 1);
        else
            unsetenv("DISPLAY");
        // Removal comes before the additions, so a name in both lists ends up set.
        for (auto& name : options.unset) unsetenv(name.c_str());
        for (auto& e : options.env) putenv(e.data());
        int in = -1;
        if (options.stdin_text.empty()) {
            in = open("/dev/null", O_RDONLY);
        } else {
            // A pipe, as from a shell: not seekable, and its writer may be slower than tavo.
            int ends[2];
            if (pipe(ends) != 0) _exit(127);
            // A process of its own writes the text: one larger than the pipe holds would otherwise
            // block here, before tavo starts to read.
            if (fork() == 0) {
                close(ends[0]);
                const std::string& text = options.stdin_text;
                for (size_t done = 0; done < text.size();) {
                    // write may take only part of the text, so the loop goes on from where it
                    // stopped.
                    const ssize_t n = write(ends[1], text.data() + done, text.size() - done);
                    if (n <= 0) _exit(1);
                    done += size_t(n);
                }
                _exit(0);
            }
            // Were this end left open, tavo would hold a writer to its own input and never see it
            // end.
            close(ends[1]);
            in = ends[0];
        }
        int out = open((folder_ + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (options.closed_stdout) {
            int ends[2];
            if (pipe(ends) != 0) _exit(127);
            close(ends[0]);
            out = ends[1];
        }
        const int err = open((folder_ + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Comes after the last open, which could otherwise be given the free number 0.
        if (options.closed_stdin) close(0);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
}

TavoRun::~TavoRun() {
    // Once wait_exit has collected the process, its pid may belong to another one, so it is no
    // longer signalled.
    if (!exit_code_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (!std::getenv("TAVO_E2E_KEEP")) run("rm -rf '" + folder_ + "'");
}

XWindow TavoRun::wait_for_window(double seconds) {
    // One deadline covers both the search and the wait for mapping. A window found earlier is not
    // searched for again.
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!window_ && Clock::now() < end) {
        window_ = find_window(x_.display(), DefaultRootWindow(x_.display()), caption_.c_str());
        if (!window_) sleep_ms(20);
    }
    if (window_) {
        // Mapped and viewable before anyone types into it or looks at it.
        XWindowAttributes a{};
        while (Clock::now() < end && XGetWindowAttributes(x_.display(), window_, &a) &&
               a.map_state != IsViewable)
            sleep_ms(10);
    }
    return window_;
}

std::string TavoRun::caption() {
    if (!window_) return "";
    char* name = nullptr;
    std::string s;
    if (XFetchName(x_.display(), window_, &name) && name) {
        s = name;
        XFree(name);
    }
    return s;
}

Screenshot TavoRun::screenshot() {
    return screenshot_rows(0, -1);
}

Screenshot TavoRun::screenshot_rows(int y, int rows) {
    return screenshot_box(0, y, -1, rows);
}

// Any failure returns a picture of width 0, which wait_for_picture takes as not ready yet.
Screenshot TavoRun::screenshot_box(int x, int y, int w, int rows) {
    Screenshot shot;
    if (!window_) return shot;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(x_.display(), window_, &a)) return shot;
    if (rows < 0) rows = a.height;
    if (w < 0) w = a.width;
    // With height 640, y 10 and rows 20, top is 610: X rows 610 to 629 are chart rows 29 down to
    // 10.
    const int top = a.height - y - rows; // X counts rows from the top
    // The box must lie within the window, or the server refuses the request and the result is
    // null.
    XImage* image = XGetImage(x_.display(), window_, x, top, w, rows, AllPlanes, ZPixmap);
    if (!image) return shot;
    shot.w = w;
    shot.h = rows;
    shot.rows.resize(static_cast<size_t>(w) * rows);
    // The common layout is read directly as words; others go through the slower XGetPixel.
    const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    for (int r = 0; r < rows; ++r) {
        // Lines may be padded, so the step is bytes_per_line and not w times 4.
        const auto* line = reinterpret_cast<const std::uint32_t*>(
            image->data + static_cast<std::ptrdiff_t>(r) * image->bytes_per_line);
        for (int c = 0; c < w; ++c)
            shot.rows[static_cast<size_t>(r) * w + c] =
                (plain ? line[c] : static_cast<std::uint32_t>(XGetPixel(image, c, r))) & 0xFFFFFF;
    }
    XDestroyImage(image);
    return shot;
}

Screenshot TavoRun::wait_for_picture(const std::function<bool(const Screenshot&)>& done,
                                     double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    Screenshot shot = screenshot();
    // The predicate never sees an empty picture. At least one screenshot is taken, even with a
    // timeout of 0.
    while (!(shot.w > 0 && done(shot)) && Clock::now() < end) {
        sleep_ms(30);
        shot = screenshot();
    }
    return shot;
}

// XTEST keys go to whichever window has the focus, so xdotool sets it and waits for it before
// typing.
void TavoRun::key(const std::string& name) {
    // Real key presses through the XTEST extension, into the focused window.
    run("DISPLAY=" + x_.name() + " xdotool windowfocus --sync " + std::to_string(window_) +
        " key --clearmodifiers " + name);
}

void TavoRun::close_window() {
    Display* d = x_.display();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window_;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window_, False, NoEventMask, &e);
    // XSendEvent only queues the message; wait_exit makes no X calls, so without the flush it
    // could stay unsent.
    XFlush(d);
}

void TavoRun::signal(int number) {
    if (pid_ > 0 && !exit_code_) kill(pid_, number);
}

int TavoRun::xdotool(const std::string& arguments) {
    return run("DISPLAY=" + x_.name() + " xdotool " + arguments);
}

// Polls without blocking and checks the process before the deadline, so a timeout of 0 still looks
// once. The code is kept, as a process can be collected only once.
std::optional<int> TavoRun::wait_exit(double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!exit_code_) {
        int status = 0;
        const pid_t got = waitpid(pid_, &status, WNOHANG);
        if (got == pid_) {
            // Death by a signal is reported as a shell does: SIGKILL, 9, gives 137.
            exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (Clock::now() >= end) return std::nullopt;
        sleep_ms(10);
    }
    return exit_code_;
}

// Stays empty with closed_stdout, where the file is created but output goes to the pipe.
std::string TavoRun::out() const {
    return read_file(folder_ + "/stdout.txt");
}
std::string TavoRun::err() const {
    return read_file(folder_ + "/stderr.txt");
}
