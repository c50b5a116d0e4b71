// The remote direction of a pixel and, by search, the pixel of a remote
// direction.
#include "context/context.h"
#include "projection/forward.h"
#include "projection/inverse.h"
#include "remote/pointing.h"
#include "remote/search.h"
#include "remote/store.h"
#include "remote/window.h"

namespace vantro::remote {

namespace {

void to_ptz_x(const vantro_context &ctx, q16 *pan, q16 *tilt, int x, int y)
{
    const projection::Seen<q16> seen = projection::Inverse::to_ptz_x(ctx, projection::Pixel{x, y});
    *pan = seen.pan_deg;
    *tilt = seen.tilt_deg;
}

}  // namespace

vantro_context *create_window_context() { return context::create(false, context::Calibration::skip); }

void remote_ptz(const vantro_context &ctx, vantro_context *window, q16 *pan, q16 *tilt, int x, int y)
{
    const q16 center_pan = context::pan_x(ctx);
    const q16 center_tilt = context::tilt_x(ctx);
    q16 p, t;
    if (!is_wide(context::horiz_fov_x(ctx))) {
        to_ptz_x(ctx, &p, &t, x, y);
    } else {
        const WindowAxis col = window_axis(x, ctx.pic_width);
        const WindowAxis row = window_axis(y, ctx.pic_height);
        q16 hf, vf;
        get_window_fov(&ctx, &hf, &vf, col.size, row.size, x, y);
        context::set_pantilt_x(*window, center_pan, center_tilt);
        context::set_pic_rot(*window, ctx.pic_rot);
        context::set_pic_dim(*window, col.size, row.size);
        context::set_horiz_fov_x(*window, hf);
        context::set_vert_fov_x(*window, vf);
        to_ptz_x(*window, &p, &t, col.corner, row.corner);
    }
    turn_over_nadir(p, t);
    *pan = p;
    *tilt = t;
}

bool remote_ptz(const vantro_context &ctx, q16 *pan, q16 *tilt, int x, int y)
{
    if (!is_wide(context::horiz_fov_x(ctx))) {
        remote_ptz(ctx, nullptr, pan, tilt, x, y);
        return true;
    }
    vantro_context *window = create_window_context();
    if (window == nullptr)
        return false;
    remote_ptz(ctx, window, pan, tilt, x, y);
    context::destroy(window);
    return true;
}

int remote_to_pixel(vantro_context &ctx, int *px, int *py, q16 pan, q16 tilt, int channel)
{
    if (!set_center(ctx, channel))
        return -1;
    if (!is_wide(context::horiz_fov_x(ctx))) {
        const projection::Projected<q16> p = projection::Forward::to_pixel_x(ctx, pan, tilt);
        *px = p.pixel.x;
        *py = p.pixel.y;
        return 0;
    }

    // The search maps pixels of the unrotated picture; the caller gets its
    // rotation back on every path.
    const int rotation = ctx.pic_rot;
    context::set_pic_rot(ctx, 0);
    const SearchSetup setup = {
        ctx.pic_width, ctx.pic_height, context::horiz_fov_x(ctx), context::vert_fov_x(ctx),
        context::pan_x(ctx), context::tilt_x(ctx), pan, tilt, rotation,
    };
    // One window context for the whole search, made when the first pixel is
    // mapped: every evaluation overwrites all it reads, so this gives the
    // results of a context created per evaluation without the file-system
    // work of each creation.
    vantro_context *window = nullptr;
    const SearchResult found = search_pixel(setup, [&](int x, int y, q16 *p, q16 *t) {
        if (window == nullptr)
            window = create_window_context();
        if (window == nullptr)
            return false;
        remote_ptz(ctx, window, p, t, x, y);
        return true;
    });
    if (window != nullptr)
        context::destroy(window);
    context::set_pic_rot(ctx, rotation);

    *px = found.x;
    *py = found.y;
    return found.found ? 0 : -1;
}

}  // namespace vantro::remote
