#include "chart/Plot.h"

#include "chart/ColumnSpans.h"
#include "chart/View.h"
#include "chart/polyline.h"
#include "chart/scale.h"
#include "data/Samples.h"
#include "items/raster.h"
#include "support/surfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// A series draws samples in time order per column through the min/max index,
// and others over every sample, and keeps the drawing while nothing changes;
// here both ways must set exactly the pixels of the plain polyline, for many
// views of many kinds of data.

namespace {

constexpr Uint32 ink = 0x7C48E8;
constexpr Uint32 mark = 0x00FF00; // written over a drawing to see whether it is kept
constexpr double fmax = std::numeric_limits<float>::max();

struct Data {
    std::vector<double> t;
    std::vector<float> v;
    // What the chart shows at first; the views of the test are taken around it.
    // Empty (low == high == 0) for the data's own spans, as the chart takes them.
    Span time{0, 0};
    Span value{0, 0};
};

// Every pair of consecutive samples through draw_line, then the last sample's
// pixel where it lies inside.
Surface plain_polyline(const Data& d, std::size_t n, const View& view, Uint32 color) {
    Surface s = make_surface(view.width(), view.height());
    if (n == 0 || !view.usable()) return s;
    Vertex p = sample_point(view, d.t[0], d.v[0]);
    if (n == 1) { // a lone sample is a square
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) put_pixel(s.get(), p.x + dx, p.y + dy, color);
        return s;
    }
    for (std::size_t i = 1; i < n; ++i) {
        const Vertex q = sample_point(view, d.t[i], d.v[i]);
        draw_line(s.get(), p.x, p.y, q.x, q.y, color);
        p = q;
    }
    if (p.x >= 0 && p.x < view.width() && p.y >= 0 && p.y < view.height())
        put_pixel(s.get(), p.x, p.y, color);
    return s;
}

// "" when both surfaces hold the same pixels, else where they first differ and
// how many differ.
std::string difference(SDL_Surface* got, SDL_Surface* want) {
    if (got->w != want->w || got->h != want->h) return "sizes differ";
    int count = 0;
    std::ostringstream o;
    for (int y = 0; y < want->h; ++y) {
        const auto* a = static_cast<const Uint8*>(got->pixels) + (got->h - 1 - y) * got->pitch;
        const auto* b = static_cast<const Uint8*>(want->pixels) + (want->h - 1 - y) * want->pitch;
        if (std::memcmp(a, b, static_cast<std::size_t>(want->w) * 4) == 0) continue;
        for (int x = 0; x < want->w; ++x)
            if (pixel_at(got, x, y) != pixel_at(want, x, y) && count++ == 0)
                o << "pixel (" << x << ", " << y << "): " << std::hex << pixel_at(got, x, y)
                  << ", want " << pixel_at(want, x, y) << std::dec;
    }
    if (count == 0) return "";
    o << "; " << count << " pixels differ";
    return o.str();
}

std::mt19937 rng(2014);
float uniform(float a, float b) {
    return std::uniform_real_distribution<float>(a, b)(rng);
}
double real(double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(rng);
}

// n samples evenly over 0..1, shown over 0..1 and -1..1.
Data increasing(std::size_t n, const std::function<float(std::size_t)>& value) {
    Data d{{}, {}, {0.0, 1.0}, {-1.0, 1.0}};
    for (std::size_t i = 0; i < n; ++i) {
        d.t.push_back(static_cast<double>(i) / static_cast<double>(n - 1));
        d.v.push_back(value(i));
    }
    return d;
}

struct Case {
    const char* name;
    std::function<Data()> make;
    bool sorted; // times never go back
};

