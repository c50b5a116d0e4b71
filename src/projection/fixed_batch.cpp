// The fixed-point projections over arrays of points: the camera's values (its
// tilt's sine and cosine, the normalisers of the fields of view) once per
// call, then exactly the per-point steps of the single-point functions.
#include <cstddef>

#include "projection/fixed_kernel.h"

using namespace vantro;
using namespace vantro::projection;

extern "C" {

VANTRO_API void vantro_to_pixel_x2_batch(const vantro_context *ctx, int *px, int *py, q16 *off_axis, const q16 *pan,
                                         const q16 *tilt, size_t count) noexcept
{
    const FixedForwardView view = fixed_forward_view(*ctx);
    const FixedStoredNormalisers normalisers(view);
    for (size_t i = 0; i < count; ++i) {
        const q16 angle = project_point_x(*ctx, view, normalisers, &px[i], &py[i], pan[i], tilt[i]);
        if (off_axis != nullptr)
            off_axis[i] = angle;
    }
}

VANTRO_API void vantro_to_ptz_x_batch(const vantro_context *ctx, q16 *pan, q16 *tilt, const int *px, const int *py,
                                      size_t count) noexcept
{
    const FixedInverseView view = fixed_inverse_view(*ctx);
    for (size_t i = 0; i < count; ++i)
        unproject_point_x(*ctx, view, &pan[i], &tilt[i], px[i], py[i]);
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
