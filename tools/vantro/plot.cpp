// vantro plot: an SVG picture of the geometry, a grid of pan/tilt lines as
// they land in the picture.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include <CLI/CLI.hpp>

#include "ovra.h"
#include "plot.h"
#include "projection/lens_models.h"
#include "tool.h"

namespace vantro::tool {

namespace {

// How a model's lines and labels are told apart from the others': colour,
// dash pattern (in em; 0 for solid) and the tag its labels carry when more
// than one model is drawn.
struct ModelStyle {
    const char *colour;
    const char *tag;
    double dash_on, dash_off;
};

// One style for each row of the lens models, in the list's order.
constexpr ModelStyle styles[] = {
    {"#d62728", "O", 0.25, 0.25},  // orthographic
    {"#2ca02c", "E", 0.9, 0.35},   // equidistant
    {"#1f77b4", "R", 0, 0},        // rectilinear
};
static_assert(sizeof styles / sizeof styles[0] == projection::lens_model_count,
              "every lens model needs a style of its own in the plot");

// The style of the model of `code`; a code that names no model is drawn as
// rectilinear, the law it projects by.
const ModelStyle &model_style(int code)
{
    int row = 0;
    while (row < projection::lens_model_count && projection::lens_model_names[row].code != code)
        ++row;
    if (row == projection::lens_model_count)
        return model_style(projection::Rectilinear<>::code);
    return styles[row];
}

std::vector<int> every_model()
{
    std::vector<int> codes;
    for (const projection::LensModelName &m : projection::lens_model_names)
        codes.push_back(m.code);
    return codes;
}

std::string dash_pattern(const ModelStyle &s, double font)
{
    return s.dash_on > 0 ? svg::num(s.dash_on * font) + " " + svg::num(s.dash_off * font) : "";
}

std::string degrees(double v) { return svg::num(v) + "\u00b0"; }

struct PlotFlags {
    CameraFlags camera;
    std::string step = "10";
    std::string output;
    std::string background;
    std::vector<std::string> marks;
    bool overview = false;
    OvraFlags lens;
};

// One line of constant pan or tilt, in the pieces that lie in view.
struct GridLine {
    const char *kind;  // "pan" or "tilt"
    float value;
    std::vector<std::vector<Point>> pieces;
};

// The lines' values: multiples of the step from -limit to limit, without
// -limit itself when `open_below` (pan -180 is pan 180).
std::vector<float> grid_values(float step, float limit, bool open_below)
{
    std::vector<float> v;
    int k0 = static_cast<int>(std::ceil(-limit / step)), k1 = static_cast<int>(std::floor(limit / step));
    for (int k = k0; k <= k1; ++k)
        if (!(open_below && k * step <= -limit))
            v.push_back(k * step);
    return v;
}

std::string line_group(const std::vector<GridLine> &lines, const std::string &attributes)
{
    std::string o = "<g class=\"model\" " + attributes + " fill=\"none\" clip-path=\"url(#picture)\">\n";
    for (const GridLine &l : lines)
        for (const auto &piece : l.pieces)
            if (piece.size() >= 2)
                o += svg::polyline(piece, std::string("class=\"") + l.kind + "\" data-" + l.kind + "=\"" +
                                              format_float(l.value) + "\"");
    return o + "</g>\n";
}

// --- labels along lines ----------------------------------------------------------

struct Spot {
    Point at;
    bool steep;    // the line runs more up and down than across here
    double along;  // distance along the line's parts inside the picture
};

bool within(const Point &p, const Box &b) { return p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1; }

// Where a line is labelled: near the fraction `prefer` of its length inside
// the picture, and no farther from it than the fraction `reach`.
struct Stretch {
    double prefer, reach;
};

// The part from t0 to t1 (fractions of its length) of the segment from a to b
// that lies in the box; false when none does.
bool clip(const Point &a, const Point &b, const Box &box, double &t0, double &t1)
{
    const double d[2] = {b.x - a.x, b.y - a.y};
    const double lo[2] = {box.x0 - a.x, box.y0 - a.y}, hi[2] = {box.x1 - a.x, box.y1 - a.y};
    t0 = 0;
    t1 = 1;
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0) {
            if (lo[k] > 0 || hi[k] < 0)
                return false;
            continue;
        }
        const double u = lo[k] / d[k], v = hi[k] / d[k];
        t0 = std::max(t0, std::min(u, v));
        t1 = std::min(t1, std::max(u, v));
    }
    return t0 <= t1;
}