std::vector<Case> cases() {
    constexpr float pi = 3.14159265f;
    return {
        {"noise", [] { return increasing(20000, [](std::size_t) { return uniform(-1, 1); }); },
         true},
        {"dense noisy sine with spikes onto the ends",
         [] {
             return increasing(400000, [](std::size_t i) {
                 if (i % 4999 == 7) return i % 2 ? 1.0f : -1.0f;
                 return std::clamp(0.8f * std::sin(i * 2 * pi / 1500) + uniform(-0.1f, 0.1f), -1.0f,
                                   1.0f);
             });
         },
         true},
        {"times going back",
         [] {
             Data d = increasing(20000, [](std::size_t) { return uniform(-1, 1); });
             std::shuffle(d.t.begin(), d.t.end(), rng);
             return d;
         },
         false},
        {"away and back within each 64 samples",
         [] {
             // Ends of every 64 samples in one column, samples between far off
             // on both sides of it.
             Data d = increasing(20000, [](std::size_t) { return uniform(-1, 1); });
             for (std::size_t i = 0; i < d.t.size(); ++i) {
                 const std::size_t k = i % 64;
                 d.t[i] = k == 0 || k == 63 ? 0.5 : k % 2 ? 0.1 : 0.9;
             }
             return d;
         },
         false},
        {"sweeps back to the start",
         [] {
             Data d = increasing(18000, [](std::size_t i) { return std::sin(i * 0.01f); });
             for (std::size_t i = 0; i < d.t.size(); ++i) d.t[i] = (i % 3000) / 2999.0;
             return d;
         },
         false},
        {"repeated columns and samples",
         [] {
             Data d = increasing(20000, [](std::size_t i) { return (i / 3 % 5) * 0.5f - 1.0f; });
             for (std::size_t i = 0; i < d.t.size(); ++i)
                 d.t[i] = static_cast<double>(i * 7 / d.t.size()) / 6.0; // 7 times
             return d;
         },
         true},
        {"long vertical runs",
         [] {
             Data d = increasing(30000, [](std::size_t i) {
                 return i % 3 == 2 ? uniform(-1, 1) : i % 3 ? 1.0f : -1.0f;
             });
             for (std::size_t i = 0; i < d.t.size(); ++i)
                 d.t[i] = static_cast<double>(i / 300) / 99.0 + 1e-3;
             d.time.high = 1.0 + 1e-3;
             return d;
         },
         true},
        {"a single column",
         [] {
             Data d = increasing(5000, [](std::size_t) { return uniform(-1, 1); });
             std::fill(d.t.begin(), d.t.end(), 0.37);
             return d;
         },
         true},
        {"two samples",
         [] {
             return Data{{0.1, 0.9}, {1.0f, -0.3f}, {0.0, 1.0}, {-1.0, 1.0}};
         },
         true},
        {"two samples in one column",
         [] {
             return Data{{0.5, 0.5}, {-1.0f, 1.0f}, {0.0, 1.0}, {-1.0, 1.0}};
         },
         true},
        {"on the span's end and the range's top",
         [] {
             Data d = increasing(3000, [](std::size_t i) { return i % 7 ? 1.0f : -1.0f; });
             for (std::size_t i = 2000; i < 3000; ++i) d.t[i] = 1.0;
             return d;
         },
         true},
        {"the whole float range",
         [] {
             Data d = increasing(20000, [](std::size_t i) {
                 const float magnitude = std::pow(10.0f, uniform(-45, 38));
                 return i % 2 ? magnitude : -magnitude;
             });
             for (double& t : d.t) t = (2 * t - 1) * fmax;
             d.time = {-fmax, fmax};
             d.value = {-fmax, fmax};
             return d;
         },
         true},
        {"partly outside the ranges",
         [] { return increasing(5000, [](std::size_t) { return uniform(-1.4f, 1.4f); }); }, true},
        {"flat",
         [] {
             Data d = increasing(10000, [](std::size_t) { return 0.25f; });
             d.time = d.value = {0, 0}; // as the chart widens them
             return d;
         },
         true},
        {"repeated times",
         [] {
             // Runs of 1 to 50 samples on one time, as a logger writes them.
             Data d;
             double now = 3.0;
             while (d.t.size() < 40000) {
                 const int run = std::uniform_int_distribution<int>(1, 50)(rng);
                 for (int k = 0; k < run; ++k) {
                     d.t.push_back(now);
                     d.v.push_back(uniform(-2, 5));
                 }
                 now += real(1e-4, 3e-3);
             }
             return d;
         },
         true},
        {"a million samples in time order",
         [] {
             Data d;
             float walk = 0.0f;
             for (std::size_t i = 0; i < 1000000; ++i) {
                 d.t.push_back(i * 1e-3);
                 walk += uniform(-1, 1);
                 d.v.push_back(walk);
             }
             return d;
         },
         true},
        {"seconds since 1970, 10 s apart",
         [] {
             Data d;
             for (std::size_t i = 0; i < 200000; ++i) {
                 d.t.push_back(1.7e9 + i * 10.0);
                 d.v.push_back(20.0f + 5.0f * std::sin(i * 2 * pi / 8640) + uniform(-0.5, 0.5));
             }
             return d;
         },
         true},
    };
}

