// The remote direction of a pixel and, by search, the pixel of a remote
// direction.
#include "context/context.h"
#include "remote/search.h"
#include "remote/window.h"

namespace vantro::remote {

void remote_ptz(const vantro_context &ctx, vantro_context *scratch, q16 *pan, q16 *tilt, int x, int y)
{
    const q16 center_pan = context::pan_x(ctx);
    const q16 center_tilt = context::tilt_x(ctx);
    q16 p, t;
    if (!is_wide(context::horiz_fov_x(ctx))) {
        vantro_to_ptz_x(&ctx, &p, &t, x, y);
    } else {
        const WindowAxis col = window_axis(x, ctx.pic_width);
        const WindowAxis row = window_axis(y, ctx.pic_height);
        q16 hf, vf;
        get_window_fov(&ctx, &hf, &vf, col.size, row.size, x, y);
        vantro_set_pantilt_x(scratch, center_pan, center_tilt);
        vantro_set_pic_rot(scratch, ctx.pic_rot);
        vantro_set_pic_dim(scratch, col.size, row.size);
        vantro_set_horiz_fov_x(scratch, hf);
        vantro_set_vert_fov_x(scratch, vf);
        vantro_to_ptz_x(scratch, &p, &t, col.corner, row.corner);
    }
    turn_over_nadir(p, t);
    *pan = p;
    *tilt = t;
}

int remote_to_pixel(vantro_context &ctx, int *px, int *py, q16 pan, q16 tilt, int channel)
{
    if (vantro_get_remote_center(&ctx, channel) != 0)
        return -1;
    if (!is_wide(context::horiz_fov_x(ctx))) {
        vantro_to_pixel_x(&ctx, px, py, pan, tilt);
        return 0;
    }

    // The search maps pixels of the unrotated picture; the caller gets its
    // rotation back on every path.
    const int rotation = ctx.pic_rot;
    ctx.pic_rot = 0;
    const SearchSetup setup = {
        ctx.pic_width, ctx.pic_height, context::horiz_fov_x(ctx), context::vert_fov_x(ctx),
        context::pan_x(ctx), context::tilt_x(ctx), pan, tilt, rotation,
    };
    // One window context for the whole search, made when the first pixel is
    // mapped: every evaluation overwrites all it reads, so this gives the
    // results of a context created per evaluation without the file-system
    // work of each creation.
    vantro_context *scratch = nullptr;
    const SearchResult found = search_pixel(setup, [&](int x, int y, q16 *p, q16 *t) {
        if (scratch == nullptr)
            scratch = context::create(false, context::Calibration::skip);
        if (scratch == nullptr)
            return false;
        remote_ptz(ctx, scratch, p, t, x, y);
        return true;
    });
    if (scratch != nullptr)
        context::destroy(scratch);
    ctx.pic_rot = rotation;

    *px = found.x;
    *py = found.y;
    return found.found ? 0 : -1;
}

}  // namespace vantro::remote
