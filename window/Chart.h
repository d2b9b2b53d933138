#pragma once

#include "chart/Axis.h"
#include "chart/ColumnSpans.h"
#include "chart/Plot.h"
#include "chart/View.h"
#include "data/Samples.h"
#include "items/Box.h"
#include "items/SDL_Item.h"
#include "items/Text.h"
#include "window/layout.h"

#include <string>

// The chart picture: both series, both axes, the legend and a notice line,
// composed into the chart's own surface (opaque, width × height) through one
// View. The chart window shows it with the pointer's readout on top; a PNG
// export writes it as it is.
//
// Layers, bottom to top: black; series a; series b; the time axis; the value
// axis; the legend; the notice.
class Chart : public SDL_Item {
public:
    Chart(int width, int height);

    int width() const { return view.width(); }
    int height() const { return view.height(); }
    // Lays the chart out for a new size, showing the same spans (the whole
    // file still, where it showed that).
    void resize(int width, int height);

    // Shows the first `summary.size` samples of `samples`, which must outlive
    // the chart or be replaced. The spans of the whole file follow the data;
    // so does the view, on each axis where it showed the whole file.
    void set_samples(const Samples& samples, const SampleSummary& summary);
    const SampleSummary& summary() const { return data; }
    const Channel& first_channel() const { return plot_a.get_channel(); }
    const Channel& second_channel() const { return plot_b.get_channel(); }

    // The line written at the bottom of the chart; empty for none.
    void set_notice(const std::string& text);
    const std::string& notice_text() const { return notice.get_text(); }

    View& get_view() { return view; }
    const View& get_view() const { return view; }
    // The whole file: earliest to latest time, lowest to highest value of
    // both channels, widened where empty; 0 to 1 without samples.
    Span whole_time() const { return whole_t; }
    Span whole_value() const { return whole_v; }
    void show_whole_file();
    bool shows_whole_time() const { return view.time() == whole_t; }
    bool shows_whole_value() const { return view.value() == whole_v; }

    Plot& get_plot_a() { return plot_a; }
    Plot& get_plot_b() { return plot_b; }
    const Plot& get_plot_a() const { return plot_a; }
    const Plot& get_plot_b() const { return plot_b; }
    const Axis& get_time_axis() const { return time_axis; }
    const Axis& get_value_axis() const { return value_axis; }

    // Renders the texts that every picture has (and so opens the fonts).
    void prepare_texts();

    // Composes the picture into the chart's surface. Series are redrawn only
    // when the view, the size or the samples changed, and only while shown.
    void draw() override;

private:
    // The whole file's spans for the data and size now; the view follows
    // them where it showed them.
    void update_whole_spans();
    Legend legend_lines() const;
    Box legend_box() const;

    View view;
    Span whole_t{0.0, 1.0};
    Span whole_v{0.0, 1.0};
    SampleSummary data;
    ColumnSpans columns;
    Axis time_axis;
    Axis value_axis;
    Plot plot_a;
    Plot plot_b;
    Text legend_a;
    Text legend_b;
    Text notice;
    bool texts_ready = false;
};
