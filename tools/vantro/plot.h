// The SVG pictures of vantro plot.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tool.h"

namespace vantro::tool {

struct Point {
    double x, y;
};

namespace svg {
std::string num(double v);  // two decimals at most, trailing zeros dropped
std::string escape(const std::string &text);
std::string begin(double width, double height, double margin, const std::string &title);
std::string polyline(const std::vector<Point> &points, const std::string &attributes);
}  // namespace svg

// The grid of pan and tilt lines of the camera described by the context, for
// each model listed, with marked directions placed by vantro_to_pixel_f2.
std::string camera_plot(vantro_context *ctx, const std::vector<int> &models, float step,
                        const std::vector<std::pair<float, float>> &marks);

// The overview lens's circle and its lines of constant PTZ pan and tilt, with
// marked directions placed by vantro_ovra_to_pixel_f.
std::string overview_plot(const vantro_ovra_context *o, const vantro_context *ctx, float step,
                          const std::vector<std::pair<float, float>> &marks);

void write_plot(Io &io, const std::string &output, const std::string &svg_text);
std::vector<std::pair<float, float>> parse_marks(const std::vector<std::string> &marks);
float parse_step(const std::string &text);

}  // namespace vantro::tool
