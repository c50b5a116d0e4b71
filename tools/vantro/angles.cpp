// The angle utilities: pan differences, great circles, zoom, vectors and
// panoramas. Their arguments go to the library as they are.
#include <CLI/CLI.hpp>

#include "tool.h"

namespace vantro::tool {

namespace {

// Help heading shared by the commands below. add_twin_command sets it for the pairs, so a command
// registered directly through add_point_command has to set it itself.
const char group[] = "Angle utilities";

using Values = std::vector<std::string>;

// A command with a float form and, behind --fixed, a q16 form.
void add_twin_command(Tool &tool, CLI::App &app, const std::string &name, const std::string &description,
                      std::vector<Input> inputs, PointFn float_fn, PointFn fixed_fn)
{
    // The flag's value outlives this function: CLI11 writes it during parsing, after registration
    // has returned, and the lambda below holds its own reference to it. A plain local bool would
    // be left dangling.
    auto fixed = std::make_shared<bool>(false);
    // The lambda picks the form when it is called, not here, because --fixed has no value until
    // the command line is parsed.
    CLI::App *c = add_point_command(tool, app, name, description, std::move(inputs),
                                    [fixed, float_fn, fixed_fn] { return *fixed ? fixed_fn : float_fn; });
    c->add_flag("--fixed", *fixed, "Use the Q16.16 fixed-point function (_x) instead of the float one");
    c->group(group);
}

void add_pan_delta(Tool &tool, CLI::App &app)
{
    // In each pair the function comes first, then a zero record with the same field names in the
    // same order and of the same kind, f for float and x for q16. A field added to one must be
    // added to the other.
    add_twin_command(
        tool, app, "pan-delta",
        "Difference between two pans the short way round, 0 to 180 for pans less than 360 apart (prints: DELTA)",
        {{"A", "first pan, degrees"}, {"B", "second pan, degrees"}},
        {[](const Values &v) {
             float a = parse_float("A", v[0]), b = parse_float("B", v[1]);
             return Record().f("delta", vantro_get_pan_delta(a, b));
         },
         Record().f("delta", 0)},
        {[](const Values &v) {
             // The text goes straight to parse_q16, not by way of the float form. In Q16.16 a
             // value is held times 65536, so 1.5 degrees is 98304.
             q16 a = parse_q16("A", v[0]), b = parse_q16("B", v[1]);
             return Record().x("delta", vantro_get_pan_delta_x(a, b));
         },
         Record().x("delta", 0)});
}

void add_wrap_pan(Tool &tool, CLI::App &app)
{
    // There is no fixed-point form here, so the lambda returns the same function whatever the
    // flags. One turn is enough for pans up to 540 either side of zero: 190 becomes -170.
    add_point_command(tool, app, "wrap-pan", "A pan brought into [-180, 180] by at most one turn (prints: PAN)",
                      {{"PAN", "pan, degrees"}},
                      []() -> PointFn {
                          return {[](const Values &v) {
                                      return Record().f("pan", vantro_wrap_pan(parse_float("PAN", v[0])));
                                  },
                                  Record().f("pan", 0)};
                      })
        ->group(group);
}

void add_great_circle(Tool &tool, CLI::App &app)
{
    add_twin_command(
        tool, app, "great-circle", "Angle between two directions, degrees, 0 to 180 (prints: ANGLE)",
        {{"PAN1", "pan of the first direction, degrees"},
         {"TILT1", "tilt of the first direction, degrees"},
         {"PAN2", "pan of the second direction, degrees"},
         {"TILT2", "tilt of the second direction, degrees"}},
        {[](const Values &v) {
             // Values arrive in the order of the inputs list, pan before tilt for each direction,
             // so a change to that list must be followed in both forms. Pans 0 and 90 are 90
             // degrees apart at tilt 0, but 0 apart at tilt 90, where every pan points straight
             // up.
             float p1 = parse_float("PAN1", v[0]), t1 = parse_float("TILT1", v[1]);
             float p2 = parse_float("PAN2", v[2]), t2 = parse_float("TILT2", v[3]);
             return Record().f("angle", vantro_get_great_circle(p1, t1, p2, t2));
         },
         Record().f("angle", 0)},
        {[](const Values &v) {
             q16 p1 = parse_q16("PAN1", v[0]), t1 = parse_q16("TILT1", v[1]);
             q16 p2 = parse_q16("PAN2", v[2]), t2 = parse_q16("TILT2", v[3]);
             return Record().x("angle", vantro_get_great_circle_x(p1, t1, p2, t2));
         },
         Record().x("angle", 0)});
}

void add_zoom_magnification(Tool &tool, CLI::App &app)
{
    // A narrower field than the reference magnifies: FOV 30 with REF_FOV 60 gives tan(30)/tan(15),
    // about 2.155, and equal fields give 1.
    add_twin_command(
        tool, app, "zoom-magnification",
        "Magnification of a field of view relative to a reference one, tan(REF_FOV/2) / tan(FOV/2) (prints: "
        "MAGNIFICATION)",
        {{"FOV", "field of view, degrees"}, {"REF_FOV", "reference field of view, degrees"}},
        {[](const Values &v) {
             float fov = parse_float("FOV", v[0]), ref = parse_float("REF_FOV", v[1]);
             return Record().f("magnification", vantro_get_zoom_magnification_f(fov, ref));
         },
         Record().f("magnification", 0)},
        {[](const Values &v) {
             q16 fov = parse_q16("FOV", v[0]), ref = parse_q16("REF_FOV", v[1]);
             return Record().x("magnification", vantro_get_zoom_magnification(fov, ref));
         },
         Record().x("magnification", 0)});
}

void add_zoom_fov(Tool &tool, CLI::App &app)
{
    add_twin_command(
        tool, app, "zoom-fov",
        "Horizontal and vertical fields of view of a rectilinear lens at a magnification (prints: HFOV VFOV, "
        "degrees)",
        {{"MAG", "magnification, 1 at REF_FOV"},
         {"REF_FOV", "horizontal field of view at magnification 1, degrees"},
         {"ASPECT", "picture width over height: a number or a ratio such as 16/9 or 16:9", Syntax::ratio}},
        {[](const Values &v) {
            float mag = parse_float("MAG", v[0]), ref = parse_float("REF_FOV", v[1]);
            // The aspect is declared with Syntax::ratio and needs the ratio parser, since 16/9 and
            // 16:9 are accepted besides plain numbers.
            float aspect = parse_ratio_f("ASPECT", v[2]);
            // Despite the names, h receives the horizontal field of view and w the vertical one,
            // as the record below shows.
            float h = 0, w = 0;
            vantro_get_zoom_fov(mag, ref, aspect, &h, &w);
            return Record().f("hfov", h).f("vfov", w);
        },
         Record().f("hfov", 0).f("vfov", 0)},
        {[](const Values &v) {
            q16 mag = parse_q16("MAG", v[0]), ref = parse_q16("REF_FOV", v[1]);
            q16 aspect = parse_ratio_x("ASPECT", v[2]);
            // As in the float form, w is the vertical field of view.
            q16 h = 0, w = 0;
            vantro_get_zoom_fov_x(mag, ref, aspect, &h, &w);
            return Record().x("hfov", h).x("vfov", w);
        },
         Record().x("hfov", 0).x("vfov", 0)});
}

void add_vectors(Tool &tool, CLI::App &app)
{
    add_point_command(tool, app, "to-vector",
                      "Unit vector of a direction (prints: X Y Z; x towards pan 0 at tilt 0, y towards pan 90, z "
                      "straight up)",
                      {{"PAN", "pan, degrees"}, {"TILT", "tilt, degrees"}},
                      []() -> PointFn {
                          return {[](const Values &v) {
                              float pan = parse_float("PAN", v[0]), tilt = parse_float("TILT", v[1]);
                              float x = 0, y = 0, z = 0;
                              // The outputs come first and the direction last, the reverse of
                              // vantro_get_zoom_fov. Pan 90 at tilt 0 gives y near 1, with x and z
                              // near 0.
                              vantro_ptz_to_cartesian_f(&x, &y, &z, pan, tilt);
                              return Record().f("x", x).f("y", y).f("z", z);
                          }, Record().f("x", 0).f("y", 0).f("z", 0)};
                      })
        ->group(group);
    add_point_command(
        tool, app, "from-vector", "Direction of a vector of any positive length (prints: PAN TILT, axes as for to-vector)",
        {{"X", "towards pan 0, tilt 0"}, {"Y", "towards pan 90, tilt 0"}, {"Z", "straight up"}},
        []() -> PointFn {
            return {[](const Values &v) {
                float x = parse_float("X", v[0]), y = parse_float("Y", v[1]), z = parse_float("Z", v[2]);
                float pan = 0, tilt = 0;
                // A nonzero return means there is no direction, as for 0 0 0. Throwing keeps the
                // zero pan and tilt from being printed as a real answer, and the message quotes
                // the arguments as typed.
                if (vantro_cartesian_to_ptz_f(&pan, &tilt, x, y, z) != 0)
                    throw Failure("the vector (" + v[0] + ", " + v[1] + ", " + v[2] +
                                  ") has no direction: its length is not positive");
                return Record().f("pan", pan).f("tilt", tilt);
            }, Record().f("pan", 0).f("tilt", 0)};
        })
        ->group(group);
}

void add_panorama(Tool &tool, CLI::App &app)
{
    // Shared for the same reason as the --fixed value: the camera flags are attached to this
    // object at the end of the function and read only when the lambda runs.
    auto pano = std::make_shared<CameraFlags>();
    CLI::App *c = add_point_command(
        tool, app, "panorama",
        "Pan and tilt of a pixel of an equirectangular panorama (prints: PAN TILT). The panorama spans --hfov "
        "and --vfov degrees over --size pixels with equal angles per pixel; --pan and --tilt give the direction "
        "of its centre.",
        {{"X", "panorama column, 0 at the left edge", Syntax::integer}, {"Y", "panorama row, 0 at the top edge", Syntax::integer}},
        [pano]() -> PointFn {
            // The context is built here because the camera flags are filled in by now. It is made
            // once per call of the outer lambda and reused for each point. Shared ownership keeps
            // the inner lambda copyable and the context alive until its last copy is gone.
            auto ctx = std::shared_ptr<vantro_context>(make_context(*pano));
            return {[ctx](const Values &v) {
                int px = parse_int("X", v[0]), py = parse_int("Y", v[1]);
                float pan = 0, tilt = 0;
                vantro_panorama_spherical_to_remote_ptz(ctx.get(), &pan, &tilt, px, py);
                return Record().f("pan", pan).f("tilt", tilt);
            }, Record().f("pan", 0).f("tilt", 0)};
        });
    c->group(group);
    // The mask offers the three groups the mapping uses: the centre's direction, the span and the
    // size. With --hfov 360 over 3600 columns, one column is 0.1 degree of pan.
    add_camera_flags(c, *pano, camera_direction | camera_fov | camera_picture);
}

}  // namespace

// These calls only register commands. Parsing of values and the angle functions themselves wait in
// the lambdas until a command runs.
void add_angle_commands(Tool &tool, CLI::App &app)
{
    add_pan_delta(tool, app);
    add_wrap_pan(tool, app);
    add_great_circle(tool, app);
    add_zoom_magnification(tool, app);
    add_zoom_fov(tool, app);
    add_vectors(tool, app);
    add_panorama(tool, app);
}

}  // namespace vantro::tool
