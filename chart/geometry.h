#pragma once

#include <SDL.h>

// Every number of the chart's layout, in one place: the axes, the texts, the
// legend, the notice, the pointer's readout, the progress screen and the
// window's limits. Pixels, in the coordinates of the surface drawn on
// (origin at the bottom-left corner, y up, columns and rows from 0); text
// sizes in points.
struct Geometry {
    // Window and picture sizes: a smaller or larger window is laid out at
    // the least or the largest size; --size refuses sides beyond these. SDL
    // 1.2 keeps a surface's row length in bytes in 16 bits: 16383 pixels of
    // 4 bytes are the most a row can hold.
    static constexpr int default_width = 1024;
    static constexpr int default_height = 640;
    static constexpr int min_width = 320;
    static constexpr int min_height = 200;
    static constexpr int max_side = 16383;

    // The time axis: a rectangle as wide as the chart and this high, its line
    // `axis_line` rows above the rectangle's bottom, ticks from the line up to
    // row `time_tick_top`, labels centred under the ticks from row
    // `time_label_y`, at least `time_label_gap` apart, and the title above the
    // line from row `time_title_y`, ending `time_title_right` from the right.
    static constexpr int time_axis_height = 50;
    static constexpr int time_tick_top = 20;
    static constexpr int time_label_y = 1;
    static constexpr int time_label_gap = 3;
    static constexpr int time_title_y = 20;
    static constexpr int time_title_right = 5;
    // The value axis: a rectangle as high as the chart and this wide (room
    // for labels such as 1013.25 right of the line), its line `axis_line`
    // columns right of the rectangle's left edge, ticks from the line to
    // column `value_tick_end`, labels from column `value_label_x` just above
    // their ticks, and the title from column `value_title_x`, its top
    // `value_title_below_top` under the top.
    static constexpr int value_axis_width = 100;
    static constexpr int value_tick_end = 50;
    static constexpr int value_label_x = 16;
    static constexpr int value_label_above = 1;
    static constexpr int value_title_x = 30;
    static constexpr int value_title_below_top = 3;
    static constexpr int axis_line = 15;
    // Numbers on round steps are written plainly while they fit in this
    // width (what the value axis has right of its labels' column), else
    // with an exponent.
    static constexpr int label_room = value_axis_width - value_label_x;
    // Room that the whole file's data and a fit leave around the samples of
    // every format but the original: at least `data_margin` of the data's
    // width at each end (as matplotlib leaves), and enough that no sample
    // lies under an axis where it stands at an edge: the lowest above the
    // time axis's line and ticks and the notice's line, which stands on them
    // (`notice_room` rows, its box included), the first right of the value
    // axis's line and ticks at the left edge and the last left of b's at
    // the right.
    static constexpr double data_margin = 0.05;
    static constexpr int notice_room = 24;
    static constexpr int margin_below = time_tick_top + 1 + notice_room;
    static constexpr int margin_above = 1;
    static constexpr int margin_left = value_tick_end - axis_line + 1;
    static constexpr int margin_right = value_tick_end + 1;
    // An axis shorter than this has no ticks.
    static constexpr int least_ticked_length = 20;
    // A title moved from its place (chart/layout.h's title_places) keeps
    // this far from the line, labels or legend it was moved beside; titles
    // and the readout come no closer than `clear_by` to what they keep
    // clear of.
    static constexpr int title_gap = 4;
    static constexpr int clear_by = 2;

    // Texts.
    static constexpr int title_points = 13;
    static constexpr int label_points = 10;
    static constexpr int legend_points = 14;
    static constexpr int readout_points = 13;
    static constexpr int progress_points = 14;

    // The legend's margin from the right and top edges; the notice's from the
    // bottom edge; the readout's from the left and top edges.
    static constexpr int legend_margin = 10;
    static constexpr int notice_margin = 8;
    static constexpr int notice_padding = 2; // its black box around its letters
    static constexpr int notice_step = 2;    // rows between the places tried for it
    static constexpr int readout_margin = 10;
    // The window's own lines, centred: "drawing..." this far under the top
    // edge, and a message (a picture saved, say) this far.
    static constexpr int drawing_mark_margin = 10;
    static constexpr int message_margin = 30;

    // A right drag that covers fewer columns or rows than this is no zoom.
    static constexpr int least_box = 4;
    // A cursor's number stands this far right of its line and under the top
    // edge; a left press this many columns from a cursor's line drags it.
    static constexpr int cursor_label_gap = 3;
    static constexpr int cursor_label_top = 2;
    static constexpr int cursor_reach = 3;
    // The measurement box's black margin around its lines.
    static constexpr int measurement_padding = 4;
    // The list of keys: this far inside its frame, its columns this far apart.
    static constexpr int help_padding = 12;
    static constexpr int help_points = 11; // small enough for every line in 640 rows
    static constexpr int help_gap = 16;

    // The progress screen: a bar `progress_bar_height` high, as wide as the
    // window less `progress_bar_margin` on each side up to
    // `progress_bar_width`, its bottom on the middle row, framed by a line
    // `progress_frame` wide and filled `progress_fill_inset` inside its
    // edges; an unknown size moves a block `progress_block_part` of the bar
    // along it. Under it, in a strip `progress_text_height` high and
    // `progress_text_gap` below the bar, the line that says how far reading
    // got.
    static constexpr int progress_bar_width = 400;
    static constexpr int progress_bar_margin = 20;
    static constexpr int progress_bar_height = 16;
    static constexpr int progress_frame = 1;
    static constexpr int progress_fill_inset = 2;
    static constexpr int progress_block_part = 8;
    static constexpr int progress_text_gap = 8;
    static constexpr int progress_text_height = 24;
};

// Colours, 0xRRGGBB.
struct Palette {
    static constexpr Uint32 background = 0x000000;
    static constexpr Uint32 plot_a = 0x7C48E8;
    static constexpr Uint32 plot_b = 0x197900;
    static constexpr Uint32 axis = 0xFFFFFF;
    static constexpr Uint32 notice = 0xFFFF00;
    static constexpr Uint32 readout_line = 0x808080;
    static constexpr Uint32 readout_text = 0xFFFFFF;
    static constexpr Uint32 box_outline = 0xFFFFFF;
    static constexpr Uint32 cursor_one = 0xFF9F1C;
    static constexpr Uint32 cursor_two = 0x2EC4F0;
    static constexpr Uint32 progress_frame = 0xFFFFFF;
};
