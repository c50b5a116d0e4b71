// The fixed-point projections over arrays of points: the camera's values (its
// tilt's sine and cosine, the normalisers of the fields of view) once per
// call, then exactly the per-point steps of the single-point functions, run
// stage by stage over blocks of points (the relative form point by point: its
// dewarp mapping has no calls to overlap).
#include <cstddef>

#include "projection/fixed_kernel.h"

using namespace vantro;
using namespace vantro::projection;

extern "C" {

VANTRO_API void vantro_to_pixel_x2_batch(const vantro_context *ctx, int *px, int *py, q16 *off_axis, const q16 *pan,
                                         const q16 *tilt, size_t count) noexcept
{
    project_points_x(*ctx, fixed_forward_view(*ctx), px, py, pan, tilt, count, [&](size_t i, q16 angle) {
        if (off_axis != nullptr)
            off_axis[i] = angle;
    });
}

VANTRO_API void vantro_to_ptz_x_batch(const vantro_context *ctx, q16 *pan, q16 *tilt, const int *px, const int *py,
                                      size_t count) noexcept
{
    unproject_pixels_x(*ctx, fixed_inverse_view(*ctx), pan, tilt, px, py, count);
}

VANTRO_API void vantro_to_ptz_x_rel_batch(const vantro_context *ctx, q16 *dpan, q16 *dtilt, const int *px,
                                          const int *py, size_t count) noexcept
{
    const FixedRelativeView rel = fixed_relative_view(*ctx);
    const FixedInverseView inverse = rel.dewarp ? FixedInverseView{} : fixed_inverse_view(*ctx);
    for (size_t i = 0; i < count; ++i)
        unproject_point_x_rel(*ctx, rel, inverse, &dpan[i], &dtilt[i], px[i], py[i]);
}

}  // extern "C"
