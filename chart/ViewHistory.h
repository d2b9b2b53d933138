#pragma once

#include "data/Interval.h"

#include <cstddef>
#include <optional>
#include <vector>

// The views the user chose, to go back and forth through as a browser goes
// through pages: each is the time span and the value range shown.
class ViewHistory {
public:
    struct Spans {
        Span time, value;
        Span value_b;     // b's own value range; `value` where both share one
        bool own = false; // each graph has a scale of its own
        bool log = false; // the values are logarithmic, their ranges in decades
        bool operator==(const Spans& o) const {
            return time == o.time && value == o.value && value_b == o.value_b && own == o.own &&
                   log == o.log;
        }
        bool operator!=(const Spans& o) const { return !(*this == o); }
    };

    // The user left `left` for another view: it is kept to go back to,
    // unless it is the one kept last (the steps of one drag all leave the
    // view it began from), and the views gone back from are dropped.
    void left(const Spans& left);
    // The view to go back to from `now`, which is then kept to go forward
    // to; none where there is none.
    [[nodiscard]] std::optional<Spans> back(const Spans& now);
    // The view to go forward to from `now`, which is then kept to go back
    // to; none where there is none.
    [[nodiscard]] std::optional<Spans> forward(const Spans& now);
    // Drops the view kept last where it is `spans`: a drag that left it was
    // taken back.
    void forget(const Spans& spans);

    // Views kept; the oldest go beyond this many.
    static constexpr std::size_t most = 1000;

private:
    std::vector<Spans> earlier, later; // the nearest last
};