// The spans the chart shows of the data at first: its own, widened where empty.
void take_whole_spans(Data& d, int w, int h) {
    if (d.time.low == 0 && d.time.high == 0) {
        const auto [low, high] = std::minmax_element(d.t.begin(), d.t.end());
        d.time = drawable(Span{*low, *high}, w);
    }
    if (d.value.low == 0 && d.value.high == 0) {
        const auto [low, high] = std::minmax_element(d.v.begin(), d.v.end());
        const Range r = drawable(Range{*low, *high}, h);
        d.value = {r.low, r.high};
    }
}

// `span`, or failing that a wider one about its middle that can be shown, or
// `whole`.
Span showable_near(Span span, int pixels, Span whole) {
    span = kept_inside(span, {-fmax, fmax});
    for (int k = 0; k < 2000 && !showable(Dimension::value, span, pixels); ++k) {
        const double middle = span.low / 2 + span.high / 2;
        const double half = std::max(span.high - span.low, std::fabs(middle) * 1e-15 + 1e-300);
        span = kept_inside({middle - half, middle + half}, {-fmax, fmax});
    }
    return showable(Dimension::value, span, pixels) ? span : whole;
}

// A time span: the whole, wholly left or right of the data, a few samples
// about sample i, zoomed in about sample i or anywhere.
Span some_time_span(const Data& d, std::size_t i, int w) {
    const Span whole = d.time;
    const double width = whole.high - whole.low;
    const double spacing = width / static_cast<double>(d.t.size());
    const double part = width * std::pow(10.0, real(-6, 0));
    switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
    case 0:
        return whole;
    case 1: { // wholly left or wholly right
        const double low = rng() % 2 ? whole.low - part * real(1.01, 3) : whole.high + part * 0.01;
        return showable_near({low, low + part}, w, whole);
    }
    case 2: { // a few samples
        const double low = d.t[i] - spacing * real(0, 2);
        return showable_near({low, low + spacing * real(0.5, 6)}, w, whole);
    }
    case 3:
    case 4: {
        const double low = d.t[i] - part * real(0, 1);
        return showable_near({low, low + part}, w, whole);
    }
    default: {
        const double low = whole.low + width * real(-0.1, 1.0);
        return showable_near({low, low + part}, w, whole);
    }
    }
}

// A value range: the whole, or zoomed in about sample i's value or anywhere,
// cutting the data.
Span some_value_range(const Data& d, std::size_t i, int h) {
    const Span whole = d.value;
    const double width = whole.high - whole.low;
    const double part = width * std::pow(10.0, real(-3, 0));
    switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
    case 0:
    case 1:
    case 2:
        return whole;
    case 3:
    case 4: {
        const double low = d.v[i] - part * real(0, 1);
        return showable_near({low, low + part}, h, whole);
    }
    default: {
        const double low = whole.low + width * real(-0.2, 1.0);
        return showable_near({low, low + part}, h, whole);
    }
    }
}

// What the series writes on standard output while it draws (its start).
std::string draw(Plot& plot) {
    testing::internal::CaptureStdout();
    plot.draw();
    const std::string out = testing::internal::GetCapturedStdout();
    return out.size() > 200 ? out.substr(0, 200) + "..." : out;
}

// The plain polyline, with draw_line's reports (which a clipping draw_line
// does not write) dropped.
Surface reference(const Data& d, std::size_t n, const View& view, Uint32 color) {
    testing::internal::CaptureStdout();
    Surface s = plain_polyline(d, n, view, color);
    testing::internal::GetCapturedStdout();
    return s;
}

// The series and the reference lean on draw_line clipping joins to the surface
// without a word: without it, joins thousands of pixels long are walked pixel
// by pixel and every pixel outside is reported.
bool draw_line_clips() {
    Surface s = make_surface(8, 8);
    testing::internal::CaptureStdout();
    draw_line(s.get(), -20, 3, 30, 3, ink);
    return testing::internal::GetCapturedStdout().empty() && pixels_not(s.get()).size() == 8;
}

