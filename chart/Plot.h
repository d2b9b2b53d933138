#pragma once

#include "chart/polyline.h"
#include "items/SDL_Item.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// One data series: samples of (time, value) in the order they were added,
// drawn as one polyline into the series' own surface. The value range min..max
// and the time span t_start..t_end map the samples onto the rectangle's pixels
// with the shared scale rule (chart/scale.h): t_start on column 0, t_end on
// column w - 1, min on row 0, max on row h - 1.
class Plot : public SDL_Item {
public:
    // Default colour: the next pseudo-random number modulo 0xFFFFFF.
    Plot();

    void set_name(std::string n) { name = std::move(n); }
    std::string get_name() const { return name; }
    void set_index(int i) { index = i; }
    int get_index() const { return index; }

    void add_point(float t, float v);
    // Replaces the samples with times[i], values[i], as that many add_point
    // calls on an empty series would, but takes over the arrays instead of
    // copying ten million samples. The two must be of equal length.
    void set_points(std::vector<float> times, std::vector<float> values);
    int get_count() const { return static_cast<int>(values.size()); }
    const std::vector<float>& get_times() const { return times; }
    const std::vector<float>& get_values() const { return values; }

    // Largest and smallest value; 0 for an empty series.
    float max_value() const;
    float min_value() const;

    void set_min(float v) { min = v; }
    float get_min() const { return min; }
    void set_max(float v) { max = v; }
    float get_max() const { return max; }
    void set_t_start(float t) { t_start = t; }
    float get_t_start() const { return t_start; }
    void set_t_end(float t) { t_end = t; }
    float get_t_end() const { return t_end; }

    // Row (from the bottom) of value 0 and column of time 0 in the rectangle,
    // by the same scales as draw(). They may lie outside the rectangle; they are
    // clamped to ±pixel_limit and are 0 when the range or span is empty.
    int zero_y() const;
    int zero_x() const;

    // Clears the own surface and draws the polyline: every segment between
    // consecutive samples, and the last sample's own pixel.
    void draw() override;

private:
    // Reduces the samples for `frame` into `vertices`, left to be drawn. A
    // polyline too long to keep is drawn onto `s` piece by piece as it is
    // reduced; only its tail is left, and it is marked not to be kept.
    void reduce(const Frame& frame, SDL_Surface* s);

    int index = 0;
    std::string name;
    std::vector<float> times;
    std::vector<float> values;
    float min = 0.0f;
    float max = 0.0f;
    float t_start = 0.0f;
    float t_end = 0.0f;

    // The reduced polyline of the last draw, valid while the samples and the
    // frame are unchanged. Kept only up to 16 vertices a column of the rectangle
    // (samples in time order give at most 4).
    std::vector<Vertex> vertices;
    Frame vertices_frame;
    bool vertices_valid = false;
};
