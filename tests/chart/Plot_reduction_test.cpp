#include "chart/Plot.h"

#include "chart/scale.h"
#include "items/raster.h"
#include "support/surfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// The series reduces samples that share a column before drawing and keeps the
// result for redraws; here it must set exactly the pixels of the plain polyline.

namespace {

constexpr Uint32 ink = 0x7C48E8;
constexpr float fmax = std::numeric_limits<float>::max();

struct Data {
    std::vector<float> t, v;
    float t_start, t_end, min, max;
};

// Every pair of consecutive samples through draw_line, then the last sample's
// pixel.
Surface plain_polyline(const Data& d, int w, int h) {
    Surface s = make_surface(w, h);
    const float xs = pixel_scale(w, d.t_start, d.t_end);
    const float ys = pixel_scale(h, d.min, d.max);
    if (d.t.empty() || xs == 0.0f || ys == 0.0f) return s;
    int px = 0, py = 0;
    for (std::size_t i = 0; i < d.t.size(); ++i) {
        const int x = pixel_position(d.t[i], d.t_start, xs);
        const int y = pixel_position(d.v[i], d.min, ys);
        if (i > 0) draw_line(s.get(), px, py, x, y, ink);
        px = x;
        py = y;
    }
    put_pixel(s.get(), px, py, ink);
    return s;
}

// "" when both surfaces hold the same pixels, else where they first differ.
std::string difference(SDL_Surface* got, SDL_Surface* want) {
    for (int y = 0; y < want->h; ++y)
        for (int x = 0; x < want->w; ++x)
            if (pixel_at(got, x, y) != pixel_at(want, x, y)) {
                std::ostringstream o;
                o << "pixel (" << x << ", " << y << "): " << std::hex << pixel_at(got, x, y)
                  << ", want " << pixel_at(want, x, y);
                return o.str();
            }
    return "";
}

std::mt19937 rng(2014);
float uniform(float a, float b) {
    return std::uniform_real_distribution<float>(a, b)(rng);
}

Data increasing(std::size_t n, const std::function<float(std::size_t)>& value) {
    Data d{{}, {}, 0.0f, 1.0f, -1.0f, 1.0f};
    for (std::size_t i = 0; i < n; ++i) {
        d.t.push_back(static_cast<float>(i) / static_cast<float>(n - 1));
        d.v.push_back(value(i));
    }
    return d;
}

struct Case {
    const char* name;
    std::function<Data()> make;
    bool within_ranges = true; // then nothing may be reported
};

std::vector<Case> cases() {
    constexpr float pi = 3.14159265f;
    return {
        {"noise", [] { return increasing(20000, [](std::size_t) { return uniform(-1, 1); }); }},
        {"dense noisy sine with spikes onto the ends",
         [] {
             return increasing(400000, [](std::size_t i) {
                 if (i % 4999 == 7) return i % 2 ? 1.0f : -1.0f;
                 return std::clamp(0.8f * std::sin(i * 2 * pi / 1500) + uniform(-0.1f, 0.1f), -1.0f,
                                   1.0f);
             });
         }},
        {"times going back",
         [] {
             Data d = increasing(20000, [](std::size_t) { return uniform(-1, 1); });
             std::shuffle(d.t.begin(), d.t.end(), rng);
             return d;
         }},
        {"away and back within each 64 samples",
         [] {
             // Ends of every 64 samples in one column, samples between far off
             // on both sides of it.
             Data d = increasing(20000, [](std::size_t) { return uniform(-1, 1); });
             for (std::size_t i = 0; i < d.t.size(); ++i) {
                 const std::size_t k = i % 64;
                 d.t[i] = k == 0 || k == 63 ? 0.5f : k % 2 ? 0.1f : 0.9f;
             }
             return d;
         }},
        {"sweeps back to the start",
         [] {
             Data d = increasing(18000, [](std::size_t i) { return std::sin(i * 0.01f); });
             for (std::size_t i = 0; i < d.t.size(); ++i)
                 d.t[i] = static_cast<float>(i % 3000) / 2999.0f;
             return d;
         }},
        {"repeated columns and samples",
         [] {
             Data d = increasing(20000, [](std::size_t i) { return (i / 3 % 5) * 0.5f - 1.0f; });
             for (std::size_t i = 0; i < d.t.size(); ++i)
                 d.t[i] = static_cast<float>(i * 7 / d.t.size()) / 6.0f; // 7 times
             return d;
         }},
        {"long vertical runs",
         [] {
             Data d = increasing(30000, [](std::size_t i) {
                 return i % 3 == 2 ? uniform(-1, 1) : i % 3 ? 1.0f : -1.0f;
             });
             for (std::size_t i = 0; i < d.t.size(); ++i)
                 d.t[i] = static_cast<float>(i / 300) / 99.0f + 1e-3f;
             d.t_end = 1.0f + 1e-3f;
             return d;
         }},
        {"a single column",
         [] {
             Data d = increasing(5000, [](std::size_t) { return uniform(-1, 1); });
             std::fill(d.t.begin(), d.t.end(), 0.37f);
             return d;
         }},
        {"two samples",
         [] {
             return Data{{0.1f, 0.9f}, {1.0f, -0.3f}, 0.0f, 1.0f, -1.0f, 1.0f};
         }},
        {"two samples in one column",
         [] {
             return Data{{0.5f, 0.5f}, {-1.0f, 1.0f}, 0.0f, 1.0f, -1.0f, 1.0f};
         }},
        {"on t_end and max",
         [] {
             Data d = increasing(3000, [](std::size_t i) { return i % 7 ? 1.0f : -1.0f; });
             for (std::size_t i = 2000; i < 3000; ++i) d.t[i] = 1.0f;
             return d;
         }},
        {"not a number here and there",
         [] {
             Data d = increasing(50000, [](std::size_t i) {
                 return i % 37 == 0 ? std::nanf("") : uniform(-0.5f, 1.0f);
             });
             d.t[1234] = std::nanf("");
             d.t[40000] = std::nanf("");
             return d;
         }},
        {"the whole float range",
         [] {
             Data d = increasing(20000, [](std::size_t i) {
                 const float magnitude = std::pow(10.0f, uniform(-45, 38));
                 return i % 2 ? magnitude : -magnitude;
             });
             for (float& t : d.t) t = (2 * t - 1) * fmax;
             d.t_start = -fmax;
             d.t_end = fmax;
             d.min = -fmax;
             d.max = fmax;
             return d;
         }},
        {"partly outside the ranges",
         [] { return increasing(5000, [](std::size_t) { return uniform(-1.4f, 1.4f); }); }, false},
    };
}

TEST(PlotReduction, SetsExactlyThePixelsOfThePlainPolyline) {
    for (const Case& c : cases()) {
        const Data d = c.make();
        for (const auto& [w, h] : {std::pair{61, 47}, std::pair{1024, 640}}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << w << " x " << h);
            Plot plot;
            for (std::size_t i = 0; i < d.t.size(); ++i) plot.add_point(d.t[i], d.v[i]);
            plot.set_t_start(d.t_start);
            plot.set_t_end(d.t_end);
            plot.set_min(d.min);
            plot.set_max(d.max);
            plot.set_rect({0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)});
            plot.set_color(ink);

            testing::internal::CaptureStdout();
            const Surface want = plain_polyline(d, w, h);
            testing::internal::GetCapturedStdout();
            for (const char* pass : {"first draw", "redraw"}) {
                testing::internal::CaptureStdout();
                plot.draw();
                const std::string report = testing::internal::GetCapturedStdout();
                if (c.within_ranges) {
                    EXPECT_TRUE(report.empty()) << pass << ": " << report.substr(0, 200);
                }
                EXPECT_EQ(difference(plot.get_surface(), want.get()), "") << pass;
            }

            // Another time span, and then one more sample: both drawn anew.
            Data later = d;
            later.t_end = d.t_end + (d.t_end - d.t_start) / 4;
            plot.set_t_end(later.t_end);
            testing::internal::CaptureStdout();
            plot.draw();
            const Surface want_later = plain_polyline(later, w, h);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(difference(plot.get_surface(), want_later.get()), "") << "longer span";

            later.t.push_back(later.t_start);
            later.v.push_back(later.max);
            plot.add_point(later.t_start, later.max);
            testing::internal::CaptureStdout();
            plot.draw();
            const Surface want_more = plain_polyline(later, w, h);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(difference(plot.get_surface(), want_more.get()), "") << "one more sample";
        }
    }
}

} // namespace
