#pragma once

#include "chart/AxisScale.h"

#include <array>
#include <optional>

// The chart's two cursors: vertical lines at times the user chose, in
// seconds as the time axis counts them. They keep their times through zoom,
// pan, resize and following; either may be unset, and `shown` hides both
// without forgetting them.
enum class Cursor { one, two };

class Cursors {
public:
    const std::optional<double>& time(Cursor c) const { return at[index(c)]; }
    void set(Cursor c, double time) { at[index(c)] = time; }
    void clear() { at = {}; }
    void toggle_shown() { shown = !shown; }
    bool is_shown() const { return shown; }
    // Whether either is set.
    bool any() const { return at[0] || at[1]; }
    // Whether lines are drawn: shown, and set.
    bool visible() const { return shown && any(); }

    // The cursor a click at `time` moves: the nearer of those set (cursor 1
    // of two as near), cursor 1 where none is, cursor 2 where only 1 is.
    [[nodiscard]] Cursor nearer(double time) const;
    // The visible cursor whose line lies within `reach` columns of `column`
    // of `axis`, the nearer one where both do; none where neither does.
    [[nodiscard]] std::optional<Cursor> under(const AxisScale& axis, int column, int reach) const;

    bool operator==(const Cursors& o) const { return at == o.at && shown == o.shown; }
    bool operator!=(const Cursors& o) const { return !(*this == o); }

private:
    static std::size_t index(Cursor c) { return c == Cursor::one ? 0 : 1; }
    std::array<std::optional<double>, 2> at;
    bool shown = true;
};