// Points of the line inside the picture, `spacing` apart, within the stretch,
// the ones nearest to its preferred point first.
std::vector<Spot> spots_along(const GridLine &line, const Box &picture, double spacing, Stretch stretch)
{
    std::vector<Spot> spots;
    for (const auto &piece : line.pieces) {
        double carry = 0;
        for (size_t k = 1; k < piece.size(); ++k) {
            const Point a = piece[k - 1], b = piece[k];
            const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
            double t0, t1;
            if (!clip(a, b, picture, t0, t1)) {
                carry = 0;
                continue;
            }
            double s = t0 > 0 ? t0 * length : carry;
            for (; s < t1 * length; s += spacing) {
                Point p{a.x + dx * s / length, a.y + dy * s / length};
                if (within(p, picture))
                    spots.push_back({p, std::fabs(dy) > std::fabs(dx), spacing * spots.size()});
            }
            carry = t1 < 1 ? 0 : s - length;
        }
    }
    const double length = spacing * spots.size(), target = stretch.prefer * length;
    std::erase_if(spots, [&](const Spot &a) { return std::fabs(a.along - target) > stretch.reach * length; });
    std::stable_sort(spots.begin(), spots.end(), [&](const Spot &a, const Spot &b) {
        return std::fabs(a.along - target) < std::fabs(b.along - target);
    });
    return spots;
}

// The first free place for the label beside the line: to the right or left
// of a steep line, above or below a flat one, wholly inside the picture.
bool place_along(Layout &layout, const Box &picture, const std::vector<Spot> &spots, double font, Text &label)
{
    for (const Spot &s : spots) {
        const Point p = s.at;
        const Text options[2] = {
            s.steep ? Text{label.text, p.x + 0.3 * font, p.y + 0.35 * font, Anchor::start}
                    : Text{label.text, p.x, p.y - 0.35 * font, Anchor::middle},
            s.steep ? Text{label.text, p.x - 0.3 * font, p.y + 0.35 * font, Anchor::end}
                    : Text{label.text, p.x, p.y + 1.0 * font, Anchor::middle},
        };
        for (const Text &t : options) {
            Box b = text_box(t, font);
            if (b.inside(picture) && layout.free(b)) {
                layout.take(b);
                label = t;
                return true;
            }
        }
    }
    return false;
}

// A label on a pale box of its own size, which keeps the lines it lies on
// from reading as part of it (a line through "pan 170" reads as "pan -170").
std::string boxed(const Text &t, double font, const std::string &attributes)
{
    const Box b = text_box(t, font);
    return "<rect x=\"" + svg::num(b.x0) + "\" y=\"" + svg::num(b.y0) + "\" width=\"" + svg::num(b.x1 - b.x0) +
           "\" height=\"" + svg::num(b.y1 - b.y0) + "\" fill=\"white\" fill-opacity=\"0.75\"/>\n" +
           text_element(t, attributes);
}

// The labels of the lines that have a free place in their stretch; the
// others go unlabelled.
std::string label_group(const std::vector<GridLine> &lines, const std::string &attributes, const std::string &tag,
                        Stretch stretch, const Frame &frame, Layout &layout)
{
    // Places half an em apart, or fewer along a long line of a thin picture.
    const double f = frame.font, spacing = std::max(f / 2, (frame.picture.x1 + frame.picture.y1) / 2000);
    std::string o = "<g class=\"labels\" " + attributes + " font-size=\"" + svg::num(f) + "\">\n";
    for (const GridLine &l : lines) {
        Text t{std::string(l.kind) + " " + degrees(l.value) + (tag.empty() ? "" : " " + tag), 0, 0};
        if (place_along(layout, frame.picture, spots_along(l, frame.picture, spacing, stretch), f, t))
            o += boxed(t, f, std::string("class=\"") + l.kind + "\" data-" + l.kind + "=\"" + format_float(l.value) +
                                 "\"");
    }
    return o + "</g>\n";
}

