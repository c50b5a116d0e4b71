// Direction to picture and back for the camera described by the flags.
#include "tool.h"

namespace vantro::tool {

namespace {

const char group[] = "Projection: direction to picture and back";

struct Flags {
    CameraFlags camera;
    bool relative = false;
};

}  // namespace

void add_projection_commands(Tool &tool, CLI::App &app)
{
    const std::vector<Input> direction = {{"PAN", "pan in degrees, growing to the right"},
                                          {"TILT", "tilt in degrees, 0 the horizon, +90 straight up"}};
    const std::vector<Input> pixel = {{"X", "pixel column, 0 at the left edge"},
                                      {"Y", "pixel row, 0 at the top edge"}};
    const std::vector<Input> screen = {{"SX", "screen x, -1 left edge to +1 right edge"},
                                       {"SY", "screen y, -1 bottom edge to +1 top edge"}};

    auto to_pixel = std::make_shared<Flags>();
    auto *c = add_point_command(
        tool, app, "to-pixel",
        "Pixel at which a direction is seen (prints: X Y OFF_AXIS). OFF_AXIS is the angle from the "
        "optical axis in degrees, 0 to 180; above 90 the direction lies behind the camera and the "
        "pixel is that of its mirror image in front. With --fixed the pixel is one of the displayed "
        "picture (HEIGHTxWIDTH for rotations 90 and 270), rounded down and limited to ten picture "
        "sizes; near the horizon directions beyond 89 degrees to the side count as 89.",
        direction, [to_pixel]() -> PointFn {
            auto ctx = std::shared_ptr<vantro_context>(make_context(to_pixel->camera));
            if (to_pixel->camera.fixed)
                return [ctx](const std::vector<std::string> &v) {
                    int px = 0, py = 0;
                    q16 off = vantro_to_pixel_x2(ctx.get(), &px, &py, parse_q16("PAN", v[0]), parse_q16("TILT", v[1]));
                    return Record().i("x", px).i("y", py).x("off_axis", off);
                };
            return [ctx](const std::vector<std::string> &v) {
                int px = 0, py = 0;
                float off = vantro_to_pixel_f2(ctx.get(), &px, &py, parse_float("PAN", v[0]),
                                               parse_float("TILT", v[1]));
                return Record().i("x", px).i("y", py).f("off_axis", off);
            };
        });
    c->group(group);
    add_camera_flags(c, to_pixel->camera, camera_view | camera_fixed);

    auto to_screen = std::make_shared<Flags>();
    c = add_point_command(
        tool, app, "to-screen",
        "Normalised screen position of a direction (prints: SX SY OFF_AXIS), OFF_AXIS as for to-pixel",
        direction, [to_screen]() -> PointFn {
            auto ctx = std::shared_ptr<vantro_context>(make_context(to_screen->camera));
            return [ctx](const std::vector<std::string> &v) {
                float sx = 0, sy = 0;
                float off = vantro_ptz_to_screen(ctx.get(), &sx, &sy, parse_float("PAN", v[0]),
                                                 parse_float("TILT", v[1]));
                return Record().f("sx", sx).f("sy", sy).f("off_axis", off);
            };
        });
    c->group(group);
    add_camera_flags(c, to_screen->camera, camera_view);

    auto to_ptz = std::make_shared<Flags>();
    c = add_point_command(
        tool, app, "to-ptz",
        "Direction seen at a pixel (prints: PAN TILT, the pan wrapped into [-180, 180]; tilts beyond "
        "+-90 are directions past the zenith or nadir). With --relative: the direction minus the "
        "camera's (prints: DPAN DTILT), what centres the camera on the pixel. With --fixed the pixel "
        "is one of the displayed picture (HEIGHTxWIDTH for rotations 90 and 270), and pixels beyond "
        "the right or bottom edge count as on it.",
        pixel, [to_ptz]() -> PointFn {
            auto ctx = std::shared_ptr<vantro_context>(make_context(to_ptz->camera));
            bool relative = to_ptz->relative;
            if (to_ptz->camera.dewarp && !(to_ptz->camera.fixed && relative))
                throw BadInput("--dewarp acts only with --fixed --relative");
            if (to_ptz->camera.fixed)
                return [ctx, relative](const std::vector<std::string> &v) {
                    int px = parse_int("X", v[0]), py = parse_int("Y", v[1]);
                    q16 a = 0, b = 0;
                    if (relative) {
                        vantro_to_ptz_x_rel(ctx.get(), &a, &b, px, py);
                        return Record().x("dpan", a).x("dtilt", b);
                    }
                    vantro_to_ptz_x(ctx.get(), &a, &b, px, py);
                    return Record().x("pan", a).x("tilt", b);
                };
            return [ctx, relative](const std::vector<std::string> &v) {
                int px = parse_int("X", v[0]), py = parse_int("Y", v[1]);
                float a = 0, b = 0;
                if (relative) {
                    vantro_to_ptz_f_rel(ctx.get(), &a, &b, px, py);
                    return Record().f("dpan", a).f("dtilt", b);
                }
                vantro_to_ptz_f(ctx.get(), &a, &b, px, py);
                return Record().f("pan", a).f("tilt", b);
            };
        });
    c->group(group);
    c->add_flag("--relative", to_ptz->relative, "Print the differences from the camera's direction");
    add_camera_flags(c, to_ptz->camera, camera_view | camera_fixed | camera_dewarp);

    auto from_screen = std::make_shared<Flags>();
    c = add_point_command(
        tool, app, "from-screen",
        "Direction seen at a normalised screen position (prints: PAN TILT, as to-ptz)", screen,
        [from_screen]() -> PointFn {
            auto ctx = std::shared_ptr<vantro_context>(make_context(from_screen->camera));
            return [ctx](const std::vector<std::string> &v) {
                float pan = 0, tilt = 0;
                vantro_screen_to_ptz(ctx.get(), &pan, &tilt, parse_float("SX", v[0]), parse_float("SY", v[1]));
                return Record().f("pan", pan).f("tilt", tilt);
            };
        });
    c->group(group);
    add_camera_flags(c, from_screen->camera, camera_view);
}

}  // namespace vantro::tool
