#include "items/raster.h"

#include "items/Box.h"
#include "items/Surface.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

using i64 = std::int64_t;

// floor((a * b + c) / d) and its remainder, for a, b, c >= 0 and d > 0. For end
// points across the whole int range a * b reaches 2^65, so it is taken in 128 bits.
struct Division {
    i64 quotient, remainder;
};
Division mul_add_div(i64 a, i64 b, i64 c, i64 d) {
    __extension__ using u128 = unsigned __int128;
    const u128 n = static_cast<u128>(a) * static_cast<u128>(b) + static_cast<u128>(c);
    const u128 q = n / static_cast<u128>(d);
    return {static_cast<i64>(q), static_cast<i64>(n - q * static_cast<u128>(d))};
}

// A line from (x0, y0) to (x1, y1), walked along its major axis u one pixel a
// step while the minor axis v advances by 0 or 1. Steep (45 degrees and zero
// length included): u is y.
struct Walk {
    bool steep;
    i64 u0, v0; // the start
    i64 su, sv; // the directions, 1 or -1
    i64 du, dv; // the lengths, du >= dv >= 0
    Walk(int x0, int y0, int x1, int y1) {
        const i64 dx = i64{x1} - x0, dy = i64{y1} - y0;
        steep = (dy < 0 ? -dy : dy) >= (dx < 0 ? -dx : dx);
        u0 = steep ? y0 : x0;
        v0 = steep ? x0 : y0;
        const i64 du_signed = steep ? dy : dx, dv_signed = steep ? dx : dy;
        su = du_signed < 0 ? -1 : 1;
        sv = dv_signed < 0 ? -1 : 1;
        du = su * du_signed;
        dv = sv * dv_signed;
    }
};

// Where pixels lie in a surface's memory, and how a walk moves through them.
// SDL stores the top row first and rows may be padded, so a row up is a
// pitch back.
struct Strides {
    Uint8* pixels;
    std::ptrdiff_t pitch;
    int h;
    std::ptrdiff_t major, minor; // one step along each axis, in bytes
    Strides(SDL_Surface* s, const Walk& w)
        : pixels(static_cast<Uint8*>(s->pixels)), pitch(s->pitch), h(s->h),
          major(w.steep ? -w.su * pitch : w.su * 4), minor(w.steep ? w.sv * 4 : -w.sv * pitch) {}
    Uint8* at(i64 x, i64 y) const { return pixels + (h - 1 - y) * pitch + x * 4; }
};

// `n` steps of the walk from `at`, whose error term is `err` (see draw_line_within).
inline void plot_steps(Uint8* at, i64 n, i64 err, const Walk& w, const Strides& strides,
                       Uint32 color) {
    const i64 straight = 2 * w.dv, diagonal = 2 * w.dv - 2 * w.du;
    for (; n > 0; --n) {
        *reinterpret_cast<Uint32*>(at) = color;
        at += strides.major;
        if (err > 0) {
            err += diagonal;
            at += strides.minor;
        } else {
            err += straight;
        }
    }
}

} // namespace

void draw_line(SDL_Surface* surface, int x0, int y0, int x1, int y1, Uint32 color) {
    draw_line_within(surface, {0, 0, surface->w, surface->h}, x0, y0, x1, y1, color);
}