// --- marked directions -----------------------------------------------------------

struct Mark {
    float pan, tilt;
    int x, y;
    bool behind;
    std::string attributes;  // extra data-* attributes of its dot
};

// The dots of the marks (clipped to the picture) and the labels of those in
// it that have room beside their dot; the others are listed in the caption.
std::string mark_group(const std::vector<Mark> &marks, double f, const Box &picture, Layout &layout,
                       std::vector<std::string> &caption)
{
    std::ostringstream dots, labels;
    for (const Mark &m : marks) {
        const std::string name =
            "(" + format_float(m.pan) + ", " + format_float(m.tilt) + ")" + (m.behind ? " behind" : "");
        dots << "<circle class=\"mark\" data-pan=\"" << format_float(m.pan) << "\" data-tilt=\""
             << format_float(m.tilt) << "\"" << m.attributes << " cx=\"" << m.x << "\" cy=\"" << m.y << "\" r=\""
             << svg::num(f * 0.3) << "\" fill=\"black\" stroke=\"white\" stroke-width=\"" << svg::num(f * 0.1)
             << "\"/>\n";
        const Point p{static_cast<double>(m.x), static_cast<double>(m.y)};
        bool placed = false;
        if (within(p, picture)) {
            for (const Text &t : {Text{name, p.x + 0.4 * f, p.y - 0.4 * f, Anchor::start},
                                  Text{name, p.x + 0.4 * f, p.y + 1.1 * f, Anchor::start},
                                  Text{name, p.x - 0.4 * f, p.y - 0.4 * f, Anchor::end},
                                  Text{name, p.x - 0.4 * f, p.y + 1.1 * f, Anchor::end}}) {
                Box b = text_box(t, f);
                if (!placed && b.inside(picture) && layout.free(b)) {
                    layout.take(b);
                    labels << boxed(t, f, "");
                    placed = true;
                }
            }
        }
        if (!placed)
            caption.push_back("mark " + name + " at pixel (" + std::to_string(m.x) + ", " + std::to_string(m.y) +
                              ")" + (within(p, picture) ? ", no room for its label" : ", outside the picture"));
    }
    return "<g class=\"marks\" clip-path=\"url(#picture)\">\n" + dots.str() +
           "</g>\n<g class=\"mark-labels\" font-size=\"" + svg::num(f) + "\">\n" + labels.str() + "</g>\n";
}

std::string background_caption(const Background *b, int w, int h)
{
    std::string c = "under the grid: " + b->name + ", " + std::to_string(b->width) + "x" +
                    std::to_string(b->height) + " pixels";
    return b->width == w && b->height == h ? c : c + ", scaled to the picture";
}

// --- the camera's picture ----------------------------------------------------------

// Where a direction lands in the picture, in fractional pixels, when it lies
// in front of the camera and not far beyond the picture's edges (what lies
// beyond is clipped anyway, and the rectilinear law runs away near 90 degrees
// off axis).
bool project(const vantro_context *ctx, float pan, float tilt, double width, double height, Point &p)
{
    float sx = 0, sy = 0;
    float off = vantro_ptz_to_screen(ctx, &sx, &sy, pan, tilt);
    if (!(off <= 90.0f) || !(std::fabs(sx) <= 1.5f) || !(std::fabs(sy) <= 1.5f))
        return false;
    p = {(sx + 1.0) * 0.5 * width, (1.0 - sy) * 0.5 * height};
    return true;
}

