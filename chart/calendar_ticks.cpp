#include "chart/calendar_ticks.h"

#include "chart/calendar.h"
#include "chart/calendar_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Whether the ticks of a sub-second step can be counted and told apart on
// times up to `magnitude` seconds: indices within 1e18 units, and units of
// at least two steps of the doubles there, so that each tick's digits are
// those of the double nearest to it.
bool resolvable(CalendarStep step, double magnitude) {
    const double unit = std::pow(10.0, -step.decimals);
    const double spacing =
        std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
    return magnitude / unit < 1e18 && unit >= 2 * spacing;
}

// Whether a midnight lies in the span after its start: clock labels then
// name the days.
bool spans_midnight(Span span) {
    const double next = (std::floor(span.low / seconds_per_day) + 1) * seconds_per_day;
    return next <= span.high;
}

// labelled_ticks, with the width of each label.
std::optional<std::vector<CalendarTick>> ticks_of(CalendarStep step, Span span, int length,
                                                  const LabelWidth& width, int gap,
                                                  Calendar calendar, std::vector<int>& widths) {
    widths.clear();
    const float scale = pixel_scale(length, span.low, span.high);
    if (scale == 0.0f || !is_step_of(calendar, step)) return std::nullopt;
    if (shortest_gap(step) * scale < 1.0) return std::nullopt;
    std::vector<CalendarTick> ticks;
    const double from = std::max(span.low, calendar_begin);
    const double to = std::min(span.high, calendar_end);
    if (!(from < calendar_end && to > calendar_begin)) return ticks;
    if (step.unit == CalendarUnit::subsecond &&
        !resolvable(step, std::max(std::fabs(from), std::fabs(to))))
        return std::nullopt;

    auto position = [&](double v) { return pixel_position(v, span.low, scale); };
    auto on_axis = [&](double v) { return v >= calendar_begin && position(v) >= 0; };
    // A tick less than a pixel before the span's start still lands on pixel
    // 0 (positions are truncated toward zero); ticks are a pixel apart or
    // more, so no earlier one does.
    long long i = tick_at_or_before(step, from);
    while (!on_axis(tick_time(step, i))) i = next_tick(step, i);

    const bool days = calendar == Calendar::clock && spans_midnight(span);
    int right = 0; // of the last label
    for (double v = tick_time(step, i); v < calendar_end;
         i = next_tick(step, i), v = tick_time(step, i)) {
        const int p = position(v);
        if (p > length - 1) break;
        std::string label =
            calendar == Calendar::clock ? clock_label(step, v, days) : calendar_label(step, v);
        const int w = width(label);
        const int left = p - w / 2;
        if (!ticks.empty() && left < right + gap) return std::nullopt;
        right = left + w;
        ticks.push_back({v, p, std::move(label)});
        widths.push_back(w);
    }
    return ticks;
}

} // namespace

std::optional<std::vector<CalendarTick>> labelled_ticks(CalendarStep step, Span span, int length,
                                                        const LabelWidth& width, int gap,
                                                        Calendar calendar) {
    std::vector<int> widths;
    return ticks_of(step, span, length, width, gap, calendar, widths);
}

CalendarTicks calendar_ticks(Span span, int length, const LabelWidth& width, int gap,
                             Calendar calendar) {
    CalendarTicks result;
    const float scale = pixel_scale(length, span.low, span.high);
    if (scale == 0.0f || !std::isfinite(span.low) || !std::isfinite(span.high)) return result;

    // Steps finer than 10^-decimals s lie less than a pixel apart.
    const double decimals = std::ceil(std::log10(static_cast<double>(scale))) + 1;
    std::optional<CalendarStep> step = CalendarStep{CalendarUnit::second, 1};
    if (decimals >= 1)
        step = CalendarStep{CalendarUnit::subsecond, 1,
                            static_cast<int>(std::min<double>(decimals, finest_step_decimals))};
    std::optional<std::vector<CalendarTick>> ticks;
    std::vector<int> widths;
    for (; step; step = coarser_step(calendar, *step))
        if ((ticks = ticks_of(*step, span, length, width, gap, calendar, widths))) break;
    if (!step) return result;
    result.step = *step;
    result.ticks = std::move(*ticks);

    // Labels that keep their place are clear of each other; one moved
    // inward is written only where it keeps clear of all that are written.
    struct Extent {
        int left, right;
    };
    std::vector<Extent> written;
    std::vector<std::size_t> moved;
    for (std::size_t k = 0; k < result.ticks.size(); ++k) {
        const CalendarTick& t = result.ticks[k];
        const int left = t.position - widths[k] / 2;
        if (left >= 0 && left + widths[k] <= length)
            written.push_back({left, left + widths[k]});
        else
            moved.push_back(k);
    }
    for (std::size_t k : moved) {
        const int w = widths[k];
        const int left = std::clamp(result.ticks[k].position - w / 2, 0, std::max(0, length - w));
        const bool clear = std::none_of(written.begin(), written.end(), [&](const Extent& e) {
            return left < e.right + gap && e.left < left + w + gap;
        });
        if (clear)
            written.push_back({left, left + w});
        else
            result.ticks[k].label.clear();
    }
    for (const CalendarTick& t : result.ticks)
        if (!t.label.empty() && calendar == Calendar::dates) {
            result.context = calendar_context(result.step, t.value);
            break;
        }
    return result;
}
