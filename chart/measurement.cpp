/*
 * Writes the measurement box's lines of text for two chosen times, for one, or for the range in
 * view when neither is set. measurement_lines picks the form and, for each shown channel, joins
 * the value at the nearest sample with statistics over the range. Times and lengths share one
 * number of decimals, taken from the time a pixel column covers, so that the text is no finer than
 * the chart. The samples are only read, and a value that is absent or not finite comes out as a
 * dash.
 */
#include "chart/measurement.h"

#include "chart/calendar_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Values and statistics: six significant digits, "–" for none.
std::string number(double v) {
    // Also the way out for absent values: measurement_lines passes NAN where no sample was found.
    if (!std::isfinite(v)) return "\u2013";
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// Decimals that tell apart times a column apart.
int decimals_for(double pixel_time) {
    // Written as !(x > 0) so that NaN is caught too; the logarithm of 0 would be infinite and
    // could not be converted to int.
    if (!(pixel_time > 0) || !std::isfinite(pixel_time)) return 0;
    // For 0.02 a column, -log10 is about 1.7, giving 2 decimals; for 5 it is negative and clamps
    // to 0.
    return std::clamp(static_cast<int>(std::ceil(-std::log10(pixel_time))), 0, 9);
}

std::string time_text(double t, const MeasurementAsked& a) {
    // An empty result means that no calendar text applies, and the plain number below takes over.
    const int decimals = decimals_for(a.pixel_time);
    const std::string when = a.reading == TimeReading::date    ? date_time_text(t, decimals)
                             : a.reading == TimeReading::clock ? clock_time_text(t, decimals)
                                                               : "";
    // Numbers, also for times beyond the calendar, as the time axis numbers them.
    if (!when.empty()) return when;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, t);
    return std::string(text) + (a.time_unit.empty() ? "" : " " + a.time_unit);
}

std::string length_text(double dt, const MeasurementAsked& a) {
    const int decimals = decimals_for(a.pixel_time);
    // Dates and clock times differ by seconds, which split into days, hours and minutes; plain
    // numbers keep the file's own unit.
    if (a.reading != TimeReading::number) return duration_text(dt, decimals);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, dt);
    return std::string(text) + (a.time_unit.empty() ? "" : " " + a.time_unit);
}

// The value of channel `c` at the sample nearest to `t`; none where that
// sample cannot be found yet (times that go back, their order not there).
std::optional<float> value_at(const Snapshot& data, int c, double t, const TimeOrder* order) {
    const std::optional<std::size_t> i = nearest_sample(data, t, order);
    // Kept apart from a sample that is found but holds no finite value: the first drops the
    // difference from the line, the second shows it as a dash.
    if (!i) return std::nullopt;
    return data.channel(c).values[*i];
}

std::string statistics_line(const Statistics& s) {
    std::string line = "  n = " + std::to_string(s.count());
    if (s.missing > 0) line += " (" + std::to_string(s.missing) + " missing)";
    // Without values the line stops at the counts rather than listing dashes.
    if (s.count() == 0) return line;
    return line + "   min " + number(s.extremes.low) + "   max " + number(s.extremes.high) +
           "   p-p " + number(s.peak_to_peak()) + "   mean " + number(s.mean()) + "   RMS " +
           number(s.rms()) + "   \u03c3 " + number(s.standard_deviation());
}

} // namespace