TEST(PlotReduction, SetsExactlyThePixelsOfThePlainPolyline) {
    ASSERT_TRUE(draw_line_clips()) << "draw_line reports pixels outside the surface instead of "
                                      "clipping the line to it";
    for (const Case& c : cases()) {
        const Data generated = c.make();
        for (const auto& [w, h] : {std::pair{61, 47}, std::pair{1024, 640}}) {
            Data d = generated;
            take_whole_spans(d, w, h);
            const std::size_t n = d.t.size();
            constexpr std::size_t more = 1000; // appended at the end
            Samples store(n + more);
            ASSERT_TRUE(store.append(d.t.data(), d.v.data(), d.v.data(), n));
            ASSERT_EQ(store.summary().times_sorted, c.sorted) << c.name;

            // The series as the chart has it, and one made to take the plain
            // path over every sample.
            View view(w, h, d.time, d.value);
            ColumnSpans columns;
            Plot by_columns, every_sample;
            std::vector<Plot*> plots{&every_sample};
            if (c.sorted) plots.push_back(&by_columns);
            auto give_samples = [&](std::size_t size) {
                by_columns.set_channel({store.times(), store.first(), size,
                                        store.summary().times_sorted, &store.first_index(),
                                        store.generation()});
                every_sample.set_channel({store.times(), store.first(), size, false,
                                          &store.first_index(), store.generation()});
            };
            give_samples(n);
            for (Plot* plot : plots) {
                plot->set_view(&view, &columns);
                plot->set_rect({0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)});
                plot->set_color(ink);
            }
            auto name = [&](Plot* plot) {
                return plot == &by_columns ? "by columns" : "every sample";
            };

            const int views = n > 300000 ? 12 : 30;
            for (int k = 0; k < views; ++k) {
                const std::size_t i = rng() % n;
                if (k > 0) view = View(w, h, some_time_span(d, i, w), some_value_range(d, i, h));
                ASSERT_TRUE(view.usable());
                SCOPED_TRACE(testing::Message()
                             << c.name << ", " << w << " x " << h << ", view " << k << ": "
                             << std::setprecision(17) << view.time().span().low << " .. "
                             << view.time().span().high << ", " << view.value().span().low << " .. "
                             << view.value().span().high);
                const Surface want = reference(d, n, view, ink);
                for (Plot* plot : plots) {
                    EXPECT_EQ(draw(*plot), "") << name(plot);
                    EXPECT_EQ(difference(plot->get_surface(), want.get()), "") << name(plot);
                }
            }

            // Kept while nothing changes: a pixel written over the drawing stays.
            SCOPED_TRACE(testing::Message() << c.name << ", " << w << " x " << h);
            for (Plot* plot : plots) {
                SDL_Surface* const drawn = plot->get_surface();
                put_pixel(drawn, 0, 0, mark);
                EXPECT_EQ(draw(*plot), "") << name(plot);
                ASSERT_EQ(plot->get_surface(), drawn) << name(plot);
                EXPECT_EQ(pixel_at(drawn, 0, 0), mark) << name(plot);
            }

            // Drawn anew for another view.
            const bool was_whole = view.time().span() == d.time && view.value().span() == d.value;
            const Span half{d.time.low, d.time.low / 2 + d.time.high / 2};
            view = View(w, h, was_whole ? half : d.time, d.value);
            const Surface whole = reference(d, n, view, ink);
            for (Plot* plot : plots) {
                EXPECT_EQ(draw(*plot), "") << name(plot);
                EXPECT_EQ(difference(plot->get_surface(), whole.get()), "")
                    << name(plot) << ", another view";
                put_pixel(plot->get_surface(), 0, 0, mark);
            }

            // ... for more samples in the same store: times that go on, or
            // anywhere in the span for data whose times go back; some beyond
            // the span and the range.
            Data longer = d;
            const double span = d.time.high - d.time.low;
            for (std::size_t i = 0; i < more; ++i) {
                const double t = c.sorted ? d.t.back() + span * 1e-3 * static_cast<double>(i)
                                          : d.time.low + span * real(-0.1, 1.1);
                const double v = d.value.low + (d.value.high - d.value.low) * real(-0.1, 1.1);
                longer.t.push_back(std::clamp(t, -fmax, fmax));
                longer.v.push_back(static_cast<float>(std::clamp(v, -fmax, fmax)));
            }
            ASSERT_TRUE(
                store.append(longer.t.data() + n, longer.v.data() + n, longer.v.data() + n, more));
            ASSERT_EQ(store.first(), by_columns.get_channel().values); // the arrays stay
            give_samples(n + more);
            const Surface want_more = reference(longer, n + more, view, ink);
            for (Plot* plot : plots) {
                EXPECT_EQ(draw(*plot), "") << name(plot);
                EXPECT_EQ(difference(plot->get_surface(), want_more.get()), "")
                    << name(plot) << ", more samples";
                put_pixel(plot->get_surface(), 0, 0, mark);
            }

            // ... and in another colour.
            constexpr Uint32 other = 0x197900;
            const Surface want_other = reference(longer, n + more, view, other);
            for (Plot* plot : plots) {
                plot->set_color(other);
                EXPECT_EQ(draw(*plot), "") << name(plot);
                EXPECT_EQ(difference(plot->get_surface(), want_other.get()), "")
                    << name(plot) << ", another colour";
            }
        }
    }
}

} // namespace
