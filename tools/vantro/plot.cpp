// vantro plot: an SVG picture of the geometry, a grid of pan/tilt lines as
// they land in the picture.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>

#include "ovra.h"
#include "plot.h"
#include "tool.h"

namespace vantro::tool {

namespace svg {

std::string num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s(buf);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string escape(const std::string &t)
{
    std::string o;
    for (char c : t) {
        switch (c) {
        case '<': o += "&lt;"; break;
        case '>': o += "&gt;"; break;
        case '&': o += "&amp;"; break;
        case '"': o += "&quot;"; break;
        default: o += c;
        }
    }
    return o;
}

std::string begin(double width, double height, double margin, const std::string &title)
{
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << num(width + 2 * margin) << "\" height=\""
      << num(height + 3 * margin) << "\" viewBox=\"" << num(-margin) << " " << num(-2 * margin) << " "
      << num(width + 2 * margin) << " " << num(height + 3 * margin) << "\" font-family=\"sans-serif\">\n"
      << "<title>" << escape(title) << "</title>\n"
      << "<text x=\"0\" y=\"" << num(-margin) << "\" font-size=\"" << num(margin * 0.45) << "\">" << escape(title)
      << "</text>\n";
    return o.str();
}

std::string polyline(const std::vector<Point> &pts, const std::string &attributes)
{
    std::string o = "<polyline " + attributes + " points=\"";
    for (size_t k = 0; k < pts.size(); ++k)
        o += (k ? " " : "") + num(pts[k].x) + "," + num(pts[k].y);
    return o + "\"/>\n";
}

}  // namespace svg

namespace {

const char *model_colour(int model)
{
    switch (model) {
    case 0: return "#d62728";
    case 1: return "#2ca02c";
    default: return "#1f77b4";
    }
}

std::string degrees(double v) { return svg::num(v) + "\u00b0"; }

struct PlotFlags {
    CameraFlags camera;
    std::string step = "10";
    std::string output;
    std::vector<std::string> marks;
    bool overview = false;
    OvraFlags lens;
};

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

// The grid of one model: pan lines (constant pan, tilt running) and tilt
// lines (constant tilt, pan running), each split where it leaves the view.
std::string model_grid(vantro_context *ctx, int model, float step, double width, double height, double font)
{
    vantro_set_projection_type(ctx, model);
    float cam_pan = 0, cam_tilt = 0;
    vantro_get_pantilt_f(ctx, &cam_pan, &cam_tilt);
    std::ostringstream o;
    o << "<g class=\"model\" data-model=\"" << model_name(model) << "\" stroke=\"" << model_colour(model)
      << "\" fill=\"none\" stroke-width=\"" << svg::num(width / 800) << "\" clip-path=\"url(#picture)\">\n";
    auto emit = [&](const char *cls, const char *key, float value, const std::vector<Point> &pts) {
        if (pts.size() >= 2)
            o << svg::polyline(pts, std::string("class=\"") + cls + "\" data-" + key + "=\"" + format_float(value) + "\"");
    };
    std::ostringstream labels;
    labels << "<g class=\"labels\" data-model=\"" << model_name(model) << "\" fill=\"" << model_colour(model)
           << "\" font-size=\"" << svg::num(font) << "\">\n";
    int k0 = static_cast<int>(std::ceil(-180.0f / step)), k1 = static_cast<int>(std::floor(180.0f / step));
    for (int k = k0; k <= k1; ++k) {
        float pan = k * step;
        if (pan <= -180.0f)
            continue;
        std::vector<Point> pts;
        for (int i = -180; i <= 180; ++i) {
            Point p;
            if (project(ctx, pan, i * 0.5f, width, height, p)) {
                pts.push_back(p);
            } else {
                emit("pan", "pan", pan, pts);
                pts.clear();
            }
        }
        emit("pan", "pan", pan, pts);
        Point at;
        if (project(ctx, pan, cam_tilt, width, height, at) && at.x >= 0 && at.x <= width)
            labels << "<text class=\"pan\" x=\"" << svg::num(at.x + font * 0.2) << "\" y=\""
                   << svg::num(at.y + font * 1.1) << "\">" << degrees(pan) << "</text>\n";
    }
    for (int k = static_cast<int>(std::ceil(-90.0f / step)); k <= static_cast<int>(std::floor(90.0f / step)); ++k) {
        float tilt = k * step;
        if (std::fabs(tilt) >= 90.0f)
            continue;
        std::vector<Point> pts;
        for (int i = -360; i <= 360; ++i) {
            Point p;
            if (project(ctx, cam_pan + i * 0.5f, tilt, width, height, p)) {
                pts.push_back(p);
            } else {
                emit("tilt", "tilt", tilt, pts);
                pts.clear();
            }
        }
        emit("tilt", "tilt", tilt, pts);
        Point at;
        if (project(ctx, cam_pan, tilt, width, height, at) && at.y >= 0 && at.y <= height)
            labels << "<text class=\"tilt\" x=\"" << svg::num(at.x + font * 0.2) << "\" y=\""
                   << svg::num(at.y - font * 0.3) << "\">" << degrees(tilt) << "</text>\n";
    }
    o << "</g>\n" << labels.str() << "</g>\n";
    return o.str();
}

}  // namespace

std::string overview_plot(const vantro_ovra_context *o, const vantro_context *ctx, float step,
                          const std::vector<std::pair<float, float>> &marks)
{
    int w = 0, h = 0;
    vantro_get_pic_dim(ctx, &w, &h);
    double width = w, height = h, margin = std::max(width, height) / 20, font = margin * 0.35;
    double cx = width * o->center_x, cy = height * o->center_y, r = width * o->radius_x;
    std::string title = "vantro plot --overview: lens circle at (" + svg::num(cx) + ", " + svg::num(cy) +
                        "), radius " + svg::num(r) + " pixels = " + format_float(o->field_angle) +
                        " degrees from the axis at pan " + format_float(o->ovra_center_pan) + ", tilt " +
                        format_float(o->ovra_center_tilt) + "; " + std::to_string(w) + "x" + std::to_string(h) +
                        " pixels";
    std::ostringstream out;
    out << svg::begin(width, height, margin, title);
    out << "<defs><clipPath id=\"picture\"><rect x=\"0\" y=\"0\" width=\"" << w << "\" height=\"" << h
        << "\"/></clipPath></defs>\n";
    out << "<rect class=\"picture\" x=\"0\" y=\"0\" width=\"" << w << "\" height=\"" << h
        << "\" fill=\"#f8f8f8\" stroke=\"black\" stroke-width=\"" << svg::num(width / 500) << "\"/>\n";
    out << "<circle class=\"lens-circle\" cx=\"" << svg::num(cx) << "\" cy=\"" << svg::num(cy) << "\" r=\""
        << svg::num(r) << "\" fill=\"none\" stroke=\"black\" stroke-width=\"" << svg::num(width / 400) << "\"/>\n";
    out << "<g class=\"axis-labels\" font-size=\"" << svg::num(font) << "\" fill=\"#444\">\n";
    for (int k = 0; k <= 4; ++k) {
        out << "<text x=\"" << svg::num(width * k / 4) << "\" y=\"" << svg::num(height + font * 1.2)
            << "\" text-anchor=\"middle\">x " << w * k / 4 << "</text>\n";
        out << "<text x=\"" << svg::num(-font * 0.3) << "\" y=\"" << svg::num(height * k / 4 + font * 0.35)
            << "\" text-anchor=\"end\">y " << h * k / 4 << "</text>\n";
    }
    out << "<text x=\"" << svg::num(width) << "\" y=\"" << svg::num(height + font * 2.6)
        << "\" text-anchor=\"end\">lines of constant PTZ pan and tilt; pixel origin top-left</text>\n</g>\n";

    auto pixel = [&](float pan, float tilt) {
        int px = 0, py = 0;
        vantro_ovra_to_pixel_f(o, ctx, &px, &py, pan, tilt);
        return Point{static_cast<double>(px), static_cast<double>(py)};
    };
    const float axis_pan = o->ovra_center_pan, axis_tilt = o->ovra_center_tilt, field = o->field_angle;
    out << "<g class=\"model\" data-model=\"overview\" stroke=\"#9467bd\" fill=\"none\" stroke-width=\""
        << svg::num(width / 800) << "\" clip-path=\"url(#picture)\">\n";
    std::ostringstream labels;
    labels << "<g class=\"labels\" data-model=\"overview\" fill=\"#9467bd\" font-size=\"" << svg::num(font)
           << "\">\n";
    int k0 = static_cast<int>(std::ceil(-180.0f / step)), k1 = static_cast<int>(std::floor(180.0f / step));
    for (int k = k0; k <= k1; ++k) {
        float pan = k * step;
        if (pan <= -180.0f)
            continue;
        std::vector<Point> pts;
        for (int i = 0; i <= 400; ++i)
            pts.push_back(pixel(pan, axis_tilt + field * (i / 400.0f)));
        out << svg::polyline(pts, "class=\"pan\" data-pan=\"" + format_float(pan) + "\"");
        Point at = pixel(pan, axis_tilt + field * 0.93f);
        labels << "<text class=\"pan\" x=\"" << svg::num(at.x) << "\" y=\"" << svg::num(at.y)
               << "\" text-anchor=\"middle\">" << degrees(pan) << "</text>\n";
    }
    for (int k = static_cast<int>(std::floor(axis_tilt / step)) + 1; k * step <= axis_tilt + field; ++k) {
        float tilt = k * step;
        std::vector<Point> pts;
        for (int i = -360; i <= 360; ++i)
            pts.push_back(pixel(axis_pan + i * 0.5f, tilt));
        out << svg::polyline(pts, "class=\"tilt\" data-tilt=\"" + format_float(tilt) + "\"");
        Point at = pixel(axis_pan, tilt);
        labels << "<text class=\"tilt\" x=\"" << svg::num(at.x + font * 0.2) << "\" y=\""
               << svg::num(at.y - font * 0.3) << "\">" << degrees(tilt) << "</text>\n";
    }
    out << "</g>\n" << labels.str() << "</g>\n";
    out << "<g class=\"marks\" font-size=\"" << svg::num(font) << "\">\n";
    for (const auto &[mp, mt] : marks) {
        Point p = pixel(mp, mt);
        out << "<circle class=\"mark\" data-pan=\"" << format_float(mp) << "\" data-tilt=\"" << format_float(mt)
            << "\" cx=\"" << svg::num(p.x) << "\" cy=\"" << svg::num(p.y) << "\" r=\"" << svg::num(font * 0.3)
            << "\" fill=\"black\"/>\n<text x=\"" << svg::num(p.x + font * 0.4) << "\" y=\""
            << svg::num(p.y - font * 0.4) << "\">(" << format_float(mp) << ", " << format_float(mt) << ")</text>\n";
    }
    out << "</g>\n</svg>\n";
    return out.str();
}

std::string camera_plot(vantro_context *ctx, const std::vector<int> &models, float step,
                        const std::vector<std::pair<float, float>> &marks)
{
    int w = 0, h = 0;
    vantro_get_pic_dim(ctx, &w, &h);
    float pan = 0, tilt = 0, hfov = 0, vfov = 0;
    vantro_get_pantilt_f(ctx, &pan, &tilt);
    vantro_get_horiz_fov_f(ctx, &hfov);
    vantro_get_vert_fov_f(ctx, &vfov);
    double width = w, height = h, margin = std::max(width, height) / 20, font = margin * 0.35;
    std::string title = "vantro plot: camera pan " + format_float(pan) + ", tilt " + format_float(tilt) +
                        ", fov " + format_float(hfov) + " x " + format_float(vfov) + ", " + std::to_string(w) +
                        "x" + std::to_string(h) + " pixels, rotation " + std::to_string(ctx->pic_rot);
    std::ostringstream o;
    o << svg::begin(width, height, margin, title);
    o << "<defs><clipPath id=\"picture\"><rect x=\"0\" y=\"0\" width=\"" << w << "\" height=\"" << h
      << "\"/></clipPath></defs>\n";
    o << "<rect class=\"picture\" x=\"0\" y=\"0\" width=\"" << w << "\" height=\"" << h
      << "\" fill=\"#f8f8f8\" stroke=\"black\" stroke-width=\"" << svg::num(width / 500) << "\"/>\n";
    // Axes: the picture's centre lines, with the pixel scale along the edges.
    o << "<g class=\"axes\" stroke=\"#888\" stroke-dasharray=\"" << svg::num(font / 2) << "\" stroke-width=\""
      << svg::num(width / 1000) << "\">\n"
      << "<line x1=\"0\" y1=\"" << svg::num(height / 2) << "\" x2=\"" << w << "\" y2=\"" << svg::num(height / 2)
      << "\"/>\n<line x1=\"" << svg::num(width / 2) << "\" y1=\"0\" x2=\"" << svg::num(width / 2) << "\" y2=\"" << h
      << "\"/>\n</g>\n";
    o << "<g class=\"axis-labels\" font-size=\"" << svg::num(font) << "\" fill=\"#444\">\n";
    for (int k = 0; k <= 4; ++k) {
        o << "<text x=\"" << svg::num(width * k / 4) << "\" y=\"" << svg::num(height + font * 1.2)
          << "\" text-anchor=\"middle\">x " << w * k / 4 << "</text>\n";
        o << "<text x=\"" << svg::num(-font * 0.3) << "\" y=\"" << svg::num(height * k / 4 + font * 0.35)
          << "\" text-anchor=\"end\">y " << h * k / 4 << "</text>\n";
    }
    o << "<text x=\"" << svg::num(width) << "\" y=\"" << svg::num(height + font * 2.6)
      << "\" text-anchor=\"end\">pan grows to the right, tilt upwards; pixel origin top-left</text>\n</g>\n";
    int model_before = vantro_context_get_projection_type(ctx);
    for (int m : models)
        o << model_grid(ctx, m, step, width, height, font);
    vantro_set_projection_type(ctx, model_before);
    // Legend.
    o << "<g class=\"legend\" font-size=\"" << svg::num(font) << "\">\n";
    for (size_t k = 0; k < models.size(); ++k)
        o << "<text x=\"" << svg::num(font * 12 * k) << "\" y=\"" << svg::num(-margin * 0.3) << "\" fill=\""
          << model_colour(models[k]) << "\">" << model_name(models[k]) << "</text>\n";
    o << "</g>\n";
    // Marked directions, placed by the pixel conversion of the library.
    o << "<g class=\"marks\" font-size=\"" << svg::num(font) << "\">\n";
    for (const auto &[mp, mt] : marks) {
        int px = 0, py = 0;
        float off = vantro_to_pixel_f2(ctx, &px, &py, mp, mt);
        o << "<circle class=\"mark\" data-pan=\"" << format_float(mp) << "\" data-tilt=\"" << format_float(mt)
          << "\" data-off-axis=\"" << format_float(off) << "\" cx=\"" << px << "\" cy=\"" << py << "\" r=\""
          << svg::num(font * 0.3) << "\" fill=\"black\"/>\n"
          << "<text x=\"" << svg::num(px + font * 0.4) << "\" y=\"" << svg::num(py - font * 0.4) << "\">("
          << format_float(mp) << ", " << format_float(mt) << ")" << (off > 90 ? " behind" : "") << "</text>\n";
    }
    o << "</g>\n</svg>\n";
    return o.str();
}

void write_plot(Io &io, const std::string &output, const std::string &svg_text)
{
    if (output.empty() || output == "-") {
        io.out << svg_text;
        return;
    }
    std::ofstream f(output, std::ios::binary | std::ios::trunc);
    f << svg_text;
    f.close();
    if (!f)
        throw Failure("cannot write " + output);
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

void add_plot_command(Tool &tool, CLI::App &app)
{
    auto flags = std::make_shared<PlotFlags>();
    CLI::App *c = add_command(app, 
        "plot",
        "Write an SVG picture of the geometry. It draws the grid of pan and tilt lines as they land "
        "in the picture of the camera described by the flags, for one model or all three (--model all, "
        "the default), with the picture's centre lines, pixel scales and labels in degrees; with "
        "--overview the overview lens's circle and its lines of constant PTZ pan and tilt instead "
        "(--hfov is needed without --overview)");
    c->group("Pictures");
    add_camera_flags(c, flags->camera, camera_direction | camera_fov_optional | camera_picture | camera_rotation);
    c->add_option("--model", flags->camera.model,
                  "orthographic, equidistant, rectilinear (or 0, 1, 2), or all (default)")
        ->type_name("MODEL")
        ->group("Camera");
    c->add_option("--step", flags->step, "Grid spacing in degrees, 1 to 90 (default 10)")->type_name("DEG");
    c->add_option("--mark", flags->marks, "Mark a direction PAN,TILT with a dot at its pixel (repeatable)")
        ->type_name("PAN,TILT");
    c->add_option("-o,--output", flags->output, "Write the SVG to this file (default: standard output)")->type_name("FILE");
    c->add_flag("--overview", flags->overview, "Draw the overview lens's picture (the lens flags below apply)");
    add_ovra_flags(c, flags->lens);
    c->callback([&tool, flags] {
        tool.action = [&tool, flags]() -> int {
            return reporting_errors(tool.io.err, "vantro plot", [&] {
                float step = parse_step(flags->step);
                auto marks = parse_marks(flags->marks);
                if (flags->overview) {
                    OvraPtr o = make_ovra(flags->lens);
                    CameraFlags camera;
                    camera.size = flags->camera.size;
                    ContextPtr ctx = make_context(camera);
                    write_plot(tool.io, flags->output, overview_plot(o.get(), ctx.get(), step, marks));
                    return status_ok;
                }
                if (flags->camera.hfov.empty())
                    throw BadInput("--hfov is required (or --overview)");
                std::vector<int> models = {0, 1, 2};
                if (!flags->camera.model.empty() && flags->camera.model != "all")
                    models = {parse_model(flags->camera.model)};
                CameraFlags camera = flags->camera;
                camera.model.clear();
                camera.fixed = false;
                ContextPtr ctx = make_context(camera);
                write_plot(tool.io, flags->output, camera_plot(ctx.get(), models, step, marks));
                return status_ok;
            });
        };
    });
}

}  // namespace vantro::tool
