// The floating-point projections over arrays of points: the camera's values
// (its tilt's sine and cosine, the normalisers of the fields of view) once per
// call, then exactly the per-point steps of the single-point functions.
#include <cstddef>

#include "projection/float_kernel.h"

using namespace vantro;
using namespace vantro::projection;

extern "C" {

// Each point goes through project_point on its own, so results do not depend on the order or
// number of points. The arrays hold count elements each; only off_axis may be null, and a count of
// 0 writes nothing.
VANTRO_API void vantro_ptz_to_screen_batch(const vantro_context *ctx, float *sx, float *sy, float *off_axis,
                                           const float *pan, const float *tilt, size_t count) noexcept
{
    const ForwardView view = forward_view(*ctx);
    // For code 2 this holds two pairs, equidistant and rectilinear, because the lens is picked per
    // point from its angle. With a zero field of view the pairs stay 0, and project_point returns
    // before dividing by them.
    const StoredNormalisers normalisers(view);
    for (size_t i = 0; i < count; ++i) {
        const Projected p = project_point(view, normalisers, pan[i], tilt[i]);
        sx[i] = p.screen.x;
        sy[i] = p.screen.y;
        // A direction 150 degrees off axis gets the position of its mirror image at 30 degrees;
        // only the 150 stored here tells them apart.
        if (off_axis != nullptr)
            off_axis[i] = p.off_axis_deg;
    }
}

VANTRO_API void vantro_to_pixel_f2_batch(const vantro_context *ctx, int *px, int *py, float *off_axis,
                                         const float *pan, const float *tilt, size_t count) noexcept
{
    const ForwardView view = forward_view(*ctx);
    const StoredNormalisers normalisers(view);
    const int width = ctx->pic_width;
    const int height = ctx->pic_height;
    for (size_t i = 0; i < count; ++i) {
        const Projected p = project_point(view, normalisers, pan[i], tilt[i]);
        const Pixel pixel = screen_to_pixels(width, height, p.screen);
        px[i] = pixel.x;
        py[i] = pixel.y;
        if (off_axis != nullptr)
            off_axis[i] = p.off_axis_deg;
    }
}

VANTRO_API void vantro_to_ptz_f_batch(const vantro_context *ctx, float *pan, float *tilt, const int *px,
                                      const int *py, size_t count) noexcept
{
    // The lens is fixed here for the whole call, since the inverse picks it from the code alone.
    const InverseView view = inverse_view(*ctx);
    const int width = ctx->pic_width;
    const int height = ctx->pic_height;
    for (size_t i = 0; i < count; ++i) {
        // With a zero field of view each pixel yields the camera's own pan and tilt.
        const Seen seen = unproject_point(view, pixels_to_screen(width, height, {px[i], py[i]}));
        pan[i] = seen.pan_deg;
        tilt[i] = seen.tilt_deg;
    }
}

VANTRO_API void vantro_to_ptz_f_rel_batch(const vantro_context *ctx, float *dpan, float *dtilt, const int *px,
                                          const int *py, size_t count) noexcept
{
    const InverseView view = inverse_view(*ctx);
    const int width = ctx->pic_width;
    const int height = ctx->pic_height;
    const float cam_pan = context::pan_f(*ctx);
    const float cam_tilt = context::tilt_f(*ctx);
    for (size_t i = 0; i < count; ++i) {
        const Seen seen = unproject_point(view, pixels_to_screen(width, height, {px[i], py[i]}));
        // Camera pan 170 and seen pan -175 differ by -345 before reduce_once, though the
        // directions are 15 degrees apart.
        dpan[i] = reduce_once(seen.pan_deg - cam_pan);
        dtilt[i] = reduce_once(seen.tilt_deg - cam_tilt);
    }
}

}  // extern "C"