std::vector<std::string> measurement_lines(const Snapshot& data, const MeasurementAsked& a,
                                           const std::array<MeasuredChannel, 2>& channels,
                                           const TimeOrder* order) {
    if (data.empty()) return {};
    std::vector<std::string> lines;
    auto label = [](const MeasuredChannel& m) {
        return m.unit.empty() ? m.name : m.name + " [" + m.unit + "]";
    };
    // 1/Δt is in hertz only if times count seconds, as dates and clock times do. With a unit such
    // as "ms" the number stands without a unit.
    const bool hertz = a.reading != TimeReading::number || a.time_unit == "s";
    if (a.t1 && a.t2) {
        // Signed, t2 less t1, as is ΔV below: t1 = 5 and t2 = 3 give Δt = -2 and 1/Δt = -0.5.
        // Equal times leave out 1/Δt, which would divide by zero.
        const double dt = *a.t2 - *a.t1;
        std::string head = "t1 = " + time_text(*a.t1, a) + "   t2 = " + time_text(*a.t2, a) +
                           "   \u0394t = " + length_text(dt, a);
        if (dt != 0) head += "   1/\u0394t = " + number(1 / dt) + (hertz ? " Hz" : "");
        lines.push_back(head);
        // The two times may stand in either order, but the statistics need a range from low to
        // high.
        const Span between{std::min(*a.t1, *a.t2), std::max(*a.t1, *a.t2)};
        for (int c = 0; c < 2; ++c) {
            if (!channels[c].shown) continue;
            const std::optional<float> v1 = value_at(data, c, *a.t1, order);
            const std::optional<float> v2 = value_at(data, c, *a.t2, order);
            std::string line = label(channels[c]) + ":   at t1 " + number(v1 ? *v1 : NAN) +
                               "   at t2 " + number(v2 ? *v2 : NAN);
            // Widened before subtracting, so that the difference is not rounded to float again.
            if (v1 && v2) line += "   \u0394V " + number(double(*v2) - double(*v1));
            lines.push_back(line);
            lines.push_back(statistics_line(data.channel(c).statistics_within(between)));
        }
        return lines;
    }
    // Exactly one time is set here, as the case of both has returned. A single time spans no
    // range, so no statistics follow.
    if (a.t1 || a.t2) {
        const bool one = a.t1.has_value();
        const double t = one ? *a.t1 : *a.t2;
        lines.push_back(std::string(one ? "t1 = " : "t2 = ") + time_text(t, a));
        for (int c = 0; c < 2; ++c) {
            if (!channels[c].shown) continue;
            const std::optional<float> v = value_at(data, c, t, order);
            lines.push_back(label(channels[c]) + ":   at " + (one ? "t1 " : "t2 ") +
                            number(v ? *v : NAN));
        }
        return lines;
    }
    // With no time chosen, the visible range takes the place of t1 to t2, and the channels show
    // statistics without single values.
    lines.push_back("in view: " + time_text(a.in_view.low, a) + " to " +
                    time_text(a.in_view.high, a) +
                    "   \u0394t = " + length_text(a.in_view.high - a.in_view.low, a));
    for (int c = 0; c < 2; ++c) {
        if (!channels[c].shown) continue;
        lines.push_back(label(channels[c]) + ":");
        lines.push_back(statistics_line(data.channel(c).statistics_within(a.in_view)));
    }
    return lines;
}

std::string duration_text(double seconds, int decimals) {
    if (!std::isfinite(seconds)) return "\u2013";
    // The sign is split off first, so that the divisions below work on a length of 0 or more.
    std::string sign = seconds < 0 ? "-" : "";
    double rest = std::fabs(seconds);
    // Rounded once, at the seconds' decimals, so that 59.96 s reads "1 min 00.0 s".
    const double unit = std::pow(10.0, -decimals);
    rest = std::round(rest / unit) * unit;
    const long long whole = static_cast<long long>(std::floor(rest));
    const double fraction = rest - static_cast<double>(whole);
    // Each unit is what the larger one leaves over: 90061 s gives 1 d, 25 % 24 = 1 h, 1501 % 60 =
    // 1 min and 1 s.
    const long long days = whole / 86400, hours = whole / 3600 % 24, minutes = whole / 60 % 60;
    const double secs = static_cast<double>(whole % 60) + fraction;
    char s[32];
    // Seconds get a leading zero only after a larger unit. The width counts two digits, the point
    // and the decimals, so 5 s at one decimal is "05.0" in width 4; without decimals there is no
    // point and 2 is enough.
    const bool padded = whole >= 60;
    std::snprintf(s, sizeof s, "%0*.*f", padded ? (decimals > 0 ? 3 + decimals : 2) : 0, decimals,
                  secs);
    char text[96];
    // The largest unit that is not zero leads, and all smaller ones are written even when zero:
    // 3600 s reads "1 h 00 min 00 s".
    if (days > 0)
        std::snprintf(text, sizeof text, "%lld d %02lld h %02lld min %s s", days, hours, minutes,
                      s);
    else if (hours > 0)
        std::snprintf(text, sizeof text, "%lld h %02lld min %s s", hours, minutes, s);
    else if (minutes > 0)
        std::snprintf(text, sizeof text, "%lld min %s s", minutes, s);
    else
        std::snprintf(text, sizeof text, "%s s", s);
    return sign + text;
}
