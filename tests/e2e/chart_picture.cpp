/*
 * Counts pixels of an exact colour, so that tests can tell whether the legend and graphs were
 * drawn. The legend's place is reckoned from the right and top edges and so follows the picture's
 * size. PNG files become the same Screenshot type, so one set of checks serves both.
 */
#include "chart_picture.h"

#include <fstream>

#include <cstdio>

const std::string banner = "Tavo 2-build-unknown\n"
                           "Plots a two-channel measurement file. Keys: a and b show or hide a "
                           "graph, h lists every key, q quits.\n";

const std::string predictable = "t V1 V2\n0 -4 4\n1 2 -1\n2 2 -1\n";

int count_in(const Screenshot& s, int x0, int y0, int x1, int y1, std::uint32_t color) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) n += s.at(x, y) == color;
    return n;
}

bool legend_drawn(const Screenshot& s) {
    return legend_at(s, 1024, 640);
}

bool legend_at(const Screenshot& s, int w, int h) {
    // Compared first, so the box below is only counted in a picture of the expected size.
    if (s.w != w || s.h != h) return false;
    return count_in(s, w - 144, h - 60, w - 11, h - 11, color_a) > 20 &&
           count_in(s, w - 144, h - 60, w - 11, h - 11, color_b) > 20;
}

int graph_pixels(const Screenshot& s, std::uint32_t color) {
    // The corner holds the legend lines with room to spare.
    auto in_legend_corner = [&s](int x, int y) { return x >= s.w - 164 && y >= s.h - 80; };
    // At 1024 × 640 the corner left out starts at column 860 and row 560.
    int n = 0;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) n += s.at(x, y) == color && !in_legend_corner(x, y);
    return n;
}

std::string read_source_file(const std::string& relative) {
    return read_file(std::string(TAVO_SOURCE_DIR) + "/" + relative);
}

Screenshot png_pixels(const std::string& path) {
    Screenshot s;
    const std::string raw = path + ".rgb";
    // Raw rgb output has no header, so the size must come from identify.
    if (run("convert '" + path + "' -depth 8 rgb:'" + raw + "'") != 0) return s;
    const std::string dims_file = path + ".size";
    if (run("identify -format '%w %h' '" + path + "' > '" + dims_file + "'") != 0) return s;
    std::ifstream(dims_file) >> s.w >> s.h;
    const std::string bytes = read_file(raw);
    std::remove(raw.c_str());
    std::remove(dims_file.c_str());
    // Three bytes per pixel: 900 × 560 needs 1,512,000.
    if (bytes.size() != static_cast<std::size_t>(s.w) * s.h * 3) return {};
    // Bytes 7C 48 E8 become 0x7C48E8; without the unsigned char casts, E8 could be sign-extended
    // over the other channels.
    for (std::size_t i = 0; i < bytes.size(); i += 3)
        s.rows.push_back(static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                         static_cast<unsigned char>(bytes[i + 2]));
    return s;
}