// One line through the directions direction(t) for t from -n to n, sampled
// at whole t, split where it leaves the view. Where it crosses the view's
// edge, the crossing is found to a small fraction of a step, which a narrow
// field of view of a few steps needs to show the line to its end.
template <class Direction>
GridLine camera_line(const vantro_context *ctx, const char *kind, float value, int n, Direction direction,
                     double width, double height)
{
    auto at = [&](double t, Point &p) {
        auto [pan, tilt] = direction(t);
        return project(ctx, pan, tilt, width, height, p);
    };
    GridLine line{kind, value, {{}}};
    bool was_in = false;
    for (int i = -n; i <= n; ++i) {
        Point p;
        const bool in = at(i, p);
        if (i > -n && in != was_in) {
            double a = i - 1, b = i;  // a on the side of was_in
            for (int k = 0; k < 20; ++k) {
                Point q;
                (at((a + b) / 2, q) == was_in ? a : b) = (a + b) / 2;
            }
            Point edge;
            at(was_in ? a : b, edge);
            line.pieces.back().push_back(edge);
            if (was_in)
                line.pieces.emplace_back();
        }
        if (in)
            line.pieces.back().push_back(p);
        was_in = in;
    }
    return line;
}

// The grid of the model set in the context: tilt lines (constant tilt, pan
// running), then pan lines (constant pan, tilt running), in half degrees.
std::vector<GridLine> camera_lines(const vantro_context *ctx, float step, double width, double height)
{
    float cam_pan = 0, cam_tilt = 0;
    vantro_get_pantilt_f(ctx, &cam_pan, &cam_tilt);
    std::vector<GridLine> lines;
    for (float tilt : grid_values(step, 90.0f, false))
        if (std::fabs(tilt) < 90.0f)
            lines.push_back(camera_line(
                ctx, "tilt", tilt, 360, [&](double t) { return std::pair{cam_pan + static_cast<float>(t * 0.5), tilt}; },
                width, height));
    for (float pan : grid_values(step, 180.0f, true))
        lines.push_back(camera_line(
            ctx, "pan", pan, 180, [&](double t) { return std::pair{pan, static_cast<float>(t * 0.5)}; }, width, height));
    return lines;
}

std::string camera_title(const vantro_context *ctx)
{
    int w = 0, h = 0;
    float pan = 0, tilt = 0, hfov = 0, vfov = 0;
    vantro_get_pic_dim(ctx, &w, &h);
    vantro_get_pantilt_f(ctx, &pan, &tilt);
    vantro_get_horiz_fov_f(ctx, &hfov);
    vantro_get_vert_fov_f(ctx, &vfov);
    return "vantro plot: camera pan " + format_float(pan) + ", tilt " + format_float(tilt) + ", fov " +
           format_float(hfov) + " x " + format_float(vfov) + ", " + std::to_string(w) + "x" + std::to_string(h) +
           " pixels, rotation " + std::to_string(ctx->pic_rot);
}

std::vector<Mark> camera_marks(const vantro_context *ctx, const std::vector<std::pair<float, float>> &marks)
{
    std::vector<Mark> out;
    for (const auto &[pan, tilt] : marks) {
        int px = 0, py = 0;
        float off = vantro_to_pixel_f2(ctx, &px, &py, pan, tilt);
        out.push_back({pan, tilt, px, py, off > 90, " data-off-axis=\"" + format_float(off) + "\""});
    }
    return out;
}

// The picture's centre lines.
std::string centre_lines(const Frame &frame)
{
    const double f = frame.font, w = frame.picture.x1, h = frame.picture.y1;
    return "<g class=\"axes\" stroke=\"#888\" stroke-dasharray=\"" + svg::num(f / 2) + "\" stroke-width=\"" +
           svg::num(f / 30) + "\">\n<line x1=\"0\" y1=\"" + svg::num(h / 2) + "\" x2=\"" + svg::num(w) +
           "\" y2=\"" + svg::num(h / 2) + "\"/>\n<line x1=\"" + svg::num(w / 2) + "\" y1=\"0\" x2=\"" +
           svg::num(w / 2) + "\" y2=\"" + svg::num(h) + "\"/>\n</g>\n";
}

}  // namespace

