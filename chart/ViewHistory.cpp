/*
 * Keeps two stacks of views, nearest on top; going back or forward pops one and pushes the current
 * view onto the other.
 */
#include "chart/ViewHistory.h"

void ViewHistory::left(const Spans& spans) {
    later.clear();
    if (!earlier.empty() && earlier.back() == spans) return;
    // The forward stack is empty here, and back and forward swap one for one, so both together
    // stay within the limit.
    if (earlier.size() == most) earlier.erase(earlier.begin());
    earlier.push_back(spans);
}

std::optional<ViewHistory::Spans> ViewHistory::back(const Spans& now) {
    if (earlier.empty()) return std::nullopt;
    const Spans to = earlier.back();
    earlier.pop_back();
    later.push_back(now);
    return to;
}

std::optional<ViewHistory::Spans> ViewHistory::forward(const Spans& now) {
    if (later.empty()) return std::nullopt;
    const Spans to = later.back();
    later.pop_back();
    earlier.push_back(now);
    return to;
}

void ViewHistory::forget(const Spans& spans) {
    if (!earlier.empty() && earlier.back() == spans) earlier.pop_back();
}
