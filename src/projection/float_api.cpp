// The C interface of the floating-point projections.
#include "context/context.h"
#include "projection/float_kernel.h"
#include "projection/float_projection.h"
#include "projection/screen.h"

using namespace vantro;
using namespace vantro::projection;

extern "C" {

VANTRO_API float vantro_ptz_to_screen(const vantro_context *ctx, float *sx, float *sy, float pan, float tilt) noexcept
{
    Projected p = project_f(*ctx, pan, tilt);
    *sx = p.screen.x;
    *sy = p.screen.y;
    return p.off_axis_deg;
}

// The pixel conversion always uses the camera picture's size, also for
// quarter turns (only the fixed-point family swaps it for the displayed
// picture); the two families agree for square pictures and half turns only.
VANTRO_API float vantro_to_pixel_f2(const vantro_context *ctx, int *px, int *py, float pan, float tilt) noexcept
{
    Projected p = project_f(*ctx, pan, tilt);
    Pixel pixel = screen_to_pixels(ctx->pic_width, ctx->pic_height, p.screen);
    *px = pixel.x;
    *py = pixel.y;
    return p.off_axis_deg;
}

VANTRO_API int vantro_to_pixel_f(const vantro_context *ctx, int *px, int *py, float pan, float tilt) noexcept
{
    Projected p = project_f(*ctx, pan, tilt);
    Pixel pixel = screen_to_pixels(ctx->pic_width, ctx->pic_height, p.screen);
    *px = pixel.x;
    *py = pixel.y;
    return pixel.x;
}

VANTRO_API float vantro_screen_to_ptz(const vantro_context *ctx, float *pan, float *tilt, float sx, float sy) noexcept
{
    Seen seen = unproject_f(*ctx, {sx, sy});
    *pan = seen.pan_deg;
    *tilt = seen.tilt_deg;
    return seen.fov_zero ? 0.0f : seen.pan_deg;
}

VANTRO_API float vantro_to_ptz_f(const vantro_context *ctx, float *pan, float *tilt, int px, int py) noexcept
{
    Screen s = pixels_to_screen(ctx->pic_width, ctx->pic_height, {px, py});
    return vantro_screen_to_ptz(ctx, pan, tilt, s.x, s.y);
}

VANTRO_API float vantro_to_ptz_f_rel(const vantro_context *ctx, float *dpan, float *dtilt, int px, int py) noexcept
{
    const float cam_pan = context::pan_f(*ctx);
    const float cam_tilt = context::tilt_f(*ctx);
    float pan, tilt;
    vantro_to_ptz_f(ctx, &pan, &tilt, px, py);
    *dpan = reduce_once(pan - cam_pan);
    *dtilt = reduce_once(tilt - cam_tilt);
    return pan;
}

}  // extern "C"
