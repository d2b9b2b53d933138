/*
 * Picks the cursor that a position refers to: nearer() compares distances in time, while under()
 * compares them in pixel columns, so its answer changes with the axis's zoom.
 */
#include "chart/Cursors.h"

#include <cmath>
#include <cstdlib>

Cursor Cursors::nearer(double time) const {
    if (!at[0]) return Cursor::one;
    if (!at[1]) return Cursor::two;
    return std::abs(*at[1] - time) < std::abs(*at[0] - time) ? Cursor::two : Cursor::one;
}

std::optional<Cursor> Cursors::under(const AxisScale& axis, int column, int reach) const {
    if (!shown) return std::nullopt;
    std::optional<Cursor> found;
    long best = 0;
    for (const Cursor c : {Cursor::one, Cursor::two}) {
        const std::optional<double>& t = time(c);
        if (!t) continue;
        const long off = std::labs(static_cast<long>(axis.pixel_of(*t)) - column);
        // Strictly nearer, so cursor one, tried first, keeps a tie.
        if (off <= reach && (!found || off < best)) {
            found = c;
            best = off;
        }
    }
    return found;
}
