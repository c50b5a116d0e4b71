// Direction to pixel in fixed point, one point.
#include "projection/fixed_kernel.h"

namespace vantro::projection {

q16 to_pixel_x(const vantro_context &ctx, int *px, int *py, q16 pan, q16 tilt)
{
    const FixedForwardView view = fixed_forward_view(ctx);
    return project_point_x(ctx, view, FixedNormalisersOnDemand{view}, px, py, pan, tilt);
}

}  // namespace vantro::projection

using namespace vantro::projection;

extern "C" {

VANTRO_API q16 vantro_to_pixel_x2(const vantro_context *ctx, int *px, int *py, q16 pan, q16 tilt) noexcept
{
    return to_pixel_x(*ctx, px, py, pan, tilt);
}

VANTRO_API q16 vantro_to_pixel_x(const vantro_context *ctx, int *px, int *py, q16 pan, q16 tilt) noexcept
{
    return vantro_to_pixel_x2(ctx, px, py, pan, tilt);
}

}
