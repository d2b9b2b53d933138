#pragma once

#include "chart/Chart.h"
#include "chart/StartView.h"
#include "data/Loader.h"
#include "items/SDL_Item.h"
#include "window/HelpPanel.h"
#include "window/Input.h"
#include "window/Overlays.h"
#include "window/ProgressScreen.h"
#include "window/Reports.h"
#include "window/Screen.h"
#include "window/WakeUp.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The chart window: shows the chart of a measurement file on the screen and
// runs the event loop. The file is read on the loader's thread while the
// window serves events (q, a closed window and SIGINT/SIGTERM end it at any
// time; a and b are kept), with a progress screen while that takes long;
// then the chart is drawn and follows the file as it grows.
//
// The loop sleeps in one poll on the display's connection and the window's
// wake-up descriptor, which the loader's and the background work's threads (and
// ask_to_quit) write to; it wakes before then only for something timed: the
// progress screen's next frame, the end of a message, an update of parts of
// the screen that SDL 1.2's compatibility layer holds back (Screen::show_in).
//
// The window puts the pieces together: Input turns events into commands,
// the chart's Navigator changes the view, Chart composes the picture,
// Overlays put the pointer's readout and a box being drawn on top, and
// Screen shows what changed. Series that take long to draw are drawn on a
// BackgroundWork's thread: the window keeps answering, the last picture stays
// up with a small "drawing..." mark, and a newer view stops the older
// drawing. Everything on screen is in chart coordinates: origin at the
// bottom-left, y up, columns and rows from 0.
class Tavo : public SDL_Item {
public:
    // Why the window closed.
    enum class Ending {
        quit,          // q, the window closed, SIGINT or SIGTERM
        read_failed,   // the file cannot be read
        window_failed, // SDL could not give the window a new size
        bad_columns,   // the columns asked for are not in the file
        refused,       // the file is no text nor a recording that can be read
    };

    // Shows the file that `loader` reads, under the name `file`, on
    // `screen`; tells `reports` what the console is to say. The loader must
    // outlive the window; it wakes the window through its wake-up descriptor.
    // `epoch`: numeric times are seconds since 1970, shown as dates.
    Tavo(Screen screen, Loader& loader, Reports& reports, std::string file, bool epoch = false);
    ~Tavo();
    Tavo(const Tavo&) = delete;
    Tavo& operator=(const Tavo&) = delete;

    // The view to show once the first samples are there, instead of the whole file.
    void start_at(const StartView& view) { start = view; }

    // Serves events until the window is to close, and says why.
    [[nodiscard]] Ending run();
    // From any thread (a signal's): the loop ends as on q, at once.
    void ask_to_quit();
    // Once run() has returned: stops the drawing beside and joins its thread
    // (within 50 ms), and the loader wakes the window no more. What was
    // drawn stays until the window goes.
    void stop_work();
    // One turn of the loop: every waiting event handled, then the screen
    // brought up to date. `ended` once the window is to close (ending() says
    // why), `idle` when nothing happened.
    enum class Step { busy, idle, ended };
    Step step();
    // How long the loop may sleep after an idle step before something timed
    // falls due, in milliseconds; -1 while nothing is timed: it sleeps until
    // input or a wake-up comes. (SDL's key repeat, which SDL makes up as
    // time passes, stays off.)
    [[nodiscard]] int timeout_ms() const;
    Ending ending() const { return end; }
    // After bad_columns: what was asked that does not fit, and the file's columns.
    const ColumnError& bad_choice() const { return columns_asked; }
    // With Ending::refused: why.
    const Refusal& refusal() const { return refused; }
    const TableLayout& file_layout() const { return *layout_read; }
    // Waits for the first read, serving no events meanwhile, and takes it in
    // (for tests and benchmarks).
    void wait_for_data();

    // Composes the screen, the chart and what the pointer shows on it, and
    // shows all of it.
    void draw() override;

    const Chart& get_chart() const { return chart; }
    const Screen& get_screen() const { return screen; }
    // Whether the picture shown waits for a drawing beside.
    bool painting_now() const { return painting; }

private:
    // Sleeps until input, a wake-up or timeout_ms() comes.
    void sleep();
    // Carries out one command; false when it ends the window.
    bool carry_out(const Command& command);
    void take_update();
    // The chart's notice, from what the file said and what the chart leaves out.
    void tell_notice();
    bool resize(int width, int height);
    void present();
    // Shows the next strip of a large picture.
    void show_strip();
    // Saves the picture asked for by s, once it shows what the window is to show.
    void save_if_ready();
    std::string readout_at(int column) const;
    // The measurement box's lines, worked out again only once stale.
    const std::vector<std::string>& measurement();
    // What e writes: the times between the cursors where both are set and
    // shown, else the span in view.
    Span exported_span() const;

    Screen screen;
    Loader& loader;
    Reports& reports;
    std::string file;
    bool epoch;
    Chart chart;
    Input input;
    Overlays overlays;
    HelpPanel help;
    bool help_shown = false;           // the list of keys is over the chart
    bool measure_view = false;         // m: the box shows the span in view without cursors
    std::vector<std::string> measured; // the measurement box's lines, kept until stale
    bool measurement_stale = true;
    ProgressScreen progress;
    bool has_data = false;
    std::optional<StartView> start; // shown once the first samples are there
    Ending end = Ending::quit;
    bool ended = false;
    ColumnError columns_asked{ColumnError::Reason::no_such_column, ""};
    std::shared_ptr<const TableLayout> layout_read = std::make_shared<const TableLayout>();
    Refusal refused;
    // What the last update said of the file, for the chart's notice.
    struct Said {
        ReadStop stop;
        std::size_t skipped_rows = 0, infinite_values = 0;
    } said;

    // What present() has to do.
    bool chart_changed = true;
    bool overlays_changed = false;
    bool painting = false;        // the picture shown waits for a drawing beside
    bool save_when_ready = false; // s was pressed: the picture is saved once it is ready
    bool chart_shown = false;     // a chart has been on screen
    // A large picture is shown a strip at a time: the next row from the top,
    // -1 when it is all shown.
    int showing_from = -1;
    // A message shown for a moment (key b without a second channel): until
    // this SDL tick, 0 for none.
    Uint32 message_until = 0;
    static constexpr Uint32 message_ms = 2000;
    static constexpr std::size_t strip_pixels = std::size_t{2} << 20;

    // Written by the loader's and the background work's threads and by ask_to_quit();
    // read empty by the loop, which then takes what they announced.
    WakeUp wake;
    std::atomic<bool> painted{false};    // the background work finished a task
    std::atomic<bool> quit_asked{false}; // ask_to_quit() was called
    // Where the video driver gives no connection to wait on, input is only
    // seen by looking: the loop naps this long (milliseconds) at most.
    static constexpr int nap_ms = 2;

    // Last: its work is stopped and its thread joined (within 50 ms) before
    // the chart whose drawings it makes goes.
    BackgroundWork background;
};