std::string camera_plot(vantro_context *ctx, const std::vector<int> &models, float step,
                        const std::vector<std::pair<float, float>> &marks, const Background *background)
{
    int w = 0, h = 0;
    vantro_get_pic_dim(ctx, &w, &h);
    const double f = frame_font(w, h);
    const Box picture{0, 0, static_cast<double>(w), static_cast<double>(h)};
    Layout layout(f * 0.15);
    FrameContents contents;
    contents.width = w;
    contents.height = h;
    contents.title = camera_title(ctx);
    contents.background = background;
    contents.caption = {"pan grows to the right, tilt upwards; pixel origin top-left"};
    if (background)
        contents.caption.push_back(background_caption(background, w, h));
    const std::string mark_svg = mark_group(camera_marks(ctx, marks), f, picture, layout, contents.caption);
    const bool tagged = models.size() > 1;
    for (int m : models)
        contents.legend.push_back({std::string(model_name(m)) + (tagged ? std::string(" (") + model_style(m).tag + ")" : ""),
                               model_style(m).colour, dash_pattern(model_style(m), f)});
    const Frame frame = build_frame(contents, layout);

    std::string lines, labels;
    const int model_before = vantro_context_get_projection_type(ctx);
    for (size_t k = 0; k < models.size(); ++k) {
        const ModelStyle &s = model_style(models[k]);
        vantro_set_projection_type(ctx, models[k]);
        const std::vector<GridLine> grid = camera_lines(ctx, step, w, h);
        const std::string which = std::string("data-model=\"") + model_name(models[k]) + "\"";
        const std::string dash = dash_pattern(s, f);
        lines += line_group(grid, which + " stroke=\"" + s.colour + "\" stroke-width=\"" + svg::num(f / 14) + "\"" +
                                      (dash.empty() ? "" : " stroke-dasharray=\"" + dash + "\""));
        // Each model prefers its own stretch of the lines, so that the labels
        // of the models stand apart.
        labels += label_group(grid, which + " fill=\"" + s.colour + "\"", tagged ? s.tag : "",
                              {(k + 0.5) / models.size(), 0.5}, frame, layout);
    }
    vantro_set_projection_type(ctx, model_before);
    return frame.head + centre_lines(frame) + lines + labels + mark_svg + frame.tail;
}

// --- the overview lens's picture ---------------------------------------------------

namespace {

Point ovra_pixel(const vantro_ovra_context *o, const vantro_context *ctx, float pan, float tilt)
{
    int px = 0, py = 0;
    vantro_ovra_to_pixel_f(o, ctx, &px, &py, pan, tilt);
    return {static_cast<double>(px), static_cast<double>(py)};
}

// The circles of constant tilt from the axis to the rim, and the rays of
// constant pan from the axis outwards.
std::pair<std::vector<GridLine>, std::vector<GridLine>> overview_lines(const vantro_ovra_context *o,
                                                                       const vantro_context *ctx, float step)
{
    const float axis_pan = o->ovra_center_pan, axis_tilt = o->ovra_center_tilt, field = o->field_angle;
    std::vector<GridLine> circles, rays;
    for (int k = static_cast<int>(std::floor(axis_tilt / step)) + 1; k * step <= axis_tilt + field; ++k) {
        GridLine l{"tilt", k * step, {{}}};
        for (int i = -360; i <= 360; ++i)
            l.pieces.back().push_back(ovra_pixel(o, ctx, axis_pan + i * 0.5f, k * step));
        circles.push_back(l);
    }
    for (float pan : grid_values(step, 180.0f, true)) {
        GridLine l{"pan", pan, {{}}};
        for (int i = 0; i <= 400; ++i)
            l.pieces.back().push_back(ovra_pixel(o, ctx, pan, axis_tilt + field * (i / 400.0f)));
        rays.push_back(l);
    }
    return {circles, rays};
}

std::string overview_title(const vantro_ovra_context *o, int w, int h)
{
    return "vantro plot --overview: lens circle at (" + svg::num(w * o->center_x) + ", " +
           svg::num(h * o->center_y) + "), radius " + svg::num(w * o->radius_x) + " pixels = " +
           format_float(o->field_angle) + " degrees from the axis at pan " + format_float(o->ovra_center_pan) +
           ", tilt " + format_float(o->ovra_center_tilt) + "; " + std::to_string(w) + "x" + std::to_string(h) +
           " pixels";
}

}  // namespace

