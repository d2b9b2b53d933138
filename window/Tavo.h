#pragma once

#include "items/Box.h"
#include "items/SDL_Item.h"
#include "items/Text.h"
#include "window/Chart.h"
#include "window/Loader.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

// The chart window: shows the chart of a measurement file on the screen and
// runs the event loop. The file is read on the loader's thread while the
// window serves events (q, a closed window and SIGINT/SIGTERM end it at any
// time; a and b are kept), with a progress bar while that takes long; then
// the chart is drawn and follows the file as it grows.
//
// Keys: a, b show or hide a graph; q quits; arrows pan a tenth of the view;
// + (or =) and - zoom the time span about the middle; f fits the value range
// to the samples in view; r or Home shows the whole file again; s saves the
// picture as a PNG in the current folder. Mouse: the
// wheel zooms the time span about the pointer, Shift+wheel the value range; a
// left drag pans; a right drag zooms to the box. The pointer's column shows a
// readout of the nearest sample. Everything on screen is in chart
// coordinates: origin at the bottom-left, y up, columns and rows from 0.
class Tavo : public SDL_Item {
public:
    // `screen` is SDL's video surface of width × height pixels; `filename` is
    // read by a loader of the window's own. `loader` variant: reading started
    // before the window, by the caller, who keeps the loader alive.
    Tavo(SDL_Surface* screen, const char* filename, int width, int height, int bpp);
    Tavo(SDL_Surface* screen, Loader& loader, const char* filename, int width, int height, int bpp);

    // Runs the event loop until q or a closed window. Ends the process with
    // exit code 1 when the file cannot be read.
    void run();
    // Waits for the first read, serving no events meanwhile, and takes it in
    // (for tests and benchmarks).
    void wait_for_data();
    // One turn of the loop: every waiting event handled, then the screen
    // brought up to date. quit once q or a closed window ended the loop.
    enum class Step { quit, busy, idle };
    Step step_events();

    // Which events SDL queues at all, and a filter that drops key releases
    // other than Shift's: SDL keeps at most 127 waiting events and drops the
    // rest, so only what the window reacts to may take room. Call once after
    // SDL_Init, before anything is queued: SDL drops every waiting event
    // whenever this choice changes.
    static void ignore_unused_events();

    // Composes the screen (the chart and what the pointer shows on it) and
    // updates all of it.
    void draw() override;

    bool loaded() const { return has_data; }
    Chart& get_chart() { return chart; }
    const Chart& get_chart() const { return chart; }
    const Plot& get_plot_a() const { return chart.get_plot_a(); }
    const Plot& get_plot_b() const { return chart.get_plot_b(); }
    const Axis& get_time_axis() const { return chart.get_time_axis(); }
    const Axis& get_value_axis() const { return chart.get_value_axis(); }

    // The text the readout shows for the pointer in `column`; empty without samples.
    [[nodiscard]] std::string readout_text(int column) const;

private:
    Tavo(SDL_Surface* screen, std::unique_ptr<Loader> owned, Loader* used, const char* filename,
         int width, int height, int bpp);
    // Handles one event; false once the loop is to end.
    bool react(const SDL_Event& event);
    bool react_to_key(SDLKey key);
    void react_to_button(const SDL_MouseButtonEvent& b, bool down);
    void take_update();
    void resize(int w, int h);
    // Brings the screen up to date with what changed.
    void present();
    void draw_progress();
    void draw_overlays(std::vector<Box>& drawn);
    void update_boxes(const std::vector<Box>& boxes);

    // The view moved `columns` and `rows` on from the spans `time` and `value`
    // shown at those scales: the time span stays inside the whole file, the
    // value range within what can be shown.
    void pan_from(Span time, float time_scale, double columns, Span value, float value_scale,
                  double rows);
    void zoom_time(int column, double factor);
    void zoom_value(int row, double factor);
    void fit_values();
    int row_of_mouse(int y) const { return height - 1 - y; }

    int width;
    int height;
    [[maybe_unused]] int bpp; // colour depth the window was opened with
    std::string filename;
    std::unique_ptr<Loader> own_loader;
    Loader* loader;
    Chart chart;
    std::shared_ptr<const Samples> samples;
    bool has_data = false;

    // Pointer and drags, in chart coordinates.
    struct Pointer {
        int x = 0;
        int y = 0;
        bool inside = false;
        bool moved = false; // since the window opened
        bool known = false; // a position was reported
    } pointer;
    enum class Drag { none, pan, box } drag = Drag::none;
    int drag_x = 0, drag_y = 0;
    Span drag_time{}, drag_value{};
    float drag_time_scale = 0.0f, drag_value_scale = 0.0f;
    bool shift = false;

    // What present() has to do.
    bool chart_changed = true;
    bool overlays_changed = false;
    std::vector<Box> overlay_boxes; // where overlays are on screen now
    Text readout;
    Uint32 load_started = 0;
    Uint32 progress_drawn = 0;
    bool progress_shown = false; // the screen was cleared for the bar
};
