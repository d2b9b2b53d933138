#pragma once

#include "chart/Axis.h"
#include "chart/Plot.h"
#include "items/SDL_Item.h"

#include <SDL.h>

// The chart window: owns the two data series and the two axes, loads the
// measurement file into them, draws the chart onto the screen and runs the
// event loop. Construction carries the whole interactive use of the program
// and returns when the user has quit.
class Tavo : public SDL_Item {
public:
    // `filename` must outlive the window (the program passes a constant).
    // Ends the process with exit code 1 when the file cannot be read.
    Tavo(SDL_Surface* screen, const char* filename, int width, int height, int bpp);

    // SDL keeps at most 127 waiting events and drops the rest. Only key
    // presses and requests to quit matter to the window; releases, focus
    // changes and the mouse would only crowd them out, so they are not queued.
    // Call once after SDL_Init, before anything is queued: SDL drops every
    // waiting event whenever this choice changes.
    static void ignore_unused_events();

    // Draws the whole chart onto the screen and updates all of it.
    void draw() override;

    const Plot& get_plot_a() const { return plot_a; }
    const Plot& get_plot_b() const { return plot_b; }
    const Axis& get_time_axis() const { return time_axis; }
    const Axis& get_value_axis() const { return value_axis; }

private:
    // Reads the file into both series and configures both axes; false when the
    // file cannot be opened or read as a file.
    [[nodiscard]] bool load_data();
    // Waits for events until q, a closed window or a failed wait.
    void event_loop();
    enum class Reaction { none, redraw, quit };
    // Handles one event: a and b show or hide their series, q and a closed
    // window end the loop.
    Reaction react(const SDL_Event& event);

    int width;
    int height;
    [[maybe_unused]] int bpp; // colour depth the window was opened with; kept, not needed
    const char* filename;
    Axis time_axis;
    Axis value_axis;
    Plot plot_a;
    Plot plot_b;
};