std::string overview_plot(const vantro_ovra_context *o, const vantro_context *ctx, float step,
                          const std::vector<std::pair<float, float>> &marks, const Background *background)
{
    int w = 0, h = 0;
    vantro_get_pic_dim(ctx, &w, &h);
    const double f = frame_font(w, h), stroke = f / 10;
    const double cx = static_cast<double>(w) * o->center_x, cy = static_cast<double>(h) * o->center_y,
                 r = static_cast<double>(w) * o->radius_x;
    Layout layout(f * 0.15);
    FrameContents contents;
    contents.width = w;
    contents.height = h;
    contents.title = overview_title(o, w, h);
    contents.caption = {"lines of constant PTZ pan and tilt; pixel origin top-left"};
    if (background)
        contents.caption.push_back(background_caption(background, w, h));
    contents.background = background;
    contents.extent = {cx - r - stroke, cy - r - stroke, cx + r + stroke, cy + r + stroke};
    std::vector<Mark> placed;
    for (const auto &[pan, tilt] : marks) {
        Point p = ovra_pixel(o, ctx, pan, tilt);
        placed.push_back({pan, tilt, static_cast<int>(p.x), static_cast<int>(p.y), false, ""});
    }
    const std::string mark_svg = mark_group(placed, f, {0, 0, double(w), double(h)}, layout, contents.caption);
    const Frame frame = build_frame(contents, layout);

    auto [circles, rays] = overview_lines(o, ctx, step);
    std::vector<GridLine> all = circles;
    all.insert(all.end(), rays.begin(), rays.end());
    const std::string model = "data-model=\"overview\"";
    // The pan lines are labelled first, near the rim, in the outer half where
    // they stand apart; then the tilt circles, near the axis's pan.
    const std::string ray_labels = label_group(rays, model + " fill=\"#9467bd\"", "", {0.9, 0.4}, frame, layout);
    const std::string circle_labels =
        label_group(circles, model + " fill=\"#9467bd\"", "", {0.5, 0.5}, frame, layout);
    return frame.head + "<circle class=\"lens-circle\" cx=\"" + svg::num(cx) + "\" cy=\"" + svg::num(cy) +
           "\" r=\"" + svg::num(r) + "\" fill=\"none\" stroke=\"black\" stroke-width=\"" + svg::num(2 * stroke) +
           "\"/>\n" + line_group(all, model + " stroke=\"#9467bd\" stroke-width=\"" + svg::num(f / 14) + "\"") +
           ray_labels + circle_labels + mark_svg + frame.tail;
}

