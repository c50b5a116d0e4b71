// Direction to picture and back for the camera described by the flags.
#include <cmath>

#include <CLI/CLI.hpp>

#include "tool.h"

namespace vantro::tool {

namespace {

// One heading shared by the four commands registered here, so that CLI11 lists them together in
// the help.
const char group[] = "Projection: direction to picture and back";

// The order is part of the contract: the callbacks of to-pixel and to-screen read PAN as v[0] and
// TILT as v[1].
const std::vector<Input> direction = {{"PAN", "pan in degrees, growing to the right"},
                                      {"TILT", "tilt in degrees, 0 the horizon, +90 straight up"}};
// Read by position too, SX as v[0] and SY as v[1], in from-screen.
const std::vector<Input> screen = {{"SX", "screen x, -1 left edge to +1 right edge"},
                                   {"SY", "screen y, -1 bottom edge to +1 top edge"}};

// Each command makes its own Flags in a shared_ptr. CLI11 writes into these fields while parsing,
// long after the registering function has returned, and the copy of the pointer held by the
// command's callback keeps them alive until then. Only to-ptz offers relative and only to-pixel
// offers where; elsewhere they stay false.
struct Flags {
    CameraFlags camera;
    bool relative = false;
    bool where = false;
};

using Context = std::shared_ptr<vantro_context>;

// Where a pixel lies: in view as vantro_pixel_in_view_f and _x decide it
// (in the picture, width x height with pixels 0 to width - 1, and not behind
// the camera), behind the camera, outside the picture, or nowhere for an
// off-axis angle that is not a number, which no direction has. The JSON
// flags: "inside" the picture (never for a NaN angle), and "behind".
Record &place(Record &r, int px, int py, int width, int height, bool in_view, bool behind, bool no_angle,
              bool where_column)
{
    // Tests the pixel alone and ignores behind, so both JSON flags can be true: pixel 960 540 of
    // 1920x1080 with an off-axis angle of 170 is the mirror image of a direction behind the
    // camera, giving inside true, behind true and the word "behind".
    const bool inside = !no_angle && px >= 0 && px < width && py >= 0 && py < height;
    // The order of the tests decides the word. A NaN angle compares false with 90, so behind is
    // false for it, and without the earlier no_angle test it would be reported as "outside".
    const char *where = in_view ? "inside" : no_angle ? "nowhere" : behind ? "behind" : "outside";
    // Four arguments select the other overload of place, which adds the fields to the record; this
    // nine-argument one does not call itself.
    return place(r, where_column, where, {{"inside", inside}, {"behind", behind}});
}

// Returns the function run for each point together with a sample record. The sample must have the
// same fields in the same order as the records the function returns, including the optional WHERE
// column, so a change to one needs the same change to the other.
PointFn to_pixel_fn(const Flags &f)
{
    // Built once here and not per point. Shared ownership lets the returned closure keep the
    // context alive and still be copied.
    Context ctx(make_context(f.camera));
    int w = 0, h = 0;
    vantro_get_pic_dim(ctx.get(), &w, &h);
    // Copied out so that the closure holds a plain value and does not refer to the caller's Flags.
    const bool where = f.where;
    if (f.camera.fixed) {
        // The fixed-point functions answer in the displayed picture, so the limits must be turned
        // as well. At rotation 90 a 1920x1080 picture is shown as 1080x1920: pixel 672 1253 is
        // inside it, but with the sides unswapped its row 1253 would fail against 1080. The float
        // branch below keeps the unrotated size, because its pixels are in that frame.
        if (ctx->pic_rot == 90 || ctx->pic_rot == 270)
            std::swap(w, h);  // the displayed picture
        Record shape;
        shape.i("x", 0).i("y", 0).x("off_axis", 0);
        place(shape, 0, 0, w, h, true, false, false, where);
        return {[ctx, w, h, where](const std::vector<std::string> &v) {
            q16 pan = parse_q16("PAN", v[0]), tilt = parse_q16("TILT", v[1]);
            int px = 0, py = 0;
            q16 off = vantro_to_pixel_x2(ctx.get(), &px, &py, pan, tilt);
            Record r;
            r.i("x", px).i("y", py).x("off_axis", off);
            // Angles here are Q16.16, so 90 degrees is 90 * 65536 = 5898240; exactly 90 does not
            // yet count as behind. An integer has no NaN, hence the constant false for no_angle.
            return place(r, px, py, w, h, vantro_pixel_in_view_x(off, px, py, w, h) != 0, off > 90 * 65536, false,
                         where);
        }, shape};
    }
    Record shape;
    shape.i("x", 0).i("y", 0).f("off_axis", 0);
    place(shape, 0, 0, w, h, true, false, false, where);
    return {[ctx, w, h, where](const std::vector<std::string> &v) {
        float pan = parse_float("PAN", v[0]), tilt = parse_float("TILT", v[1]);
        int px = 0, py = 0;
        float off = vantro_to_pixel_f2(ctx.get(), &px, &py, pan, tilt);
        Record r;
        r.i("x", px).i("y", py).f("off_axis", off);
        // NaN has to be passed on separately, since off > 90.0f is false for it and would hide the
        // case.
        return place(r, px, py, w, h, vantro_pixel_in_view_f(off, px, py, w, h) != 0, off > 90.0f, std::isnan(off),
                     where);
    }, shape};
}

void add_to_pixel(Tool &tool, CLI::App &app)
{
    auto f = std::make_shared<Flags>();
    // The callback only holds the flags; it reads them when it is called. That is why the options
    // can still be bound to the same object after the command is created.
    CLI::App *c = add_point_command(
        tool, app, "to-pixel",
        "Pixel at which a direction is seen (prints: X Y OFF_AXIS, and WHERE with --where). OFF_AXIS is "
        "the angle from the optical axis in degrees, 0 to 180; above 90 the direction lies behind the camera "
        "and the pixel is that of its mirror image in front. WHERE is inside (a pixel of the picture, 0 to "
        "WIDTH - 1 and 0 to HEIGHT - 1), outside, behind (the camera), or nowhere (OFF_AXIS nan: angles too "
        "large to add up to a direction); JSON always has \"inside\" and "
        "\"behind\". With --fixed the pixel is one of the displayed picture (HEIGHTxWIDTH for rotations 90 "
        "and 270), rounded down and limited to ten picture sizes; near the horizon directions beyond 89 "
        "degrees to the side count as 89. So at rotation 90 or 270 the two forms give pixels in different "
        "frames, as the library's two families do: the float functions turn the screen position and scale it "
        "to WIDTHxHEIGHT whatever the rotation, the fixed-point ones turn the finished pixel into the "
        "displayed picture (direction 10 5 of a 60 x 40 degree rectilinear camera at rotation 90 on 1920x1080: "
        "1194 705, and with --fixed 672 1253).",
        direction, [f] { return to_pixel_fn(*f); });
    c->group(group);
    c->add_flag("--where", f->where, "Add the column WHERE: inside, outside, behind or nowhere");
    add_camera_flags(c, f->camera, camera_view | camera_fixed);
}

void add_to_screen(Tool &tool, CLI::App &app)
{
    auto f = std::make_shared<Flags>();
    CLI::App *c = add_point_command(
        tool, app, "to-screen",
        "Normalised screen position of a direction (prints: SX SY OFF_AXIS), OFF_AXIS as for to-pixel",
        direction, [f]() -> PointFn {
            // The outer function runs once to build the context, the inner one once per direction,
            // so camera errors appear before any point is read.
            Context ctx(make_context(f->camera));
            return {[ctx](const std::vector<std::string> &v) {
                float pan = parse_float("PAN", v[0]), tilt = parse_float("TILT", v[1]);
                float sx = 0, sy = 0;
                float off = vantro_ptz_to_screen(ctx.get(), &sx, &sy, pan, tilt);
                return Record().f("sx", sx).f("sy", sy).f("off_axis", off);
            }, Record().f("sx", 0).f("sy", 0).f("off_axis", 0)};
        });
    c->group(group);
    // No camera_fixed here, because the callback has only the float path and would ignore the
    // flag.
    add_camera_flags(c, f->camera, camera_view);
}

// Picks one of four library functions, by fixed or float arithmetic and by absolute or relative
// result.
PointFn to_ptz_fn(const Flags &f)
{
    Context ctx(make_context(f.camera));
    const bool relative = f.relative;
    // Checked once, before any pixel is read. Both other flags are needed: --dewarp with --fixed
    // alone is refused, as is --dewarp with --relative alone. Otherwise the option would be taken
    // and have no effect.
    if (f.camera.dewarp && !(f.camera.fixed && relative))
        throw BadInput("--dewarp acts only with --fixed --relative");
    if (f.camera.fixed)
        return {[ctx, relative](const std::vector<std::string> &v) {
            int px = parse_int("X", v[0]), py = parse_int("Y", v[1]);
            q16 a = 0, b = 0;
            if (relative) {
                vantro_to_ptz_x_rel(ctx.get(), &a, &b, px, py);
                return Record().x("dpan", a).x("dtilt", b);
            }
            vantro_to_ptz_x(ctx.get(), &a, &b, px, py);
            // The field names depend on relative (pan or dpan), so the sample record is chosen by
            // the same flag as the results.
            return Record().x("pan", a).x("tilt", b);
        }, relative ? Record().x("dpan", 0).x("dtilt", 0) : Record().x("pan", 0).x("tilt", 0)};
    return {[ctx, relative](const std::vector<std::string> &v) {
        int px = parse_int("X", v[0]), py = parse_int("Y", v[1]);
        float a = 0, b = 0;
        if (relative) {
            vantro_to_ptz_f_rel(ctx.get(), &a, &b, px, py);
            return Record().f("dpan", a).f("dtilt", b);
        }
        vantro_to_ptz_f(ctx.get(), &a, &b, px, py);
        return Record().f("pan", a).f("tilt", b);
    }, relative ? Record().f("dpan", 0).f("dtilt", 0) : Record().f("pan", 0).f("tilt", 0)};
}

void add_to_ptz(Tool &tool, CLI::App &app)
{
    auto f = std::make_shared<Flags>();
    CLI::App *c = add_point_command(
        tool, app, "to-ptz",
        "Direction seen at a pixel (prints: PAN TILT). The pan is the camera's pan plus the angle to the "
        "side, wrapped by one turn only: into [-180, 180] when it lies within 540 degrees of 0, else one turn "
        "nearer (camera pan 720 gives 376 for a pixel 16 degrees to the right). Tilts beyond +-90 are "
        "directions past the zenith or nadir. With --relative: the "
        "direction minus the camera's (prints: DPAN DTILT), what centres the camera on the pixel. With "
        "--fixed the pixel is one of the displayed picture (HEIGHTxWIDTH for rotations 90 and 270), and "
        "pixels beyond the right or bottom edge count as on it.",
        pixel_inputs, [f] { return to_ptz_fn(*f); });
    c->group(group);
    c->add_flag("--relative", f->relative, "Print the differences from the camera's direction");
    add_camera_flags(c, f->camera, camera_view | camera_fixed | camera_dewarp);
}

void add_from_screen(Tool &tool, CLI::App &app)
{
    auto f = std::make_shared<Flags>();
    CLI::App *c = add_point_command(
        tool, app, "from-screen", "Direction seen at a normalised screen position (prints: PAN TILT, as to-ptz)",
        screen, [f]() -> PointFn {
            Context ctx(make_context(f->camera));
            return {[ctx](const std::vector<std::string> &v) {
                float sx = parse_float("SX", v[0]), sy = parse_float("SY", v[1]);
                float pan = 0, tilt = 0;
                vantro_screen_to_ptz(ctx.get(), &pan, &tilt, sx, sy);
                return Record().f("pan", pan).f("tilt", tilt);
            }, Record().f("pan", 0).f("tilt", 0)};
        });
    c->group(group);
    add_camera_flags(c, f->camera, camera_view);
}

}  // namespace

// The one function here visible to other files. The rest sits in an unnamed namespace, which lets
// remote.cpp define its own add_to_pixel and to_ptz_fn without a clash at link time.
void add_projection_commands(Tool &tool, CLI::App &app)
{
    add_to_pixel(tool, app);
    add_to_screen(tool, app);
    add_to_ptz(tool, app);
    add_from_screen(tool, app);
}

}  // namespace vantro::tool
