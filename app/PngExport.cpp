/*
 * Draws the chart into a surface of the size asked for and saves it as a PNG, inside a callback
 * given to run_export. The chart gets its data first, then the view, then the notice, and is drawn
 * last.
 */
#include "app/PngExport.h"

#include "app/TrueType.h"
#include "app/run_export.h"
#include "chart/Chart.h"
#include "chart/StartView.h"
#include "chart/chart_text.h"
#include "items/png_file.h"

int export_png(const Options& options) {
    const std::string& out = *options.png;
    return run_export(
        options, out, [&](Console& console, const MeasurementFile& file, const Snapshot& data) {
            const TrueType text;
            // Leaves before a chart exists, so OUT is not touched.
            if (!text.ready_for_chart(console)) return 1;
            Chart chart(options.width, options.height);
            chart.show(file.shared_layout(), options.epoch, "", data);
            // The view is applied only where there are samples to show.
            if (!data.empty()) start_view(options).show_on(chart);
            // Set after the view, because left_out_by_scale() asks the chart in its current state,
            // and before draw().
            chart.set_notice(
                console.notice(file.stop(), data.size(),
                               layout_note(file.layout(), file.skipped_rows(),
                                           file.infinite_values(), chart.left_out_by_scale(),
                                           !data.empty() && data.summary().values.empty())));
            chart.draw();
            const std::string error = save_png(chart.get_surface(), out, options.file);
            console.saved({out, error});
            // A picture of nothing is written, but is no success.
            return error.empty() && !data.empty() ? 0 : 1;
        });
}
