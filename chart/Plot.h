#pragma once

#include "chart/ColumnSpans.h"
#include "chart/Coverage.h"
#include "chart/View.h"
#include "chart/polyline.h"
#include "data/Channel.h"
#include "items/SDL_Item.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One data series: the samples of one channel, drawn through the chart's View
// as one polyline into the series' own surface, which covers the view's
// width × height pixels: every segment between consecutive samples, clipped
// to the surface, and the last sample's own pixel. A series of one sample is
// a square of 3 × 3 pixels around it, which an axis line cannot hide.
//
// Samples whose times never go back are reduced per column through the
// channel's min/max index, so a view of any part of 100M samples costs
// O(columns × log n); others take the plain path over every sample. Both set
// exactly the pixels of the plain polyline. The drawing is kept, and draw()
// does nothing, while the samples, the view and the colour stay the same.
class Plot : public SDL_Item {
public:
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

    void draw() override;

private:
    void draw_by_columns(SDL_Surface* s, const Frame& frame);
    void draw_every_sample(SDL_Surface* s, const Frame& frame);
    // The join from a to b, but for what is covered already.
    void draw_join_in_pieces(SDL_Surface* s, Vertex a, Vertex b);

    std::string name;
    Channel channel;
    const View* view = nullptr;
    ColumnSpans* columns = nullptr;

    std::vector<Vertex> vertices; // reused from draw to draw
    Coverage coverage;            // of the plain path's drawing so far
    // Joins drawn on the plain path before the coverage is learnt first, and
    // between later learnings (each reads the whole surface once).
    static constexpr std::size_t learn_after = 4096;

    // What the surface shows now: the samples are known by their generation
    // and count, which name them for good (data/Channel.h).
    struct Key {
        std::uint64_t generation = 0;
        const float* values = nullptr; // which channel of that generation
        std::size_t size = 0;
        Frame frame;
        int w = 0, h = 0;
        Uint32 color = 0;
        bool operator==(const Key& o) const {
            return generation == o.generation && values == o.values && size == o.size &&
                   frame == o.frame && w == o.w && h == o.h && color == o.color;
        }
    };
    Key drawn;
    bool has_drawing = false;
};
