// The angle utilities: pan differences, great circles, zoom, vectors and
// panoramas.
#include "tool.h"

namespace vantro::tool {

namespace {

const char group[] = "Angle utilities";

CLI::App *add_fixed_flag(CLI::App *c, std::shared_ptr<bool> fixed)
{
    c->add_flag("--fixed", *fixed, "Use the Q16.16 fixed-point function (_x) instead of the float one");
    return c;
}

}  // namespace

void add_angle_commands(Tool &tool, CLI::App &app)
{
    auto fixed = std::make_shared<bool>(false);
    add_fixed_flag(add_point_command(
                       tool, app, "pan-delta",
                       "Difference between two pans the short way round, 0 to 180 for pans less than "
                       "360 apart (prints: DELTA)",
                       {{"A", "first pan, degrees"}, {"B", "second pan, degrees"}},
                       [fixed]() -> PointFn {
                           if (*fixed)
                               return [](const std::vector<std::string> &v) {
                                   return Record().x("delta", vantro_get_pan_delta_x(parse_q16("A", v[0]),
                                                                                     parse_q16("B", v[1])));
                               };
                           return [](const std::vector<std::string> &v) {
                               return Record().f("delta", vantro_get_pan_delta(parse_float("A", v[0]),
                                                                               parse_float("B", v[1])));
                           };
                       }),
                   fixed)
        ->group(group);

    add_point_command(tool, app, "wrap-pan",
                      "A pan brought into [-180, 180] by at most one turn (prints: PAN)",
                      {{"PAN", "pan, degrees"}},
                      []() -> PointFn {
                          return [](const std::vector<std::string> &v) {
                              return Record().f("pan", vantro_wrap_pan(parse_float("PAN", v[0])));
                          };
                      })
        ->group(group);

    auto gc_fixed = std::make_shared<bool>(false);
    add_fixed_flag(
        add_point_command(
            tool, app, "great-circle", "Angle between two directions, degrees, 0 to 180 (prints: ANGLE)",
            {{"PAN1", "pan of the first direction, degrees"},
             {"TILT1", "tilt of the first direction, degrees"},
             {"PAN2", "pan of the second direction, degrees"},
             {"TILT2", "tilt of the second direction, degrees"}},
            [gc_fixed]() -> PointFn {
                if (*gc_fixed)
                    return [](const std::vector<std::string> &v) {
                        return Record().x("angle", vantro_get_great_circle_x(
                                                       parse_q16("PAN1", v[0]), parse_q16("TILT1", v[1]),
                                                       parse_q16("PAN2", v[2]), parse_q16("TILT2", v[3])));
                    };
                return [](const std::vector<std::string> &v) {
                    return Record().f("angle", vantro_get_great_circle(
                                                   parse_float("PAN1", v[0]), parse_float("TILT1", v[1]),
                                                   parse_float("PAN2", v[2]), parse_float("TILT2", v[3])));
                };
            }),
        gc_fixed)
        ->group(group);

    auto zm_fixed = std::make_shared<bool>(false);
    add_fixed_flag(
        add_point_command(
            tool, app, "zoom-magnification",
            "Magnification of a field of view relative to a reference one, tan(REF_FOV/2) / tan(FOV/2) "
            "(prints: MAGNIFICATION)",
            {{"FOV", "field of view, degrees"}, {"REF_FOV", "reference field of view, degrees"}},
            [zm_fixed]() -> PointFn {
                if (*zm_fixed)
                    return [](const std::vector<std::string> &v) {
                        return Record().x("magnification",
                                          vantro_get_zoom_magnification(parse_q16("FOV", v[0]),
                                                                        parse_q16("REF_FOV", v[1])));
                    };
                return [](const std::vector<std::string> &v) {
                    return Record().f("magnification",
                                      vantro_get_zoom_magnification_f(parse_float("FOV", v[0]),
                                                                      parse_float("REF_FOV", v[1])));
                };
            }),
        zm_fixed)
        ->group(group);

    auto zf_fixed = std::make_shared<bool>(false);
    add_fixed_flag(
        add_point_command(
            tool, app, "zoom-fov",
            "Horizontal and vertical fields of view of a rectilinear lens at a magnification (prints: "
            "HFOV VFOV, degrees)",
            {{"MAG", "magnification, 1 at REF_FOV"},
             {"REF_FOV", "horizontal field of view at magnification 1, degrees"},
             {"ASPECT", "picture width over height: a number or a ratio such as 16/9 or 16:9"}},
            [zf_fixed]() -> PointFn {
                if (*zf_fixed)
                    return [](const std::vector<std::string> &v) {
                        q16 h = 0, w = 0;
                        vantro_get_zoom_fov_x(parse_q16("MAG", v[0]), parse_q16("REF_FOV", v[1]),
                                              parse_ratio_x("ASPECT", v[2]), &h, &w);
                        return Record().x("hfov", h).x("vfov", w);
                    };
                return [](const std::vector<std::string> &v) {
                    float h = 0, w = 0;
                    vantro_get_zoom_fov(parse_float("MAG", v[0]), parse_float("REF_FOV", v[1]),
                                        parse_ratio_f("ASPECT", v[2]), &h, &w);
                    return Record().f("hfov", h).f("vfov", w);
                };
            }),
        zf_fixed)
        ->group(group);

    add_point_command(tool, app, "to-vector",
                      "Unit vector of a direction (prints: X Y Z; x towards pan 0 at tilt 0, y towards "
                      "pan 90, z straight up)",
                      {{"PAN", "pan, degrees"}, {"TILT", "tilt, degrees"}},
                      []() -> PointFn {
                          return [](const std::vector<std::string> &v) {
                              float x = 0, y = 0, z = 0;
                              vantro_ptz_to_cartesian_f(&x, &y, &z, parse_float("PAN", v[0]),
                                                        parse_float("TILT", v[1]));
                              return Record().f("x", x).f("y", y).f("z", z);
                          };
                      })
        ->group(group);

    add_point_command(tool, app, "from-vector",
                      "Direction of a vector of any positive length (prints: PAN TILT, axes as for "
                      "to-vector)",
                      {{"X", "towards pan 0, tilt 0"}, {"Y", "towards pan 90, tilt 0"}, {"Z", "straight up"}},
                      []() -> PointFn {
                          return [](const std::vector<std::string> &v) {
                              float pan = 0, tilt = 0;
                              if (vantro_cartesian_to_ptz_f(&pan, &tilt, parse_float("X", v[0]),
                                                            parse_float("Y", v[1]), parse_float("Z", v[2])) != 0)
                                  throw Failure("the vector (" + v[0] + ", " + v[1] + ", " + v[2] +
                                                ") has no direction: its length is not positive");
                              return Record().f("pan", pan).f("tilt", tilt);
                          };
                      })
        ->group(group);

    auto pano = std::make_shared<CameraFlags>();
    auto *c = add_point_command(
        tool, app, "panorama",
        "Pan and tilt of a pixel of an equirectangular panorama (prints: PAN TILT). The panorama "
        "spans --hfov and --vfov degrees over --size pixels with equal angles per pixel; --pan and "
        "--tilt give the direction of its centre.",
        {{"X", "panorama column, 0 at the left edge"}, {"Y", "panorama row, 0 at the top edge"}},
        [pano]() -> PointFn {
            auto ctx = std::shared_ptr<vantro_context>(make_context(*pano));
            return [ctx](const std::vector<std::string> &v) {
                float pan = 0, tilt = 0;
                vantro_panorama_spherical_to_remote_ptz(ctx.get(), &pan, &tilt, parse_int("X", v[0]),
                                                        parse_int("Y", v[1]));
                return Record().f("pan", pan).f("tilt", tilt);
            };
        });
    c->group(group);
    add_camera_flags(c, *pano, camera_direction | camera_fov | camera_picture);
}

}  // namespace vantro::tool
