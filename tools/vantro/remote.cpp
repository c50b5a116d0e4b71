// The remote PTZ camera aimed at this camera's picture, with the channel
// centres and the lens field of view of /etc/vantro/remoteptz.conf.
#include <cstdlib>

#include "context/paths.h"
#include "tool.h"

namespace vantro::tool {

namespace {

const char group_name[] = "Remote PTZ camera";

struct RemoteFlags {
    CameraFlags camera;
    std::string channel;
};

int channel_of(const RemoteFlags &f) { return parse_int("--channel", f.channel); }

// A q16 context of this camera's picture. The fields of view come from the
// flags, or else from the lens section of the configuration file.
std::shared_ptr<vantro_context> remote_context(const RemoteFlags &f)
{
    CameraFlags camera = f.camera;
    camera.fixed = true;
    if (camera.hfov.empty() && !camera.vfov.empty())
        throw BadInput("--vfov needs --hfov (without both, the lens field of view of the configuration is used)");
    std::shared_ptr<vantro_context> ctx(make_context(camera));
    if (camera.hfov.empty() && vantro_get_remote_fov(ctx.get()) != 0)
        throw Failure(std::string("no lens field of view (key vfov of group lens_fov) in ") + paths::remote_config.c_str() +
                      "; give --hfov");
    return ctx;
}

void centre_on_channel(vantro_context *ctx, int channel)
{
    if (vantro_get_remote_center(ctx, channel) != 0)
        throw Failure("channel " + std::to_string(channel) + " is not available: " + paths::remote_config.c_str() +
                      " lacks it or one of center_pan, center_tilt, calibration_status, auto_calibrated");
}

void add_flags(CLI::App *c, RemoteFlags &f, bool channel)
{
    if (channel)
        c->add_option("--channel", f.channel, "Channel number of the remote camera in " + std::string(paths::remote_config.on_camera()))
            ->type_name("N")
            ->required();
    add_camera_flags(c, f.camera, camera_fov_optional | camera_picture | camera_rotation | camera_model);
}

}  // namespace

void add_remote_commands(Tool &tool, CLI::App &app)
{
    CLI::App *group = add_command(app, 
        "remote",
        "A second, remote PTZ camera aimed at pixels and regions of this camera's picture (q16 "
        "results: exact degrees and raw). Channel centres and the lens field of view come from "
        "/etc/vantro/remoteptz.conf; --hfov (and --vfov) override the lens field of view.");
    group->group(group_name);
    group->require_subcommand(1);

    auto show = std::make_shared<RemoteFlags>();
    CLI::App *c = add_record_command(
        tool, *group, "show",
        "A channel's calibration (prints: CENTER_PAN CENTER_TILT CALIBRATION_STATUS AUTO_CALIBRATED): "
        "the remote pan and tilt that aim at this picture's centre, and the two flags as stored",
        [show]() {
            int channel = channel_of(*show);
            ContextPtr ctx = new_context(false);
            centre_on_channel(ctx.get(), channel);
            int *flags = vantro_get_remote_calibrated(channel);
            if (flags == nullptr)
                throw Failure("channel " + std::to_string(channel) + " is not available");
            float pan = 0, tilt = 0;
            vantro_get_pantilt_f(ctx.get(), &pan, &tilt);
            Record r;
            r.f("center_pan", pan).f("center_tilt", tilt).i("calibration_status", flags[0]).i("auto_calibrated", flags[1]);
            std::free(flags);
            return r;
        });
    c->add_option("--channel", show->channel, "Channel number")->type_name("N")->required();

    auto lens = std::make_shared<RemoteFlags>();
    c = add_record_command(tool, *group, "lens-fov",
                           "The fields of view set from the lens section for a picture size (prints: HFOV "
                           "VFOV): the vertical one as stored, the horizontal one by the aspect ratio",
                           [lens]() {
                               RemoteFlags f = *lens;
                               f.camera.hfov.clear();
                               f.camera.vfov.clear();
                               auto ctx = remote_context(f);
                               q16 h = 0, v = 0;
                               vantro_get_horiz_fov_x(ctx.get(), &h);
                               vantro_get_vert_fov_x(ctx.get(), &v);
                               return Record().x("hfov", h).x("vfov", v);
                           });
    add_camera_flags(c, lens->camera, camera_picture);

    auto to_ptz = std::make_shared<RemoteFlags>();
    c = add_point_command(
        tool, *group, "to-ptz",
        "Remote pan and tilt that aim the channel's camera at a pixel (prints: PAN TILT; wide lenses, "
        "hfov of 100 or more, through a window of the picture)",
        {{"X", "pixel column, 0 at the left edge"}, {"Y", "pixel row, 0 at the top edge"}},
        [to_ptz]() -> PointFn {
            auto ctx = remote_context(*to_ptz);
            centre_on_channel(ctx.get(), channel_of(*to_ptz));
            return [ctx](const std::vector<std::string> &v) {
                q16 pan = 0, tilt = 0;
                if (vantro_to_remote_ptz(ctx.get(), &pan, &tilt, parse_int("X", v[0]), parse_int("Y", v[1])) != 0)
                    throw Failure("out of memory");
                return Record().x("pan", pan).x("tilt", tilt);
            };
        });
    add_flags(c, *to_ptz, true);

    auto zoom = std::make_shared<RemoteFlags>();
    c = add_point_command(
        tool, *group, "zoom",
        "Horizontal angle spanned on row Y by a region WIDTH pixels wide centred on column X (prints: "
        "ANGLE), the field of view the remote camera needs for it",
        {{"X", "centre column of the region"}, {"Y", "row"}, {"WIDTH", "width of the region, pixels"}},
        [zoom]() -> PointFn {
            auto ctx = remote_context(*zoom);
            return [ctx](const std::vector<std::string> &v) {
                return Record().x("angle", vantro_to_remote_zoom(ctx.get(), parse_int("X", v[0]), parse_int("Y", v[1]),
                                                                 parse_int("WIDTH", v[2])));
            };
        });
    add_flags(c, *zoom, false);

    auto to_pixel = std::make_shared<RemoteFlags>();
    c = add_point_command(
        tool, *group, "to-pixel",
        "Pixel of this picture at which the channel's remote direction is seen (prints: X Y); for a "
        "wide lens a search that finds a pixel within half a degree, or fails",
        {{"PAN", "remote pan, degrees"}, {"TILT", "remote tilt, degrees"}},
        [to_pixel]() -> PointFn {
            auto ctx = remote_context(*to_pixel);
            int channel = channel_of(*to_pixel);
            centre_on_channel(ctx.get(), channel);
            return [ctx, channel](const std::vector<std::string> &v) {
                int px = 0, py = 0;
                if (vantro_remote_to_pixel(ctx.get(), &px, &py, parse_q16("PAN", v[0]), parse_q16("TILT", v[1]),
                                           channel) != 0)
                    throw Failure("no pixel found: the search left the picture twice or did not come within "
                                  "half a degree in 151 steps");
                return Record().i("x", px).i("y", py);
            };
        });
    add_flags(c, *to_pixel, true);
}

}  // namespace vantro::tool
