#include "chart/log_ticks.h"

#include "chart/geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Decades whose round numbers are floats above 0 (normal or not).
constexpr int least_decade = -45;
constexpr int most_decade = 38;

// The ticks of 1, 2 and 5 of every decade (`every` 0), or of 1 of every
// `every`th decade, that lie on the axis: each the one tick of the step
// m × 10^k, its label plain.
std::vector<RoundTicks> decade_ticks(const AxisScale& axis, int every) {
    const Span d = axis.span();
    const int from = std::max(least_decade, static_cast<int>(std::floor(d.low)));
    const int to = std::min(most_decade, static_cast<int>(std::ceil(d.high)));
    std::vector<RoundTicks> ticks;
    for (int k = from; k <= to; ++k) {
        if (every > 0 && k % every != 0) continue;
        for (const int m : {1, 2, 5}) {
            if (every > 0 && m != 1) break;
            const RoundStep step{m, k};
            const double value = round_tick_value(1, step, Dimension::value);
            const int p = axis.pixel_of(value);
            if (value > 0.0 && p >= 0 && p < axis.pixels())
                ticks.push_back({step, {{1, value, p, round_label(1, step, Notation::plain)}}});
        }
    }
    return ticks;
}

// Whether labels standing above their ticks, `room.height` rows each, keep
// `room.gap` apart.
bool apart(const std::vector<RoundTicks>& ticks, const LabelRoom& room) {
    for (std::size_t k = 1; k < ticks.size(); ++k)
        if (ticks[k].ticks[0].position < ticks[k - 1].ticks[0].position + room.height + room.gap)
            return false;
    return true;
}

} // namespace

std::vector<Tick> log_ticks(const AxisScale& axis, const LabelRoom& room) {
    if (!axis.usable() || axis.pixels() < Geometry::least_ticked_length) return {};
    std::vector<RoundTicks> decades;
    for (const int every : {0, 1, 2, 5, 10, 20, 50}) {
        decades = decade_ticks(axis, every);
        if (every == 0 && decades.size() < 2) break;
        if (!apart(decades, room)) continue;
        // In exponent form where a plain label would be too wide.
        const bool wide = std::any_of(decades.begin(), decades.end(), [&](const RoundTicks& d) {
            return room.width(d.ticks[0].label) > room.widest;
        });
        std::vector<Tick> ticks;
        for (RoundTicks& d : decades) {
            if (wide) d.ticks[0].label = round_label(1, d.step, Notation::exponent);
            ticks.push_back(std::move(d.ticks[0]));
        }
        return ticks;
    }
    if (decades.size() >= 2) return {}; // decades too many to label on so few pixels
    // Less than a decade or so: round steps of the values it shows.
    const Span d = axis.span();
    const Span values{std::pow(10.0, d.low), std::pow(10.0, d.high)};
    return round_ticks_placed(values, axis.pixels(), true, Dimension::value, room,
                              [&axis](double v) { return axis.pixel_of(v); })
        .ticks;
}
