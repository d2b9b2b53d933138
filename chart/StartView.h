#pragma once

#include "chart/Chart.h"

#include <optional>

// The view that the command line asks the chart to start at (--from, --to,
// --values, --scales, --log): each end of the time span and of the value
// range, in the file's seconds and values (an end not given is the whole
// file's), one value range for both graphs or one for each, and whether the
// value axis is logarithmic.
struct StartView {
    std::optional<double> from;
    std::optional<double> to;
    std::optional<double> low;
    std::optional<double> high;
    std::optional<bool> own_scales;
    bool logarithmic = false;

    [[nodiscard]] bool asked() const {
        return from || to || low || high || own_scales || logarithmic;
    }

    // Shows it on `chart`, once the file's samples are there: its whole
    // spans give the ends not given, and the values are a's where each graph
    // has a range of its own. False where the view stays as it was.
    bool show_on(Chart& chart) const {
        if (own_scales) chart.set_own_scales(*own_scales);
        if (logarithmic) chart.set_logarithmic(true);
        if (!(from || to || low || high)) return true;
        Navigator& navigator = chart.navigator();
        const Span t = navigator.whole(Dimension::time);
        const Span v = navigator.values_of(navigator.whole(Dimension::value));
        std::optional<Span> values;
        if (low || high) values = Span{low.value_or(v.low), high.value_or(v.high)};
        return navigator.show({from.value_or(t.low), to.value_or(t.high)}, values);
    }
};
