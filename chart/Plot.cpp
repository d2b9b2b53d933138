#include "chart/Plot.h"

#include <cstdlib>

Plot::Plot() { color = static_cast<Uint32>(std::rand()) % 0xFFFFFF; }

void Plot::add_point(float t, float v) {
    times.push_back(t);
    values.push_back(v);
}

void Plot::reserve(std::size_t n) {
    times.reserve(n);
    values.reserve(n);
}

float Plot::max_value() const { return 0.0f; }
float Plot::min_value() const { return 0.0f; }
int Plot::zero_y() const { return 0; }
int Plot::zero_x() const { return 0; }
void Plot::draw() { create_surface(); }
