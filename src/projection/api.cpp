// The C interface of the projections, one point at a time: direction to
// screen position or pixel and back in float and in fixed point, and the
// screen and pixel conversions. The batch forms are in api_batch.cpp.
#include "context/context.h"
#include "projection/forward.h"
#include "projection/inverse.h"
#include "projection/screen.h"

using namespace vantro;
using namespace vantro::projection;

extern "C" {

// ---- float -----------------------------------------------------------------

namespace {

// The kernels inline, so that a call costs no second call and frame.
[[gnu::always_inline]] inline Projected<float> project(const vantro_context &ctx, float pan, float tilt)
{
    return Forward::project_point(Forward::view_f(ctx), pan, tilt);
}

inline Seen<float> unproject(const vantro_context &ctx, Screen displayed)
{
    return Inverse::unproject_point(Inverse::view_f(ctx), displayed);
}

}  // namespace

VANTRO_API float vantro_ptz_to_screen(const vantro_context *ctx, float *sx, float *sy, float pan, float tilt) noexcept
{
    Projected<float> p = project(*ctx, pan, tilt);
    *sx = p.screen.x;
    *sy = p.screen.y;
    return p.off_axis_deg;
}

// The pixel conversion always uses the camera picture's size, also for
// quarter turns (only the fixed-point family swaps it for the displayed
// picture); the two families agree for square pictures and half turns only.
VANTRO_API float vantro_to_pixel_f2(const vantro_context *ctx, int *px, int *py, float pan, float tilt) noexcept
{
    Projected<float> p = project(*ctx, pan, tilt);
    Pixel pixel = screen_to_pixels(ctx->pic_width, ctx->pic_height, p.screen);
    *px = pixel.x;
    *py = pixel.y;
    return p.off_axis_deg;
}

VANTRO_API int vantro_to_pixel_f(const vantro_context *ctx, int *px, int *py, float pan, float tilt) noexcept
{
    Projected<float> p = project(*ctx, pan, tilt);
    Pixel pixel = screen_to_pixels(ctx->pic_width, ctx->pic_height, p.screen);
    *px = pixel.x;
    *py = pixel.y;
    return pixel.x;
}

VANTRO_API float vantro_screen_to_ptz(const vantro_context *ctx, float *pan, float *tilt, float sx, float sy) noexcept
{
    Seen<float> seen = unproject(*ctx, {sx, sy});
    *pan = seen.pan_deg;
    *tilt = seen.tilt_deg;
    return seen.no_fov ? 0.0f : seen.pan_deg;
}

VANTRO_API float vantro_to_ptz_f(const vantro_context *ctx, float *pan, float *tilt, int px, int py) noexcept
{
    Screen s = pixels_to_screen(ctx->pic_width, ctx->pic_height, {px, py});
    Seen<float> seen = unproject(*ctx, s);
    *pan = seen.pan_deg;
    *tilt = seen.tilt_deg;
    return seen.no_fov ? 0.0f : seen.pan_deg;
}

VANTRO_API float vantro_to_ptz_f_rel(const vantro_context *ctx, float *dpan, float *dtilt, int px, int py) noexcept
{
    // The view holds the camera's pan and tilt already; reading them from
    // the context again would only convert them a second time.
    const InverseView<float> view = Inverse::view_f(*ctx);
    Screen s = pixels_to_screen(ctx->pic_width, ctx->pic_height, {px, py});
    Seen<float> seen = Inverse::unproject_point(view, s);
    *dpan = angles::reduce_turn_once(seen.pan_deg - view.cam_pan_deg);
    *dtilt = angles::reduce_turn_once(seen.tilt_deg - view.cam_tilt_deg);
    return seen.pan_deg;
}

// ---- fixed point ---------------------------------------------------------

VANTRO_API q16 vantro_to_pixel_x2(const vantro_context *ctx, int *px, int *py, q16 pan, q16 tilt) noexcept
{
    const Projected<q16> p = Forward::to_pixel_x(*ctx, pan, tilt);
    *px = p.pixel.x;
    *py = p.pixel.y;
    return p.off_axis_deg;
}

VANTRO_API q16 vantro_to_pixel_x(const vantro_context *ctx, int *px, int *py, q16 pan, q16 tilt) noexcept
{
    return vantro_to_pixel_x2(ctx, px, py, pan, tilt);
}

VANTRO_API void vantro_to_ptz_x(const vantro_context *ctx, q16 *pan, q16 *tilt, int px, int py) noexcept
{
    const Seen<q16> seen = Inverse::to_ptz_x(*ctx, Pixel{px, py});
    *pan = seen.pan_deg;
    *tilt = seen.tilt_deg;
}

VANTRO_API void vantro_to_ptz_x_rel(const vantro_context *ctx, q16 *dpan, q16 *dtilt, int px, int py) noexcept
{
    const RelativeViewX rel = relative_view_x(*ctx);
    // The dewarp mapping needs nothing of the projection.
    const InverseView<q16> inverse = rel.dewarp ? InverseView<q16>{} : Inverse::view_x(*ctx);
    const Seen<q16> d = Inverse::unproject_point_rel(rel, inverse, Pixel{px, py});
    *dpan = d.pan_deg;
    *dtilt = d.tilt_deg;
}

// ---- screen and pixel ------------------------------------------------------

VANTRO_API int vantro_screen_to_pixels(int width, int height, float sx, float sy, int *px, int *py) noexcept
{
    Pixel p = screen_to_pixels(width, height, {sx, sy});
    *px = p.x;
    *py = p.y;
    return p.x;
}

VANTRO_API void vantro_pixels_to_screen(int width, int height, int px, int py, float *sx, float *sy) noexcept
{
    Screen s = pixels_to_screen(width, height, {px, py});
    *sx = s.x;
    *sy = s.y;
}

}  // extern "C"
