#pragma once

#include "chart/Navigator.h"

#include <optional>

// The view that the command line asks the chart to start at (--from, --to,
// --values): each end of the time span and of the value range, in the file's
// seconds and values; an end not given is the whole file's.
struct StartView {
    std::optional<double> from;
    std::optional<double> to;
    std::optional<double> low;
    std::optional<double> high;

    [[nodiscard]] bool asked() const { return from || to || low || high; }

    // Shows it on `navigator`, once the file's samples are there: its whole
    // spans give the ends not given. False where the view stays as it was.
    bool show_on(Navigator& navigator) const {
        const Span t = navigator.whole(Dimension::time);
        const Span v = navigator.whole(Dimension::value);
        std::optional<Span> values;
        if (low || high) values = Span{low.value_or(v.low), high.value_or(v.high)};
        return navigator.show({from.value_or(t.low), to.value_or(t.high)}, values);
    }
};
