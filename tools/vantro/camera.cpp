// The flags that describe a camera, and the context built from them.
#include "tool.h"

namespace vantro::tool {

namespace {

const char model_help[] =
    "Lens projection model: orthographic (0), equidistant (1) or rectilinear (2); "
    "default: the library's default for a new context (equidistant when "
    "/usr/share/vantro/vantro_projection.conf exists, else rectilinear)";

}  // namespace

ContextPtr new_context(bool fixed)
{
    ContextPtr c(fixed ? vantro_context_create() : vantro_context_create_f());
    if (!c)
        throw Failure("out of memory");
    return c;
}

int parse_model(const std::string &text)
{
    if (text.empty())
        return -1;
    if (text == "orthographic" || text == "0")
        return 0;
    if (text == "equidistant" || text == "1")
        return 1;
    if (text == "rectilinear" || text == "2")
        return 2;
    throw BadInput("--model: unknown model '" + text +
                   "' (orthographic, equidistant or rectilinear, or 0, 1, 2)");
}

const char *model_name(int code)
{
    switch (code) {
    case 0: return "orthographic";
    case 1: return "equidistant";
    case 2: return "rectilinear";
    default: return "rectilinear";
    }
}

void add_camera_flags(CLI::App *app, CameraFlags &flags, unsigned parts)
{
    const std::string group = "Camera";
    if (parts & camera_direction) {
        app->add_option("--pan", flags.pan, "Pan of the camera, degrees (default 0)")->type_name("DEG")->group(group);
        app->add_option("--tilt", flags.tilt, "Tilt of the camera, degrees (default 0)")->type_name("DEG")->group(group);
    }
    if (parts & (camera_fov | camera_fov_optional)) {
        auto *h = app->add_option("--hfov", flags.hfov, "Horizontal field of view, degrees")->type_name("DEG")->group(group);
        if (parts & camera_fov)
            h->required();
        app->add_option("--vfov", flags.vfov,
                        "Vertical field of view, degrees (default: derived from --hfov and the "
                        "picture's aspect ratio, as the library does)")
            ->type_name("DEG")
            ->group(group);
    }
    if (parts & camera_picture) {
        app->add_option("--size", flags.size, "Picture size in pixels, WIDTHxHEIGHT, e.g. 1920x1080")
            ->type_name("WxH")
            ->required()
            ->group(group);
    }
    if (parts & camera_rotation) {
        app->add_option("--rotation", flags.rotation,
                        "Picture rotation, degrees clockwise: 0, 90, 180, 270 or 360 (default 0)")
            ->type_name("DEG")
            ->group(group);
    }
    if (parts & camera_model)
        app->add_option("--model", flags.model, model_help)->type_name("MODEL")->group(group);
    if (parts & camera_dewarp)
        app->add_flag("--dewarp", flags.dewarp,
                      "Dewarped picture: position maps linearly to angle (only the fixed-point "
                      "relative inverse, to-ptz --fixed --relative, reads it)")
            ->group(group);
    if (parts & camera_fixed)
        app->add_flag("--fixed", flags.fixed,
                      "Use the Q16.16 fixed-point functions (_x) instead of the float ones (_f)");
}

ContextPtr make_context(const CameraFlags &flags)
{
    ContextPtr c = new_context(flags.fixed);
    vantro_context *ctx = c.get();
    if (!flags.size.empty()) {
        int w = 0, h = 0;
        parse_size("--size", flags.size, w, h);
        vantro_set_pic_dim(ctx, w, h);
    }
    if (flags.fixed) {
        q16 pan = flags.pan.empty() ? 0 : parse_q16("--pan", flags.pan);
        q16 tilt = flags.tilt.empty() ? 0 : parse_q16("--tilt", flags.tilt);
        vantro_set_pantilt_x(ctx, pan, tilt);
        if (!flags.hfov.empty())
            vantro_set_horiz_fov_x(ctx, parse_q16("--hfov", flags.hfov));
        if (!flags.vfov.empty())
            vantro_set_vert_fov_x(ctx, parse_q16("--vfov", flags.vfov));
    } else {
        float pan = flags.pan.empty() ? 0.0f : parse_float("--pan", flags.pan);
        float tilt = flags.tilt.empty() ? 0.0f : parse_float("--tilt", flags.tilt);
        vantro_set_pantilt_f(ctx, pan, tilt);
        if (!flags.hfov.empty())
            vantro_set_horiz_fov_f(ctx, parse_float("--hfov", flags.hfov));
        if (!flags.vfov.empty())
            vantro_set_vert_fov_f(ctx, parse_float("--vfov", flags.vfov));
    }
    if (!flags.rotation.empty()) {
        int r = parse_int("--rotation", flags.rotation);
        if (r != 0 && r != 90 && r != 180 && r != 270 && r != 360)
            throw BadInput("--rotation: " + flags.rotation + " is not 0, 90, 180, 270 or 360");
        vantro_set_pic_rot(ctx, r);
    }
    int model = parse_model(flags.model);
    if (model >= 0)
        vantro_set_projection_type(ctx, model);
    if (flags.dewarp)
        vantro_set_dewarp_status(ctx, 1);
    return c;
}

}  // namespace vantro::tool
