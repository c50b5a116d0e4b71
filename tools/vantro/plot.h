// The SVG pictures of vantro plot: the frame both pictures share, labels kept
// apart from each other, and camera frames embedded under the grid.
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
std::string polyline(const std::vector<Point> &points, const std::string &attributes);
}  // namespace svg

// --- text boxes --------------------------------------------------------------
// No font is measured: a text is taken to fill 0.6 em per character (a UTF-8
// sequence counts once) and one em of height, from 0.8 em above its baseline
// to 0.2 em below. That is wide enough for the digits and lower-case letters
// of the labels in common sans-serif fonts.
struct Box {
    double x0, y0, x1, y1;
    bool overlaps(const Box &other) const;
    bool inside(const Box &other) const;
    Box grown(double by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
};

enum class Anchor { start, middle, end };

struct Text {
    std::string text;
    double x, y;  // the anchor on the baseline
    Anchor anchor = Anchor::start;
};

double text_width(const std::string &text, double font);
Box text_box(const Text &t, double font);
// <text ...>, with the anchor and the escaped text; `attributes` may be empty.
std::string text_element(const Text &t, const std::string &attributes = "");

// The boxes of the texts placed so far. A label is placed only where its box,
// grown by the gap, meets none of them.
class Layout {
public:
    explicit Layout(double gap) : gap_(gap) {}
    bool free(const Box &b) const;
    void take(const Box &b) { taken_.push_back(b); }

private:
    double gap_;
    std::vector<Box> taken_;
};

// --- camera frames -----------------------------------------------------------
// A JPEG or PNG file whose size comes from its header (PNG IHDR, JPEG SOF).
struct Background {
    std::string name;  // as given on the command line
    std::string mime;  // image/png or image/jpeg
    std::string bytes;
    int width = 0, height = 0;
};

std::string base64(const std::string &bytes);
// The type and size of a picture file's contents; BadInput naming `what` for
// anything else or a header that breaks off.
Background picture_header(const std::string &what, const std::string &bytes);
// BadInput naming `what` for a picture that is not whole: a PNG file without
// its IEND chunk or a chunk cut short, a JPEG file without its end-of-image
// marker after its scans.
void check_whole_picture(const std::string &what, const Background &header, const std::string &bytes);
Background read_background(const std::string &path);

// --- the frame ---------------------------------------------------------------
struct LegendEntry {
    std::string name, colour, dash;  // dash: an SVG stroke-dasharray or ""
};

// What surrounds the picture of W x H pixels: the title above, a legend row,
// pixel scales along the left and bottom edges, caption lines below, and the
// camera frame under the picture. `extent` is what the picture's content
// reaches beyond the picture itself (the lens circle); the viewport holds all.
struct FrameContents {
    int width = 0, height = 0;
    std::string title;
    std::vector<LegendEntry> legend;
    std::vector<std::string> caption;
    Box extent{0, 0, 0, 0};
    const Background *background = nullptr;
};

struct Frame {
    double font;          // of the scales, captions and labels
    Box picture;          // 0, 0, W, H
    std::string head;     // from <?xml to the picture's rectangle and clip path
    std::string tail;     // closes the document
};

// The font size of a W x H picture's texts: in proportion to the picture, and
// small enough for the pixel scales to stay apart.
double frame_font(int width, int height);
Frame build_frame(const FrameContents &contents, Layout &layout);

// --- the pictures --------------------------------------------------------------
// The grid of pan and tilt lines of the camera described by the context, for
// each model listed, with marked directions placed by vantro_to_pixel_f2.
std::string camera_plot(vantro_context *ctx, const std::vector<int> &models, float step,
                        const std::vector<std::pair<float, float>> &marks, const Background *background = nullptr);

// The overview lens's circle and its lines of constant PTZ pan and tilt, with
// marked directions placed by vantro_ovra_to_pixel_f.
std::string overview_plot(const vantro_ovra_context *o, const vantro_context *ctx, float step,
                          const std::vector<std::pair<float, float>> &marks, const Background *background = nullptr);

void write_plot(Io &io, const std::string &output, const std::string &svg_text);
std::vector<std::pair<float, float>> parse_marks(const std::vector<std::string> &marks);
float parse_step(const std::string &text);

}  // namespace vantro::tool