void write_plot(Io &io, const std::string &output, const std::string &svg_text)
{
    if (output.empty() || output == "-") {
        io.out << svg_text;
        return;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> f(std::fopen(output.c_str(), "wb"), std::fclose);
    if (!f)
        throw Failure("cannot write " + output + ": " + std::strerror(errno));
    errno = 0;
    const bool written = std::fwrite(svg_text.data(), 1, svg_text.size(), f.get()) == svg_text.size();
    const int error = errno;
    if (std::fclose(f.release()) != 0 || !written) {
        const int reason = error != 0 ? error : errno;
        throw Failure("cannot write " + output + (reason != 0 ? std::string(": ") + std::strerror(reason) : ""));
    }
}

std::vector<std::pair<float, float>> parse_marks(const std::vector<std::string> &marks)
{
    std::vector<std::pair<float, float>> out;
    for (const auto &m : marks) {
        size_t c = m.find(',');
        if (c == std::string::npos)
            throw BadInput("--mark: '" + m + "' is not PAN,TILT");
        out.emplace_back(parse_float("--mark pan", m.substr(0, c)), parse_float("--mark tilt", m.substr(c + 1)));
    }
    return out;
}

float parse_step(const std::string &text)
{
    float step = parse_float("--step", text);
    if (!(step >= 1.0f && step <= 90.0f))
        throw BadInput("--step: " + text + " is not between 1 and 90 degrees");
    return step;
}

namespace {

// The picture size: --size, or else the background's own.
std::string picture_size(const PlotFlags &flags, const Background *background)
{
    if (!flags.camera.size.empty())
        return flags.camera.size;
    if (!background)
        throw BadInput("--size is required (or --background FILE)");
    return std::to_string(background->width) + "x" + std::to_string(background->height);
}

int run_plot(Io &io, const PlotFlags &flags)
{
    float step = parse_step(flags.step);
    auto marks = parse_marks(flags.marks);
    std::optional<Background> background;
    if (!flags.background.empty())
        background = read_background(flags.background);
    const Background *under = background ? &*background : nullptr;
    if (flags.overview) {
        OvraPtr o = make_ovra(flags.lens);
        CameraFlags camera;
        camera.size = picture_size(flags, under);
        ContextPtr ctx = make_context(camera);
        write_plot(io, flags.output, overview_plot(o.get(), ctx.get(), step, marks, under));
        return status_ok;
    }
    if (flags.camera.hfov.empty())
        throw BadInput("--hfov is required (or --overview)");
    std::vector<int> models = every_model();
    if (!flags.camera.model.empty() && flags.camera.model != "all")
        models = {parse_model(flags.camera.model)};
    CameraFlags camera = flags.camera;
    camera.size = picture_size(flags, under);
    camera.model.clear();
    camera.fixed = false;
    ContextPtr ctx = make_context(camera);
    write_plot(io, flags.output, camera_plot(ctx.get(), models, step, marks, under));
    return status_ok;
}

}  // namespace

void add_plot_command(Tool &tool, CLI::App &app)
{
    auto flags = std::make_shared<PlotFlags>();
    CLI::App *c = add_command(app, 
        "plot",
        "Write an SVG picture of the geometry. It draws the grid of pan and tilt lines as they land "
        "in the picture of the camera described by the flags, for one model or all three (--model all, "
        "the default), with the picture's centre lines, pixel scales and labels in degrees; with "
        "--overview the overview lens's circle and its lines of constant PTZ pan and tilt instead "
        "(--hfov is needed without --overview). --background puts a camera frame under the grid, "
        "to check the model and the fields of view against a real picture");
    c->group("Pictures");
    add_camera_flags(c, flags->camera, camera_direction | camera_fov_optional | camera_picture_optional | camera_rotation);
    c->get_option("--size")->required(false)->description(
        "Picture size in pixels, WxH (default: the --background's)");
    c->add_option("--model", flags->camera.model,
                  model_names_text(", ") + " (or " + model_codes_text() + "), or all (default)")
        ->type_name("MODEL")
        ->group("Camera");
    c->add_option("--step", flags->step, "Grid spacing in degrees, 1 to 90 (default 10)")->type_name("DEG");
    c->add_option("--mark", flags->marks, "Mark a direction PAN,TILT with a dot at its pixel (repeatable)")
        ->type_name("PAN,TILT");
    c->add_option("--background", flags->background,
                  "A camera frame, PNG or JPEG, under the grid")
        ->type_name("FILE");
    c->add_option("-o,--output", flags->output, "Write the SVG to this file (default: standard output)")->type_name("FILE");
    c->add_flag("--overview", flags->overview, "Draw the overview lens's picture (the lens flags below apply)");
    add_ovra_flags(c, flags->lens);
    c->callback([&tool, flags] {
        tool.action = [&tool, flags]() -> int {
            return reporting_errors(tool.io.err, "vantro plot", [&] { return run_plot(tool.io, *flags); });
        };
    });
}

}  // namespace vantro::tool
