#pragma once

#include "chart/Axis.h"
#include "chart/BackgroundWork.h"
#include "chart/ColumnSpans.h"
#include "chart/Cursors.h"
#include "chart/LargePicture.h"
#include "chart/Navigator.h"
#include "chart/Plot.h"
#include "chart/TimeOrderCache.h"
#include "chart/layout.h"
#include "data/MeasurementFile.h"
#include "data/Snapshot.h"
#include "data/TimeOrder.h"
#include "items/Box.h"
#include "items/SDL_Item.h"
#include "items/Text.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a chart writes of its data: the channels' names (the legend, the
// readout), the axis titles, and how times read. The defaults are those of
// the original measurement format.
struct ChartText {
    std::array<std::string, 2> names{"V1", "V2"};
    std::array<std::string, 2> units{"V", "V"}; // of each channel's values; "" for none
    std::string value_title = "[V]";
    std::string time_title = "tid (s)";
    std::string time_unit = "s"; // after times in the readout; "" for none
    bool second_channel = true;  // a file of one value column has none
    bool dates = false;          // times are seconds since 1970, shown as dates
    bool utc = false;            // ... read with a zone, shown in UTC
    bool clock = false;       // ... of which only the times of day are known: shown without dates
    bool round_ticks = false; // numeric ticks on steps of 1, 2 or 5 × 10^n, digits before exponents
    bool operator==(const ChartText& o) const {
        return names == o.names && units == o.units && value_title == o.value_title &&
               time_title == o.time_title && time_unit == o.time_unit &&
               second_channel == o.second_channel && dates == o.dates && utc == o.utc &&
               clock == o.clock && round_ticks == o.round_ticks;
    }
};

// The chart picture: both series, both axes, the legend and a notice line,
// composed into the chart's own surface (opaque, width × height) through the
// view of its Navigator. The chart window shows it with the pointer's readout
// on top; a PNG export writes it as it is.
//
// Layers, bottom to top: black; series a; series b; the time axis; the value
// axis; their titles, where chart/layout.h's title_places puts them; the
// legend; the notice, on a black box of its own where it covers no number or
// title (the lowest such place, centred where it can be), or else at the
// bottom, where the titles then keep clear of it too. The time axis lies on
// the row of value 0 and the value axis in the column of time 0, each kept
// whole on the chart; for dates and clock times, whose time 0 means nothing
// to the reader, the value axis stands at the left edge.
class Chart : public SDL_Item {
public:
    Chart(int width, int height);
    // Its series and axes read its navigator's view where it lies.
    Chart(const Chart&) = delete;
    Chart& operator=(const Chart&) = delete;

    int width() const { return view().width(); }
    int height() const { return view().height(); }
    // Lays the chart out for a new size, showing the same spans (the whole
    // file still, where it showed that).
    void resize(int width, int height);

    // The samples to show; the whole file's spans follow them, and so does
    // the view, on each axis where it showed the whole file.
    void set_data(Snapshot data);
    const Snapshot& data() const { return samples; }

    // What the chart writes of its data.
    void set_text(const ChartText& text);
    const ChartText& get_text() const { return said; }

    // Everything a read gives the chart, for the window and --png alike:
    // what the file holds (its text, chart/chart_text.h; times as dates
    // where `epoch` says so), the notice, and the samples.
    void show(const std::shared_ptr<const Description>& file, bool epoch, const std::string& notice,
              Snapshot data);

    // The line written at the bottom of the chart; empty for none.
    void set_notice(const std::string& text);
    const std::string& notice_text() const { return notice.get_text(); }

    const View& view() const { return navigation.view(); }
    // Every change of the view goes through here.
    Navigator& navigator() { return navigation; }
    const Navigator& navigator() const { return navigation; }

    Plot& get_plot_a() { return plot_a; }
    Plot& get_plot_b() { return plot_b; }
    const Plot& get_plot_a() const { return plot_a; }
    const Plot& get_plot_b() const { return plot_b; }
    const Axis& get_time_axis() const { return time_axis; }
    const Axis& get_value_axis() const { return value_axis; }
    // b's value axis at the right edge, drawn where each graph has a scale
    // of its own.
    const Axis& get_value_axis_b() const { return value_axis_b; }
    // One value range for both graphs, or one for each (the v key): the
    // new ranges fit the graphs' samples in view. A file of one channel
    // keeps one.
    void set_own_scales(bool own);
    bool own_scales() const { return navigation.own_scales(); }
    // A logarithmic value axis or a linear one (the l key): the new ranges
    // fit the graphs' samples in view, of those above 0 on a logarithmic one.
    void set_logarithmic(bool on);
    bool logarithmic() const { return navigation.logarithmic(); }
    // How many values a logarithmic axis leaves out, of 0 and below, in the
    // channels the file has; 0 on a linear one.
    [[nodiscard]] std::size_t left_out_by_scale() const;

    // The cursors, drawn over the series and under the texts, each line in a
    // colour of its own with its number at the top.
    const Cursors& cursors() const { return marks; }
    void set_cursor(Cursor c, double time);
    void clear_cursors();
    void toggle_cursors();

    // Renders the texts that every picture has (and so opens the fonts).
    void prepare_texts();

