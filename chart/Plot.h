#pragma once

#include "chart/BackgroundWork.h"
#include "chart/ColumnSpans.h"
#include "chart/SeriesDrawing.h"
#include "chart/Task.h"
#include "chart/View.h"
#include "chart/polyline.h"
#include "data/Channel.h"
#include "data/Snapshot.h"
#include "items/SDL_Item.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Pictures of more pixels than this are drawn on the BackgroundWork's
// thread, whatever they show: clearing and composing them alone takes longer
// than a frame.
inline constexpr std::size_t quick_area = std::size_t{4096} * 2160;

// One data series: the samples of one channel, drawn through the chart's View
// into the series' own surface, which covers the view's width × height pixels
// (chart/SeriesDrawing.h says how). The drawing is kept, and drawing again
// does nothing, while the samples, the view, the size and the colour stay the
// same. Drawing that would take long can be left to a BackgroundWork, while
// the surface keeps the last drawing.
class Plot final : public SDL_Item {
public:
    Plot() = default;
    Plot(const Plot&) = delete;
    Plot& operator=(const Plot&) = delete;

    void set_name(std::string n) { name = std::move(n); }
    std::string get_name() const { return name; }

    // What to draw and through which view; `view` and `columns` (shared with
    // the other series of the chart) must outlive the series. `owner` keeps
    // the channel's arrays for a drawing beside that outlasts the caller's
    // hold on them (a file read again); without one they must outlive the
    // series.
    void set_channel(const Channel& c, Snapshot owner = {}) {
        channel = c;
        samples = std::move(owner);
    }
    const Channel& get_channel() const { return channel; }
    void set_view(const View* v, ColumnSpans* shared_columns) {
        view = v;
        columns = shared_columns;
    }
    int get_count() const { return static_cast<int>(channel.size); }

    // Draws what the series shows now, here and now.
    void draw() override;
    // The same, but where that would take long (many samples whose times go
    // back, or a large surface) on `work`'s thread: true when the surface
    // shows what the series is to show now (or, where memory for it ran
    // short, the last drawing); false while that is being drawn, the surface
    // keeping the last drawing: ask again when `work` has woken the window.
    // A newer request stops an older drawing.
    bool draw_with(BackgroundWork& work);
    // Stops a drawing beside; what the surface shows stays.
    void stop_drawing() { beside.stop(); }
    // How many drawings the surface has shown: another number, another picture.
    std::uint64_t drawings() const { return drawn_count; }

private:
    // What a drawing shows: the samples are known by their generation and
    // count, which name them for good (data/Channel.h).
    struct Key {
        std::uint64_t generation = 0;
        const float* values = nullptr; // which channel of that generation
        std::size_t size = 0;
        View view; // only how it maps samples counts
        int w = 0, h = 0;
        Uint32 color = 0;
        bool operator==(const Key& o) const {
            return generation == o.generation && values == o.values && size == o.size &&
                   view.maps_like(o.view) && w == o.w && h == o.h && color == o.color;
        }
    };
    Key key_now() const;
    // Whether drawing `key` here keeps the window answering at screen rate.
    bool quick(const Key& key) const;
    void shows(const Key& key);

    std::string name;
    Channel channel;
    Snapshot samples;
    const View* view = nullptr;
    ColumnSpans* columns = nullptr;

    SeriesDrawing drawing;        // for drawing here
    std::vector<Surface> scratch; // its other cores' surfaces
    Key drawn;                    // what the surface shows
    bool has_drawing = false;
    std::uint64_t drawn_count = 0;
    Task<Key, Surface> beside; // a drawing on the BackgroundWork's thread
    std::optional<Key> failed; // memory ran short drawing it beside: the last drawing stays
    Surface spare;             // the surface a drawing beside replaced, for the next one
};