void draw_line_within(SDL_Surface* surface, const Box& clip, int x0, int y0, int x1, int y1,
                      Uint32 color) {
    const Box in = clip.clipped(surface->w, surface->h);
    if (in.empty()) return;
    const Walk w(x0, y0, x1, y1);
    const bool steep = w.steep;
    const i64 u0 = w.u0, v0 = w.v0, su = w.su, sv = w.sv, du = w.du, dv = w.dv;
    if (du == 0) return;
    // The box along both axes, ends included.
    const i64 u_low = steep ? in.y : in.x, u_high = u_low + (steep ? in.h : in.w) - 1;
    const i64 v_low = steep ? in.x : in.y, v_high = v_low + (steep ? in.w : in.h) - 1;

    // Step k, 0 <= k < du, sets (u0 + su k, v0 + sv m_k), m_k counting the minor
    // advances before it. The loop's error term err_k = 2dv (k + 1) - du - 2du m_k
    // starts at 2dv - du and stays in (2dv - 2du, 2dv], which fixes
    //   m_k = floor((2dv k + du - 1) / 2du),
    // the ideal line rounded to nearest with halves down, and m_k >= m (m >= 1)
    // exactly from step floor(du (2m - 1) / 2dv) + 1 on.

    // Steps whose major coordinate is in the box.
    i64 k_first = std::max<i64>(su > 0 ? u_low - u0 : u0 - u_high, 0);
    i64 k_last = std::min<i64>(su > 0 ? u_high - u0 : u0 - u_low, du - 1);
    // Minor advances that keep v in the box; m_k never exceeds dv.
    const i64 m_low = std::max<i64>(sv > 0 ? v_low - v0 : v0 - v_high, 0);
    const i64 m_high = std::min<i64>(sv > 0 ? v_high - v0 : v0 - v_low, dv);
    if (k_first > k_last || m_low > m_high) return;
    // m_k grows with k, so the steps with m_low <= m_k <= m_high are one run.
    if (m_low > 0)
        k_first = std::max(k_first, mul_add_div(du, 2 * m_low - 1, 0, 2 * dv).quotient + 1);
    if (m_high < dv) k_last = std::min(k_last, mul_add_div(du, 2 * m_high + 1, 0, 2 * dv).quotient);
    if (k_first > k_last) return;

    // Enter the loop at k_first with the minor coordinate and error term the
    // whole line has there: err = r + 2dv - 2du + 1, r the remainder of m_k.
    i64 m = 0;
    i64 err = 2 * dv - du;
    if (k_first > 0) {
        const Division entry = mul_add_div(2 * dv, k_first, du - 1, 2 * du);
        m = entry.quotient;
        err = entry.remainder + 2 * dv - 2 * du + 1;
    }
    const i64 u = u0 + su * k_first;
    const i64 v = v0 + sv * m;

    SurfaceLock lock(surface);
    // Every pixel from here on is inside.
    const Strides strides(surface, w);
    Uint8* at = steep ? strides.at(v, u) : strides.at(u, v);
    const i64 n = k_last - k_first + 1;
    // A run of `count` pixels from `at` along the major axis.
    auto run = [&](Uint8* from, i64 count) {
        if (!steep && su > 0) {
            std::fill_n(reinterpret_cast<Uint32*>(from), count, color);
        } else if (!steep) {
            std::fill_n(reinterpret_cast<Uint32*>(from) - (count - 1), count, color);
        } else {
            for (; count > 0; --count, from += strides.major)
                *reinterpret_cast<Uint32*>(from) = color;
        }
    };
    if (dv == 0) {
        // Straight along a row or down a column: one run.
        run(at, n);
        return;
    }
    if (du >= 4 * dv) {
        // Nearly straight: runs of du / dv or one more pixels on each minor
        // step. The run of minor step m ends at step K(m + 1) - 1, where
        // K(m + 1) - 1 = floor(du (2m + 1) / 2dv); from one to the next that
        // grows by du / dv, and by one more where the remainder passes 2dv.
        const Division end = mul_add_div(du, 2 * m + 1, 0, 2 * dv);
        i64 run_end = end.quotient, remainder = end.remainder;
        const i64 whole = du / dv, part = 2 * (du % dv);
        for (i64 k = k_first;;) {
            const i64 count = std::min(run_end, k_last) - k + 1;
            run(at, count);
            k += count;
            if (k > k_last) return;
            at += count * strides.major + strides.minor;
            run_end += whole;
            remainder += part;
            if (remainder >= 2 * dv) {
                remainder -= 2 * dv;
                ++run_end;
            }
        }
    }
    plot_steps(at, n, err, w, strides, color);
}

void draw_line_skipping(SDL_Surface* surface, int x0, int y0, int x1, int y1, Uint32 color,
                        int piece, CoveredBox covered, const void* context) {
    // As draw_line, but inside the surface throughout: no clipping, and the
    // minor coordinate at any step k from m_k = floor((2dv k + du - 1) / 2du),
    // in 64 bits for coordinates on a surface.
    const Walk w(x0, y0, x1, y1);
    const bool steep = w.steep;
    const i64 u0 = w.u0, v0 = w.v0, su = w.su, sv = w.sv, du = w.du, dv = w.dv;
    if (du == 0) return;
    SurfaceLock lock(surface);
    const Strides strides(surface, w);
    for (i64 k0 = 0; k0 < du; k0 += piece) {
        const i64 k1 = std::min<i64>(k0 + piece, du) - 1; // the piece's last step
        const i64 m0 = (2 * dv * k0 + du - 1) / (2 * du);
        const i64 m1 = (2 * dv * k1 + du - 1) / (2 * du);
        const i64 ua = u0 + su * k0, ub = u0 + su * k1;
        const i64 va = v0 + sv * m0, vb = v0 + sv * m1;
        const Box box = steep ? Box{int(std::min(va, vb)), int(std::min(ua, ub)),
                                    int((m1 - m0) + 1), int(k1 - k0 + 1)}
                              : Box{int(std::min(ua, ub)), int(std::min(va, vb)), int(k1 - k0 + 1),
                                    int((m1 - m0) + 1)};
        if (covered(context, box)) continue;
        const i64 err = 2 * dv * (k0 + 1) - du - 2 * du * m0;
        Uint8* at = steep ? strides.at(va, ua) : strides.at(ua, va);
        plot_steps(at, k1 - k0 + 1, err, w, strides, color);
    }
}

bool put_pixel(SDL_Surface* surface, int x, int y, Uint32 color) {
    const int w = surface->w;
    const int h = surface->h;
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    SurfaceLock lock(surface);
    // SDL stores the top row first; rows may be padded, so step by the pitch.
    auto* row = static_cast<Uint8*>(surface->pixels) + (h - 1 - y) * surface->pitch;
    reinterpret_cast<Uint32*>(row)[x] = color;
    return true;
}

void blit_surface(int x, int y, SDL_Surface* source, SDL_Surface* destination) {
    if (!source || !destination) return;
    SDL_Rect at = sdl_rect({x, y, source->w, source->h}, destination->h);
    SDL_UpperBlit(source, nullptr, destination, &at);
}
