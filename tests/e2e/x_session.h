#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Xlib's own types, without its macros (they clash with GoogleTest's names).
struct _XDisplay;
using XDisplay = _XDisplay;
using XWindow = unsigned long;

// End-to-end harness: a private Xvfb server per test and the real tavo
// program started in a temporary folder on it, driven with xdotool and
// observed through real screenshots of its window.

// Pixels of a window as 0xRRGGBB, addressed like the chart: origin at the
// bottom-left corner, y up, columns and rows from 0.
struct Screenshot {
    int w = 0, h = 0;
    std::vector<std::uint32_t> rows; // top row first, as X gives them
    std::uint32_t at(int x, int y) const { return rows[static_cast<size_t>(h - 1 - y) * w + x]; }
    int count(std::uint32_t color) const;
    bool any_not(std::uint32_t background) const;
    // Writes the picture as PNG through ImageMagick.
    void save_png(const std::string& path) const;
};

class XServer {
public:
    // A screen of w × h pixels, 24 bits deep.
    explicit XServer(int w = 1280, int h = 800);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& name() const { return name_; }
    XDisplay* display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    XDisplay* display_ = nullptr;
};

// For runs under a memory limit: SDL 1.2's compatibility layer draws through
// Mesa's llvmpipe, whose threads, one a core, take some 120 MB of address
// space each; on many cores that alone is more than the limits leave.
inline const std::string few_drawing_threads = "LP_NUM_THREADS=2";

class TavoRun {
public:
    struct Options {
        std::vector<std::string> args = {};    // on tavo's command line
        std::vector<std::string> wrapper = {}; // before tavo, such as valgrind and its options
        std::vector<std::string> env = {};     // NAME=value, added to tavo's environment
        std::vector<std::string> unset = {};   // names taken out of tavo's environment
        // Called with the folder before tavo starts, to put other things there.
        std::function<void(const std::string& folder)> prepare = {};
        // The file name the window's caption shows (as given on the command line).
        std::string caption_file = "TAVO.DAT";
        // Standard output is a pipe that nobody reads: closed before tavo writes.
        bool closed_stdout = false;
        bool display = true;  // DISPLAY names the test's X server; else it is unset
        std::string cwd = ""; // where tavo runs, within the folder; the folder itself when empty
        // Standard input is a pipe that carries this text and then ends; /dev/null when empty.
        std::string stdin_text = "";
        bool closed_stdin = false; // no standard input at all, as after <&-
    };
    // Starts tavo in a new temporary folder that holds `measurement` as
    // TAVO.DAT (no file when nullopt).
    TavoRun(XServer& x, std::optional<std::string> measurement, Options options);
    TavoRun(XServer& x, std::optional<std::string> measurement)
        : TavoRun(x, std::move(measurement), Options{}) {}
    ~TavoRun();
    TavoRun(const TavoRun&) = delete;
    TavoRun& operator=(const TavoRun&) = delete;

    const std::string& folder() const { return folder_; }
    pid_t pid() const { return pid_; }

    // The top-level window with the program's caption, once it exists; 0 on timeout.
    XWindow wait_for_window(double seconds = 20);
    // Waits until the window shows a picture for which `done` holds; the last
    // screenshot taken either way.
    Screenshot wait_for_picture(const std::function<bool(const Screenshot&)>& done,
                                double seconds = 20);
    Screenshot screenshot();
    // Only `rows` rows from row y up (chart coordinates); all when rows < 0.
    Screenshot screenshot_rows(int y, int rows);
    // Only the box of w columns from column x and `rows` rows from row y up:
    // asked often, a small box keeps the X server and this process from
    // taking the program's cores.
    Screenshot screenshot_box(int x, int y, int w, int rows);
    std::string caption();

    // Types one key (an X key name such as "a", "q", "shift+a") into the window.
    void key(const std::string& name);
    // Asks the window to close, as a window manager's close button does.
    void close_window();
    // Sends a signal to the program.
    void signal(int number);
    // Runs xdotool with these arguments on the test's display; its exit status.
    int xdotool(const std::string& arguments);

    // The exit code once the process has ended; nullopt on timeout (it is then killed).
    std::optional<int> wait_exit(double seconds = 20);
    std::string out() const; // standard output so far
    std::string err() const; // standard error so far

private:
    XServer& x_;
    std::string caption_;
    std::string folder_;
    pid_t pid_ = -1;
    XWindow window_ = 0;
    std::optional<int> exit_code_;
};

// Path of the tavo program under test ($TAVO_PROGRAM where set, for timing
// another build) and of the measurement generator.
std::string tavo_binary();
std::string make_measurement_binary();
// Where to keep a picture of a failed check: a file `name` in a folder of
// this test run's own (made once, with mkdtemp, and kept), said on stderr.
std::string picture_path(const std::string& name);
// The bytes of a file; empty when it cannot be read.
std::string read_file(const std::string& path);
// Runs a shell command; its exit status.
int run(const std::string& command);
