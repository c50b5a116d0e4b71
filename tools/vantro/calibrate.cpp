// vantro calibrate: the misalignment table (and the fields of view) fitted to
// an installer's observations, and the calibration file that gives them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

#include <CLI/CLI.hpp>

#include "calibration.h"
#include "files/paths.h"
#include "plot.h"
#include "stream.h"
#include "tool.h"

namespace vantro::tool {

namespace {

namespace cal = vantro::calibration;

// Holds the command line as typed. The numeric flags stay text so that empty can mean "not given",
// and calibrate parses them itself, which lets a bad value be reported under the name of its flag.
struct CalibrateFlags {
    CameraFlags camera;
    std::string steps;
    bool fit_fov = false;
    std::string relative_to;
    bool write = false;
    bool json = false;
    std::string plot;
    std::string max_iterations;
    std::string observations;
};

// Shown in the command's help. As a sign check: with a mech item of 0 and an optical item of -12,
// the table's offset is 0/2 - (-12) = 12 steps, which is why the file holds each fitted offset
// negated.
const char convention[] =
    "The convention: at zoom Z the picture centre looks along the motor direction compensated with flag 1 "
    "(vantro_compensate_misalignment_offset_f(ctx, Z, 1, pan, tilt, ...), vantro misalignment compensate "
    "without --undo) by that zoom's offsets; a table entry's offsets are mech/2 - opt in motor steps. A "
    "firmware that calls the compensation the other way round needs the offsets negated.";

// Strips blanks from both ends, and the '\r' that getline leaves on lines of a file with CRLF
// endings, which would otherwise stick to the last column's name and values.
std::string trim(const std::string &s)
{
    const size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    // The test for npos has to come before substr, which throws when its start is past the end.
    // For "  ab " a is 2 and b is 3, so two characters are kept; an all-blank string gives "".
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

void parse_steps(const std::string &text, cal::Options &o)
{
    // Splits at the first comma, so whatever follows it, further commas included, goes to
    // parse_int as the tilt part.
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        throw BadInput("--steps: '" + text + "' is not PAN,TILT (motor steps of a full pan and tilt turn)");
    const int pan = parse_int("--steps pan", trim(text.substr(0, comma)));
    const int tilt = parse_int("--steps tilt", trim(text.substr(comma + 1)));
    // Checked while the values are still signed: after the cast to uint32_t a -1 would be
    // 4294967295 and pass as a huge positive step count.
    if (pan <= 0 || tilt <= 0)
        throw BadInput("--steps: '" + text + "': the steps of a full turn are positive");
    o.pan_steps = static_cast<uint32_t>(pan);
    o.tilt_steps = static_cast<uint32_t>(tilt);
}

// The observations: a CSV file with a header row naming the columns zoom,
// pan, tilt, x, y and, optionally, landmark, hfov and vfov (other columns are
// carried by nobody and ignored). Blank lines and lines starting with '#'
// are skipped.
std::vector<cal::Observation> read_observations(Io &io, const std::string &name)
{
    // Declared out here and not inside the if, because `in` points to it for the rest of the
    // function. With the name "-" it stays unopened and `in` remains the tool's standard input.
    std::ifstream file;
    std::istream *in = &io.in;
    if (name != "-") {
        file.open(name);
        if (!file)
            throw BadInput("cannot read " + name + ": " + std::strerror(errno));
        in = &file;
    }
    // The order of these two lists is the index used with column, value and what below: 0 to 4 are
    // zoom to y, 5 is landmark, 6 is hfov and 7 is vfov. Moving or inserting a name means changing
    // those numbers too.
    const std::vector<std::string> required = {"zoom", "pan", "tilt", "x", "y"};
    const std::vector<std::string> optional = {"landmark", "hfov", "vfov"};
    // Also tells whether the header has been read: it is empty until then and holds eight entries
    // afterwards.
    std::vector<long> column;  // of each required then optional name, -1 if absent
    std::vector<cal::Observation> rows;
    size_t fields_in_header = 0;
    std::string line;
    // Counts every physical line from 1, skipped ones included, so the number in an error or in
    // the set-aside list is the one an editor shows.
    for (long number = 1; std::getline(*in, line); ++number) {
        const std::string content = trim(line);
        if (content.empty() || content[0] == '#')
            continue;
        const std::string where = name + ":" + std::to_string(number);
        std::vector<std::string> fields;
        // csv_fields sees a single line and not where it came from, so its error is caught and
        // thrown again with the file and line in front.
        try {
            fields = csv_fields(line);
        } catch (const BadInput &e) {
            throw BadInput(where + ": " + e.what());
        }
        // Lets a header written as "zoom, pan, tilt" match the names, which are compared exactly.
        for (auto &f : fields)
            f = trim(f);
        // The first line that is neither blank nor a comment is taken as the header. For example
        // "pan,tilt,zoom,x,y" gives column = 2, 0, 1, 3, 4, -1, -1, -1, so the columns may stand
        // in any order.
        if (column.empty()) {
            fields_in_header = fields.size();
            for (const auto *names : {&required, &optional})
                for (const std::string &n : *names) {
                    // If a name appears twice in the header, find stops at the first and the later
                    // column is ignored.
                    auto at = std::find(fields.begin(), fields.end(), n);
                    if (at == fields.end() && names == &required)
                        throw BadInput(where + ": the header has no column '" + n +
                                       "' (the columns are zoom, pan, tilt, x, y and optionally landmark, hfov, "
                                       "vfov)");
                    column.push_back(at == fields.end() ? -1 : at - fields.begin());
                }
            continue;
        }
        // This check is what keeps value() in range: each index in column is below the header's
        // field count, so a row of the same length has a field there.
        if (fields.size() != fields_in_header)
            throw BadInput(where + ": " + std::to_string(fields.size()) + " columns, the header has " +
                           std::to_string(fields_in_header));
        // Only for a column that is present. An absent one holds -1, which the cast would turn
        // into an index far out of range, so the optional columns are tested before each use.
        auto value = [&](size_t k) -> const std::string & { return fields[static_cast<size_t>(column[k])]; };
        // Names the column for an error message, going on from the required names to the optional
        // ones: k = 6 is optional[6 - 5], which is hfov.
        auto what = [&](size_t k) {
            const std::string &n = k < required.size() ? required[k] : optional[k - required.size()];
            return where + ": column " + n;
        };
        cal::Observation o;
        // Kept so that results can be traced back to the input: the report, the JSON rows and the
        // set-aside list refer to rows by this number.
        o.line = number;
        o.zoom = parse_float(what(0), value(0));
        o.pan_deg = parse_float(what(1), value(1));
        o.tilt_deg = parse_float(what(2), value(2));
        o.x_px = parse_float(what(3), value(3));
        o.y_px = parse_float(what(4), value(4));
        // Without a landmark column the field keeps the default of Observation. With one, the text
        // goes to parse_int even when it is empty, unlike the fields of view below.
        if (column[5] >= 0)
            o.landmark = parse_int(what(5), value(5));
        // An empty field of view is one not given.
        if (column[6] >= 0 && !value(6).empty())
            o.hfov_deg = parse_float(what(6), value(6));
        if (column[7] >= 0 && !value(7).empty())
            o.vfov_deg = parse_float(what(7), value(7));
        rows.push_back(o);
    }
    // getline ends the loop both at the end of the input and on a read error. Only bad() tells
    // them apart, and without it a partly read file would be fitted as if it were complete.
    if (in->bad())
        throw BadInput("cannot read " + name);
    // Reached for input that is empty or holds only comments. A header with no rows under it
    // passes and returns an empty vector, which is left to cal::fit to judge.
    if (column.empty())
        throw BadInput(name + ": no header row (zoom, pan, tilt, x, y, ...)");
    return rows;
}

std::string fixed(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s(buf);
    // Drops the minus sign of a number that rounds to zero: -0.001 with 2 decimals prints as
    // "-0.00", has no character outside "-0.", and becomes "0.00". -0.01 contains a 1 and keeps
    // its sign. The comparison yields 0 or 1, used as the start of substr.
    return s == "-0" || s.find_first_not_of("-0.") == std::string::npos ? s.substr(s[0] == '-') : s;
}

// Ten significant digits, for the JSON report, where a program may go on calculating; fixed() is
// for the lines people read.
std::string full(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// Turns 3 and 7 into "3, 7", and an empty list into "", which print_report avoids by writing
// "none" itself.
std::string joined_lines(const std::vector<long> &lines)
{
    std::string s;
    for (long l : lines)
        s += (s.empty() ? "" : ", ") + std::to_string(l);
    return s;
}

// Writes to the error stream, so standard output carries nothing but the calibration file's text
// and can be redirected straight into a file.
void print_report(Io &io, const std::string &where, const cal::Result &r)
{
    std::ostream &e = io.err;
    e << where << ": " << r.zooms.size() << " zoom" << (r.zooms.size() == 1 ? "" : "s") << ", " << r.landmarks.size()
      << " landmark" << (r.landmarks.size() == 1 ? "" : "s") << ", " << r.rows.size() << " rows, "
      << r.set_aside.size() << " set aside\n";
    for (const cal::ZoomResult &z : r.zooms) {
        const std::string zoom = "zoom " + format_float(z.zoom);
        // A pinned zoom defines the zero the others are measured from, so there is no deviation or
        // step count to show. For the others the fitted steps stand next to the whole steps
        // written, which makes the rounding visible.
        if (z.pinned)
            e << "  " << zoom << ": offsets 0 (--relative-to)\n";
        else
            e << "  " << zoom << ": pan offset " << fixed(z.pan_offset_deg, 4) << " deg +- "
              << fixed(z.pan_sd_deg, 4) << " (" << fixed(z.pan_offset_steps, 2) << " steps, file "
              << z.pan_steps_written << " = " << format_float(z.pan_written_deg) << " deg), tilt offset "
              << fixed(z.tilt_offset_deg, 4) << " deg +- " << fixed(z.tilt_sd_deg, 4) << " ("
              << fixed(z.tilt_offset_steps, 2) << " steps, file " << z.tilt_steps_written << " = "
              << format_float(z.tilt_written_deg) << " deg)\n";
        // A NaN vertical field of view marks one not given and not fitted, printed as "derived".
        // The deviations appear only when the fields of view were part of the fit.
        e << "  " << zoom << ": hfov " << fixed(z.hfov_deg, 4) << (z.fov_fitted ? " +- " + fixed(z.hfov_sd_deg, 4) : "")
          << ", vfov " << (std::isnan(z.vfov_deg) ? std::string("derived") : fixed(z.vfov_deg, 4))
          << (z.fov_fitted ? " +- " + fixed(z.vfov_sd_deg, 4) : "") << (z.fov_fitted ? " deg (fitted)" : " deg")
          << "; residuals rms " << fixed(z.rms_px, 2) << " px, largest " << fixed(z.max_px, 2) << " px, "
          << z.rows << " rows\n";
        // Gives a scale for judging the residuals, since the file can hold only whole steps. With
        // 36000 steps to a turn a step is 360/36000 = 0.01 degrees, so half a step is 0.005
        // degrees; the pixel figure says what that means in the picture at this zoom.
        e << "  " << zoom << ": half a motor step is " << fixed(z.half_pan_step_deg, 4) << " deg = "
          << fixed(z.half_pan_step_px, 2) << " px in pan, " << fixed(z.half_tilt_step_deg, 4) << " deg = "
          << fixed(z.half_tilt_step_px, 2) << " px in tilt\n";
    }
    for (const cal::LandmarkResult &l : r.landmarks)
        e << "  landmark " << l.landmark << ": pan " << fixed(l.pan_deg, 4) << ", tilt " << fixed(l.tilt_deg, 4)
          << " deg, " << l.rows << " rows\n";
    e << "  set aside: " << (r.set_aside.empty() ? "none" : (r.set_aside.size() == 1 ? "line " : "lines ") + joined_lines(r.set_aside)) << "\n";
}

// Assembled by hand, which works because the keys are fixed and the values are numbers and
// booleans. The file's text is the one free string, and it goes through json_string.
std::string json_report(const cal::Result &r, const std::string &text)
{
    std::string j = "{\"zooms\": [";
    for (size_t k = 0; k < r.zooms.size(); ++k) {
        const cal::ZoomResult &z = r.zooms[k];
        // The std::string around the separator is needed: without it two character pointers would
        // be added, which does not compile. A NaN vertical field of view becomes null, as JSON has
        // no NaN.
        j += std::string(k ? ", " : "") + "{\"zoom\": " + format_float(z.zoom) + ", \"rows\": " +
             std::to_string(z.rows) + ", \"pinned\": " + (z.pinned ? "true" : "false") +
             ", \"pan_offset\": " + full(z.pan_offset_deg) + ", \"tilt_offset\": " + full(z.tilt_offset_deg) +
             ", \"pan_offset_sd\": " + full(z.pan_sd_deg) + ", \"tilt_offset_sd\": " + full(z.tilt_sd_deg) +
             ", \"pan_offset_steps\": " + full(z.pan_offset_steps) +
             ", \"tilt_offset_steps\": " + full(z.tilt_offset_steps) +
             ", \"pan_steps_written\": " + std::to_string(z.pan_steps_written) +
             ", \"tilt_steps_written\": " + std::to_string(z.tilt_steps_written) +
             ", \"pan_offset_written\": " + format_float(z.pan_written_deg) +
             ", \"tilt_offset_written\": " + format_float(z.tilt_written_deg) +
             ", \"hfov\": " + format_float(z.hfov_deg) +
             ", \"vfov\": " + (std::isnan(z.vfov_deg) ? "null" : format_float(z.vfov_deg)) +
             ", \"fov_fitted\": " + (z.fov_fitted ? "true" : "false") + ", \"hfov_sd\": " + full(z.hfov_sd_deg) +
             ", \"vfov_sd\": " + full(z.vfov_sd_deg) + ", \"rms_px\": " + full(z.rms_px) +
             ", \"max_px\": " + full(z.max_px) + ", \"half_pan_step\": " + full(z.half_pan_step_deg) +
             ", \"half_tilt_step\": " + full(z.half_tilt_step_deg) +
             ", \"half_pan_step_px\": " + full(z.half_pan_step_px) +
             ", \"half_tilt_step_px\": " + full(z.half_tilt_step_px) + "}";
    }
    j += "], \"landmarks\": [";
    for (size_t k = 0; k < r.landmarks.size(); ++k) {
        const cal::LandmarkResult &l = r.landmarks[k];
        j += std::string(k ? ", " : "") + "{\"landmark\": " + std::to_string(l.landmark) +
             ", \"rows\": " + std::to_string(l.rows) + ", \"pan\": " + full(l.pan_deg) +
             ", \"tilt\": " + full(l.tilt_deg) + ", \"pan_sd\": " + full(l.pan_sd_deg) +
             ", \"tilt_sd\": " + full(l.tilt_sd_deg) + "}";
    }
    j += "], \"rows\": [";
    // One entry per observation, including the rows set aside, so a reader can find the residual
    // that got a row excluded.
    for (size_t k = 0; k < r.rows.size(); ++k) {
        const cal::RowResult &w = r.rows[k];
        j += std::string(k ? ", " : "") + "{\"line\": " + std::to_string(w.line) + ", \"residual_x\": " +
             full(w.residual_x_px) + ", \"residual_y\": " + full(w.residual_y_px) +
             ", \"set_aside\": " + (w.set_aside ? "true" : "false") + "}";
    }
    j += "], \"set_aside\": [";
    for (size_t k = 0; k < r.set_aside.size(); ++k)
        j += (k ? ", " : "") + std::to_string(r.set_aside[k]);
    j += "], \"cost\": " + full(r.cost) + ", \"pan_rotation_steps\": " + std::to_string(r.pan_steps) +
         ", \"tilt_rotation_steps\": " + std::to_string(r.tilt_steps) + ", \"text\": " + json_string(text) + "}";
    return j;
}

// The residuals per zoom as arrows from where each landmark was seen to where
// the fit puts it, magnified alike for all zooms; the rows set aside dashed
// and grey, at their true length.
std::string residual_plot(const cal::Camera &camera, const std::vector<cal::Observation> &rows,
                          const cal::Result &r)
{
    static const char *const colours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                          "#8c564b", "#e377c2", "#17becf", "#bcbd22", "#7f7f7f"};
    // Compares floats exactly, so the zoom passed in must be the same value as the one in the
    // result, not a recomputed one. Ten colours are reused in turn, so the eleventh zoom looks
    // like the first; a zoom not found gets the first colour.
    auto colour_of = [&](float zoom) {
        for (size_t k = 0; k < r.zooms.size(); ++k)
            if (r.zooms[k].zoom == zoom)
                return colours[k % (sizeof colours / sizeof *colours)];
        return colours[0];
    };
    // Rows set aside are left out, since a single wild one would otherwise set the scale and
    // shrink the arrows of all the others to dots.
    double largest = 0.0;
    for (const cal::RowResult &w : r.rows)
        if (!w.set_aside)
            largest = std::max(largest, std::hypot(w.residual_x_px, w.residual_y_px));
    // The largest residual kept is drawn a twentieth of the picture long.
    const double wide = std::max(camera.width, camera.height);
    // Rounded down to a whole number so the caption can state it exactly. A 1920 pixel wide
    // picture with a largest residual of 2.5 px gives 96 / 2.5 = 38.4, so 38. Residuals over 96 px
    // would give 0 and are drawn at true length instead, and a perfect fit skips the division by
    // zero.
    const double gain = largest > 0.0 ? std::max(1.0, std::floor(wide / 20.0 / largest)) : 1.0;

    FrameContents contents;
    contents.width = camera.width;
    contents.height = camera.height;
    contents.title = "Residuals of vantro calibrate, per zoom (model minus observed)";
    for (const cal::ZoomResult &z : r.zooms)
        contents.legend.push_back({"zoom " + format_float(z.zoom) + ": rms " + fixed(z.rms_px, 2) + " px",
                                   colour_of(z.zoom), ""});
    if (!r.set_aside.empty())
        contents.legend.push_back({"set aside", "#999999", "4,3"});
    contents.caption.push_back("Arrows from the pixel observed to the pixel the fit gives, magnified " +
                               fixed(gain, 0) + " times; rows set aside at their true length.");
    Layout layout(0.0);
    const Frame frame = build_frame(contents, layout);
    std::ostringstream o;
    o << frame.head << "<g class=\"residuals\" clip-path=\"url(#picture)\" stroke-width=\"" << svg::num(frame.font / 8)
      << "\" fill=\"none\">\n";
    // Pairs the observations with the results by index, which relies on cal::fit returning one row
    // result per observation in the same order.
    for (size_t i = 0; i < rows.size(); ++i) {
        const cal::RowResult &w = r.rows[i];
        const double g = w.set_aside ? 1.0 : gain;
        const Point from{rows[i].x_px, rows[i].y_px};
        // The residual is model minus observed, so with g = 1 the arrow ends exactly at the
        // model's pixel. Observed at x = 100 with a residual of 2 and a gain of 38, it ends at
        // 176.
        const Point to{from.x + g * w.residual_x_px, from.y + g * w.residual_y_px};
        const std::string style = w.set_aside ? "stroke=\"#999999\" stroke-dasharray=\"4,3\""
                                              : std::string("stroke=\"") + colour_of(rows[i].zoom) + "\"";
        // The circle marks the observed end, which is how the direction of a line without an
        // arrowhead can be read.
        o << "<circle cx=\"" << svg::num(from.x) << "\" cy=\"" << svg::num(from.y) << "\" r=\""
          << svg::num(frame.font / 6) << "\" " << style << "/>\n"
          << svg::polyline({from, to}, style);
    }
    o << "</g>\n" << frame.tail;
    return o.str();
}

// Runs in a fixed order: the flags are checked before the observations are read, so a mistyped
// flag fails before standard input is consumed, and printing and plotting come before saving. Bad
// input leaves as an exception for reporting_errors in add_calibrate_command.
int calibrate(Tool &tool, const CalibrateFlags &f, bool root_given)
{
    Io &io = tool.io;
    cal::Options options;
    parse_steps(f.steps, options);
    options.fit_fov = f.fit_fov;
    if (!f.relative_to.empty())
        options.relative_to = parse_float("--relative-to", f.relative_to);
    if (!f.max_iterations.empty()) {
        options.max_iterations = parse_int("--max-iterations", f.max_iterations);
        if (options.max_iterations < 1)
            throw BadInput("--max-iterations: " + f.max_iterations + " is below 1");
    }
    // Refused before any reading or fitting, so that a run that could not save ends at once and
    // prints no result.
    if (f.write && !root_given)
        throw BadInput("--write saves under --root DIR only: on a camera the calibration file belongs to another "
                       "component");

    // The camera flags read and checked as every command reads them.
    ContextPtr ctx = make_context(f.camera);
    cal::Camera camera;
    camera.width = ctx->pic_width;
    camera.height = ctx->pic_height;
    camera.rotation = ctx->pic_rot;
    camera.model = vantro_context_get_projection_type(ctx.get());
    // Copied only when the flag, or a key in the --camera file, gave it. Otherwise the context
    // would hand over a value of its own, and the fit could not tell it from one the user chose.
    if (!f.camera.hfov.empty())
        vantro_get_horiz_fov_f(ctx.get(), &camera.hfov_deg);
    if (!f.camera.vfov.empty())
        vantro_get_vert_fov_f(ctx.get(), &camera.vfov_deg);

    const std::vector<cal::Observation> rows = read_observations(io, f.observations);
    const cal::Outcome out = cal::fit(rows, camera, options);
    // The fit reports failure through its outcome and does not throw, so it is turned into
    // BadInput here and ends the command before anything is printed or saved.
    if (out.problem != cal::Problem::none)
        throw BadInput(out.message);
    // Made once and used for printing, for the JSON object and for saving, so the three cannot
    // differ.
    const std::string text = cal::file_text(out.result);

    if (f.json)
        io.out << json_report(out.result, text) << '\n';
    else {
        // Printed before the save is tried, so the text is still on standard output when saving
        // fails.
        io.out << text;
        print_report(io, tool.where, out.result);
    }
    if (!f.plot.empty())
        write_plot(io, f.plot, residual_plot(camera, rows, out.result));
    if (f.write) {
        const std::string path = paths::misalignment_data.c_str();
        const cal::SaveFailure s = cal::save(text, path);
        // A null step means the save succeeded. Otherwise it names the step that failed, and error
        // is the errno value for it.
        if (s.step != nullptr)
            return report_error(io, tool.where,
                                "cannot save " + path + ": " + s.step + ": " + std::strerror(s.error),
                                status_failure);
        if (!f.json)
            report_note(io, tool.where, "saved " + path);
    }
    return status_ok;
}

}  // namespace

void add_calibrate_command(Tool &tool, CLI::App &app)
{
    // Shared because CLI11 keeps references to these fields and fills them after this function has
    // returned. The copy captured in the callback keeps them alive until the command runs.
    auto f = std::make_shared<CalibrateFlags>();
    CLI::App *root = &app;
    CLI::App *c = add_command(
        tool, app, "calibrate",
        std::string("Fit the misalignment offsets of each zoom (and with --fit-fov its fields of view) to "
                    "observations of distant landmarks, and print the calibration file that gives them "
                    "(prints: the file's text; the report on standard error). ") +
            convention +
            " Rows: zoom, the motor pan and tilt in degrees as the camera reports them, the landmark, and the "
            "pixel where it is seen. Some landmark must be seen from both faces (pan + 180, tilt past the "
            "zenith), unless --relative-to pins a zoom. The file holds whole steps: PTZCAL_MECH_OFFSET 0,0 and "
            "each optical item the negated offset. See docs/calibration.md.",
        [&tool, f, root] {
            // The count of --root is taken when the command runs. Read while the options are being
            // registered it would be 0, as nothing has been parsed yet.
            return reporting_errors(tool.io, tool.where,
                                    [&] { return calibrate(tool, *f, root->count("--root") > 0); });
        });
    c->group("Misalignment compensation");
    // The parts chosen here leave out --pan and --tilt, since each row brings its own, and
    // --fixed, so the context is a float one. The field of view is optional because the hfov and
    // vfov columns can give it.
    add_camera_flags(c, f->camera, camera_fov_optional | camera_picture | camera_rotation | camera_model);
    c->add_option("--steps", f->steps, "Motor steps of a full pan and tilt turn, e.g. 36000,36000 (required)")
        ->type_name("PAN,TILT")
        ->required();
    c->add_flag("--fit-fov", f->fit_fov,
                "Fit the horizontal and vertical field of view of each zoom too (the camera flags or the "
                "hfov, vfov columns, when given, are where the fit starts)");
    c->add_option("--relative-to", f->relative_to,
                  "Pin the offsets of this zoom to 0 and fit the others relative to it (for observations from "
                  "one face only)")
        ->type_name("ZOOM");
    c->add_flag("--write", f->write,
                std::string("Also save the file atomically to ") + paths::misalignment_data.on_camera() +
                    " under --root DIR (required)");
    c->add_flag("--json", f->json, "Print the file's text and the report as one JSON object");
    c->add_option("--plot", f->plot, "Draw the residuals of each zoom as an SVG picture into FILE")
        ->type_name("FILE.svg");
    c->add_option("--max-iterations", f->max_iterations,
                  "Residual evaluations the solver may spend on each solve (default 500)")
        ->type_name("N");
    c->add_option("OBSERVATIONS", f->observations,
                  "CSV file of observations with a header row ('-': standard input): zoom, pan, tilt, x, y and "
                  "optionally landmark, hfov, vfov")
        ->type_name("")
        ->required();
}

}  // namespace vantro::tool
