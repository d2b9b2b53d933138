#pragma once

#include "x_session.h"

#include <cstdint>
#include <string>

// What the end-to-end tests expect of the program's console and window.

constexpr std::uint32_t color_a = 0x7C48E8; // graph a and its legend line
constexpr std::uint32_t color_b = 0x197900; // graph b and its legend line
constexpr std::uint32_t white = 0xFFFFFF;   // the axes

// The two lines every start prints first.
extern const std::string banner;

// Values -4..4 over 640 rows (79.875 rows per volt) and times 0..2 over 1024
// columns (511.5 columns per second): the samples land on rows 0, 479, 639
// and 239 and on columns 0, 511 and 1023, so graph a is flat on row 479 and
// graph b on row 239 from column 511 to 1023; value 0 on row 319, time 0 in
// column 0.
extern const std::string predictable;

// Pixels of `color` in the box x0..x1 × y0..y1 (inclusive, chart coordinates).
int count_in(const Screenshot& s, int x0, int y0, int x1, int y1, std::uint32_t color);

// Both legend lines in their colours in the top-right corner (about x
// 880..1013, y 580..629 of 1024 × 640): drawn whatever the file held, in the
// same screen update as the graphs.
bool legend_drawn(const Screenshot& s);
// The same for a window of w × h pixels.
bool legend_at(const Screenshot& s, int w, int h);

// Pixels of `color` outside the corner that holds the legend: a graph's own.
int graph_pixels(const Screenshot& s, std::uint32_t color);

// The pixels of a PNG file, read with ImageMagick; empty when it cannot be.
Screenshot png_pixels(const std::string& path);

// The bytes of a file of the source tree.
std::string read_source_file(const std::string& relative);