    // Composes the picture into the chart's surface, as uPlot's commit does:
    // only what changed since the last picture is drawn again, one concern
    // at a time (the series, the axes, the legend, the notice), and an intact
    // picture is left as it is. Series are redrawn only when the view, the
    // size or the samples changed, and only while shown.
    void draw() override;
    // The same, but series that would take long to draw are drawn on
    // `work`'s thread: while they are, the picture stays as it was and false
    // is returned; call again when `work` has woken the window.
    bool draw_with(BackgroundWork& work);
    // Stops drawing beside.
    void stop_drawing();
    // Takes in what was worked out beside besides drawings: the order of
    // samples whose times go back, which draw_with() has worked out.
    void take_finished();
    // That order, for the samples now shown; null until it is there.
    const TimeOrder* time_order() const;
    // What the picture now in the surface shows (the view may have moved on
    // while a drawing beside is on its way).
    const View& picture_view() const { return shown; }
    // How often each concern was drawn since the chart was made.
    struct DrawCounts {
        std::uint64_t pictures = 0; // pictures composed: the series put down, the texts over them
        std::uint64_t axes = 0;     // the axes drawn, the titles and the notice placed
        std::uint64_t legends = 0;  // the legend's lines rendered
        std::uint64_t notices = 0;  // the notice rendered
    };
    const DrawCounts& draw_counts() const { return counts; }
    // Where the last draw put texts: the legend, the time axis's title, the
    // value axis's title (empty boxes for titles left out), the numbers and
    // the notice with its box; for what is drawn over the chart to keep
    // clear of.
    const std::vector<Box>& text_boxes() const { return texts; }
    // What the pointer's readout keeps clear of: the legend and the titles,
    // where the last draw put them (chart/layout.h's readout_place).
    const std::vector<Box>& readout_keep_clear() const { return readout_clear; }
    // The lowest and highest present value of the graphs shown, over the
    // samples whose times lie in `time`; empty where there is none.
    [[nodiscard]] Range extremes_shown(Span time) const;
    // Fits the value range to the graphs shown, over the time span in view
    // (the f key); nothing to fit leaves the view as it is.
    void fit_values();
    // The readout for the pointer in `column` of the picture shown: the
    // nearest sample's time, as the time axis counts, and the values of the
    // graphs shown (chart/readout.h).
    [[nodiscard]] std::string readout(int column) const;
    // The measurement box's lines (chart/measurement.h): of the cursors where
    // they are shown and any is set, else of the time span in view where
    // `in_view`, else none.
    [[nodiscard]] std::vector<std::string> measurement(bool in_view) const;

private:
    // What changed since the picture in the surface was composed, a flag a
    // concern: the setters raise them, and so do a new view and the series'
    // drawings (compared with what the picture was composed from).
    struct Dirty {
        bool series = true, axes = true, legend = true, notice = true, cursors = true;
        bool any() const { return series || axes || legend || notice || cursors; }
        bool texts() const { return axes || legend || notice; }
    };
    // `large_picture`: for the picture of a chart too large to compose here.
    Dirty dirty_now(bool large_picture) const;
    // The picture from the series' drawings, which are there: what changed.
    void compose();
    // The picture is composed: nothing is dirty.
    void composed_now(bool large_picture);
    // Places and draws the axes, the titles and the notice, clear of the
    // legend and each other.
    void lay_out_texts();
    // The legend lines and the axis titles no wider than longest_text.
    void limit_text_widths();
    // A channel's name or unit as the readout and the measurement box write
    // it: no wider than longest_name.
    std::string short_name(const std::string& name) const;
    // The cursors' lines and numbers onto the series in `s`.
    void put_cursors(SDL_Surface* s);
    // Axes, legend and notice onto the series in `s`, as last laid out.
    void put_texts(SDL_Surface* s);
    // draw_with's series, before the time order is asked for.
    bool draw_series_with(BackgroundWork& work);
    // draw_with() for a chart too large to compose at screen rate.
    bool draw_picture_with(BackgroundWork& work);
    Legend legend_lines() const;
    Box legend_box() const;
    // The values of graph `s` over the time span in view, with those above
    // 0 where `logarithmic`; empty where it is hidden or has none there.
    [[nodiscard]] ScaleValues shown_in_view(Series s, bool logarithmic) const;
    // The titles of the value axes: one shared, or a's and b's own.
    void title_value_axes();
    // Places both titles clear of the legend and the notice (chart/layout.h).
    void place_titles(const Box& legend, const Box& notice_box);
    // Draws both axes, their numbers clear of the legend and the notice.
    void draw_axes(const Box& legend, const Box& notice_box);
    // The legend, both titles and every number, as the axes were last drawn.
    std::vector<Box> drawn_texts(const Box& legend);
    // The lowest place, centred or else at a side, where the notice and its
    // box overlap none of `taken`; empty when there is none.
    Box free_place_for_notice(const std::vector<Box>& taken) const;

    Navigator navigation;
    Snapshot samples;
    ColumnSpans columns;
    Axis time_axis;
    Axis value_axis;
    Axis value_axis_b;
    Plot plot_a;
    Plot plot_b;
    Text legend_a;
    Text legend_b;
    Text notice;
    Cursors marks;
    std::array<Text, 2> cursor_numbers;
    bool texts_ready = false;
    ChartText said;
    std::shared_ptr<const Description> described; // that `said` was made from
    bool described_epoch = false;
    std::vector<Box> texts;
    std::vector<Box> readout_clear;
    Box notice_at; // where the last layout put the notice; empty for none
    View shown;    // of the picture in the surface

    // What the picture in the surface was composed from, and what has
    // changed since.
    struct Composed {
        View view, view_b;
        std::array<bool, 2> visible{};
        std::array<std::uint64_t, 2> drawings{}; // Plot::drawings() of each series
        bool large = false;                      // the series came from `large`
    };
    std::optional<Composed> composed;
    Dirty dirty;
    DrawCounts counts;

    TimeOrderCache order_cache; // of samples whose times go back, for the readout

    LargePicture large; // the series of a chart too large to compose here
};
