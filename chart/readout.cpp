/*
 * Writes the readout's line in two steps: the asked time becomes a sample index by way of channel
 * 0's times, and that one index then picks the time and both channels' values. Numbers are written
 * with regard to the samples just before and after, so their digits vary along the data. Nothing
 * is kept between calls.
 */
#include "chart/readout.h"

#include "chart/calendar_text.h"
#include "chart/ticks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// `values[i]` with as many digits as it takes to tell it from its neighbours,
// and at least `least`.
template <class Values>
std::string told_apart(const Values& values, std::size_t n, std::size_t i, int most,
                       int least = 0) {
    std::vector<double> around;
    if (i > 0) around.push_back(values[i - 1]);
    around.push_back(values[i]);
    if (i + 1 < n) around.push_back(values[i + 1]);
    // Equal neighbours ask for no extra digits. `most` wins over `least`, so a time with more
    // whole digits than `most` still takes exponent form.
    return tick_label(values[i], std::min(most, std::max(least, label_precision(around, most))));
}

// Digits before the point: a time reads whole, 1700000030 rather than 1.7e+09.
int whole_digits(double v) {
    const double magnitude = std::fabs(v);
    // For 1700000030 the logarithm is about 9.23, giving 9 + 1 = 10 digits. Below 1 it would be
    // negative, or infinite at 0, hence the fixed 1.
    return magnitude >= 1 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 1;
}

} // namespace

std::optional<std::size_t> nearest_sample(const Snapshot& data, double time,
                                          const TimeOrder* order) {
    if (data.empty()) return std::nullopt;
    const Channel first = data.channel(0);
    if (first.times_sorted || first.size <= readout_scan_limit) return first.nearest(time);
    // Both must match: an order made for other samples could name a wrong index.
    if (order && order->generation() == first.generation && order->size() == first.size)
        return order->nearest(first.times, time);
    return std::nullopt;
}

std::string readout_text(const Snapshot& data, double time,
                         const std::array<ReadoutChannel, 2>& channels, const TimeOrder* order,
                         TimeReading reading, const std::string& time_unit) {
    const std::optional<std::size_t> nearest = nearest_sample(data, time, order);
    if (!nearest) return "";
    const Channel first = data.channel(0);
    const std::size_t i = *nearest;
    std::string when;
    if (reading == TimeReading::date)
        when = readout_date_time(first.times, first.size, i);
    else if (reading == TimeReading::clock)
        when = readout_clock_time(first.times, first.size, i);
    // Numbers, also for times beyond the calendar, as the time axis numbers them.
    if (when.empty())
        when = told_apart(first.times, first.size, i, time_label_max_precision,
                          whole_digits(first.times[i])) +
               (time_unit.empty() ? "" : " " + time_unit);
    std::string text = "t = " + when;
    for (int c = 0; c < 2; ++c) {
        if (!channels[c].shown) continue;
        const Channel channel = data.channel(c);
        const float v = channel.values[i];
        // Only NaN differs from itself, so a missing value gets the dash.
        text += "   " + channels[c].name + " = " +
                (v == v ? told_apart(channel.values, channel.size, i, float_label_max_precision)
                        : "\u2013");
    }
    return text;
}
