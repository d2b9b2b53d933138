#pragma once

#include "chart/ColumnSpans.h"
#include "chart/Painter.h"
#include "chart/SeriesDrawing.h"
#include "chart/View.h"
#include "chart/polyline.h"
#include "data/Channel.h"
#include "items/SDL_Item.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

// One data series: the samples of one channel, drawn through the chart's View
// into the series' own surface, which covers the view's width × height pixels
// (chart/SeriesDrawing.h says how). The drawing is kept, and drawing again
// does nothing, while the samples, the view, the size and the colour stay the
// same. Drawing that would take long can be left to a Painter's thread, while
// the surface keeps the last drawing.
class Plot final : public SDL_Item {
public:
    Plot() = default;
    // Stops its drawing on a painter.
    ~Plot();
    Plot(const Plot&) = delete;
    Plot& operator=(const Plot&) = delete;

    void set_name(std::string n) { name = std::move(n); }
    std::string get_name() const { return name; }

    // What to draw and through which view; `view` and `columns` (shared with
    // the other series of the chart) must outlive the series.
    void set_channel(const Channel& c) { channel = c; }
    const Channel& get_channel() const { return channel; }
    void set_view(const View* v, ColumnSpans* shared_columns) {
        view = v;
        columns = shared_columns;
    }
    int get_count() const { return static_cast<int>(channel.size); }

    // Draws what the series shows now, here and now.
    void draw() override;
    // The same, but where that would take long (many samples whose times go
    // back, or a large surface) on `painter`'s thread: true when the surface
    // shows what the series is to show now; false while that is being drawn,
    // the surface keeping the last drawing: ask again when the painter has
    // woken the window. A newer request stops an older drawing.
    bool draw_with(Painter& painter);
    // Stops a drawing on the painter; what the surface shows stays.
    void stop_drawing();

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

    // A drawing on the painter's thread: it alone writes `target` until
    // `done`.
    struct Job {
        Key key;
        Channel channel;
        View view;
        Surface target;
        SeriesDrawing drawing;
        std::atomic<bool> stop{false};
        std::atomic<bool> done{false};
        bool finished = false; // whole, not stopped early; read once done
    };

    std::string name;
    Channel channel;
    const View* view = nullptr;
    ColumnSpans* columns = nullptr;

    SeriesDrawing drawing; // for drawing here
    Key drawn;             // what the surface shows
    bool has_drawing = false;
    std::shared_ptr<Job> job; // on the painter, or done and not taken yet
    Surface spare;            // the surface a taken drawing replaced, for the next job
};
